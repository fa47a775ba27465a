#!/usr/bin/env python3
"""Writes the places that label the map (the GeoNames cities of libgeonames, the offline gazetteer the place
search uses) into the map's compact binary form, already projected (Web Mercator) and ordered by population,
largest first, so that the program neither projects nor sorts anything when it loads them.

Usage: convert-places.py out.bin

Reads the data through the installed libgeonames (Debian: libgeonames0, libgeonames-common). Coordinates are
world points on the same integer grid as the base map (2^GRID_BITS wide, x from 180° W eastwards, y from the
northern limit southwards). The output, all integers little endian:
  "SLPL", version byte 1, varint GRID_BITS, varint place count; per place a varint x, a varint y, a varint
  population and the name: a varint byte count and its UTF-8 bytes.
"""
import ctypes
import math
import sys

GRID_BITS = 22
WORLD = 1 << GRID_BITS
MAX_LATITUDE = 85.0511287798066


def varint(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def project(lon, lat):
    lat = max(-MAX_LATITUDE, min(MAX_LATITUDE, lat))
    x = (lon + 180.0) / 360.0
    y = 0.5 - math.log(math.tan(math.pi / 4 + math.radians(lat) / 2)) / (2 * math.pi)
    return min(WORLD - 1, max(0, round(x * WORLD))), min(WORLD - 1, max(0, round(y * WORLD)))


def cities():
    library = ctypes.CDLL("libgeonames.so.0")
    library.geonames_get_n_cities.restype = ctypes.c_int
    library.geonames_get_city.restype = ctypes.c_void_p
    library.geonames_get_city.argtypes = [ctypes.c_int]
    library.geonames_city_free.argtypes = [ctypes.c_void_p]
    library.geonames_city_get_name.restype = ctypes.c_char_p
    library.geonames_city_get_name.argtypes = [ctypes.c_void_p]
    for field in ("latitude", "longitude"):
        getattr(library, "geonames_city_get_" + field).restype = ctypes.c_double
        getattr(library, "geonames_city_get_" + field).argtypes = [ctypes.c_void_p]
    library.geonames_city_get_population.restype = ctypes.c_uint
    library.geonames_city_get_population.argtypes = [ctypes.c_void_p]
    for index in range(library.geonames_get_n_cities()):
        city = library.geonames_get_city(index)
        if not city:
            continue
        name = (library.geonames_city_get_name(city) or b"").decode("utf-8", "replace").strip()
        yield (library.geonames_city_get_population(city), name,
               library.geonames_city_get_longitude(city), library.geonames_city_get_latitude(city))
        library.geonames_city_free(city)


def main():
    target = sys.argv[1]
    places = sorted((place for place in cities() if place[1]), key=lambda place: (-place[0], place[1]))
    out = bytearray(b"SLPL")
    out.append(1)
    out += varint(GRID_BITS) + varint(len(places))
    for population, name, lon, lat in places:
        x, y = project(lon, lat)
        encoded = name.encode("utf-8")
        out += varint(x) + varint(y) + varint(population) + varint(len(encoded)) + encoded
    with open(target, "wb") as handle:
        handle.write(out)
    print(f"{target}: {len(places)} places, {len(out)} bytes")


if __name__ == "__main__":
    main()
