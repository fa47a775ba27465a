#!/usr/bin/env python3
"""Converts Natural Earth land and country borders (world-atlas TopoJSON) into the map's compact binary form,
already projected (Web Mercator) and cut into square cells, so that the program neither projects nor cuts
anything when it loads or draws the map.

Usage: convert-basemap.py land-50m.json countries-50m.json CELLS out.bin

Coordinates are world points of the Web Mercator projection on an integer grid 2^GRID_BITS wide (x from 180° W
eastwards, y from the northern limit southwards). The output, all integers little endian:
  "SLBM", version byte 2, varint GRID_BITS, varint CELLS (cells across the world, a power of two),
  land: varint piece count; per piece (the land of one cell, odd-even filled) a varint column, a varint row,
        a varint byte count of its rings, a varint ring count; per ring a varint point count and the points,
        each a zigzag varint delta of x, then of y, from the point before it in the piece (the first from the
        cell's top left corner), so that a piece can be read when it is first drawn;
  borders: varint line count; per line a varint point count and the points, as deltas from the point before
        in the section (the first from 0, 0). A land ring's edges that lie on its cell's edge are not coastline; all others are.
"""
import json
import math
import struct
import sys

GRID_BITS = 22
WORLD = 1 << GRID_BITS
MAX_LATITUDE = 85.0511287798066
BORDER_CHUNK = 64  # points per border line, so that drawing can skip what it does not see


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


def zigzag(value):
    return (value << 1) ^ (value >> 63)


class Points:
    """Writes points as deltas from the previous one."""

    def __init__(self, x=0, y=0):
        self.out = bytearray()
        self.x, self.y = x, y

    def add(self, points):
        self.out += varint(len(points))
        for px, py in points:
            self.out += varint(zigzag(px - self.x)) + varint(zigzag(py - self.y))
            self.x, self.y = px, py


def project(lon, lat):
    lat = max(-MAX_LATITUDE, min(MAX_LATITUDE, lat))
    x = (lon + 180.0) / 360.0
    y = 0.5 - math.log(math.tan(math.pi / 4 + math.radians(lat) / 2)) / (2 * math.pi)
    return round(x * WORLD), round(y * WORLD)


def decode_arcs(topology):
    arcs = []
    for arc in topology["arcs"]:
        x = y = 0
        points = []
        for dx, dy in arc:
            x += dx
            y += dy
            points.append((x, y))
        arcs.append(points)
    return arcs


def ring_points(arcs, indices):
    points = []
    for index in indices:
        arc = arcs[index] if index >= 0 else list(reversed(arcs[~index]))
        points.extend(arc[1:] if points else arc)
    if len(points) > 1 and points[0] == points[-1]:
        points.pop()
    return points


def unwrap(ring, grid_width, south_pole, north_pole):
    """Makes a ring's x continuous where it crosses 180°, and closes a ring around a pole over that pole."""
    points = [ring[0]]
    for x, y in ring[1:]:
        previous_x = points[-1][0]
        x += grid_width * round((previous_x - x) / grid_width)
        points.append((x, y))
    winding = points[-1][0] - points[0][0]
    closing = grid_width * round(-winding / grid_width)
    if closing:
        mean_y = sum(y for _, y in points) / len(points)
        pole = south_pole if abs(mean_y - south_pole) < abs(mean_y - north_pole) else north_pole
        points.append((points[-1][0], pole))
        points.append((points[0][0] - closing, pole))
    return points


def area(ring):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(ring, ring[1:] + ring[:1])) / 2


def shift(ring, dx):
    return [(x + dx, y) for x, y in ring]


def place_on_map(rings, grid_width):
    """Moves the outer ring so that it starts within the map, and each hole into the same copy of the world."""
    outer = rings[0]
    outer = shift(outer, -grid_width * (min(x for x, _ in outer) // grid_width))
    low = min(x for x, _ in outer)
    high = max(x for x, _ in outer)
    placed = [outer]
    for hole in rings[1:]:
        middle = (min(x for x, _ in hole) + max(x for x, _ in hole)) / 2
        candidates = [k * grid_width for k in (-1, 0, 1)]
        best = min(candidates, key=lambda dx: 0 if low <= middle + dx <= high else abs(middle + dx - (low + high) / 2))
        placed.append(shift(hole, best))
    return placed


def without_repeats(points, closed):
    kept = []
    for point in points:
        if not kept or kept[-1] != point:
            kept.append(point)
    if closed and len(kept) > 1 and kept[0] == kept[-1]:
        kept.pop()
    return kept


def land_polygons(topology):
    """The land as polygons (outer ring, then holes) in projected grid points; x may pass 180° E."""
    arcs = decode_arcs(topology)
    (scale_x, scale_y), (translate_x, translate_y) = topology["transform"]["scale"], topology["transform"]["translate"]
    grid_width = round(360 / scale_x)
    south_pole = round((-90 - translate_y) / scale_y)
    north_pole = round((90 - translate_y) / scale_y)

    def projected(ring):
        return without_repeats([project(x * scale_x + translate_x, y * scale_y + translate_y) for x, y in ring], True)

    for geometry in topology["objects"]["land"]["geometries"]:
        shapes = {"Polygon": lambda g: [g["arcs"]], "MultiPolygon": lambda g: g["arcs"]}.get(geometry["type"])
        if not shapes:
            continue
        for rings in shapes(geometry):
            unwrapped = [unwrap(ring_points(arcs, ring), grid_width, south_pole, north_pole) for ring in rings]
            unwrapped = [ring for ring in unwrapped if len(ring) >= 3 and abs(area(ring)) > 0]
            if not unwrapped:
                continue
            rings = [projected(ring) for ring in place_on_map(unwrapped, grid_width)]
            rings = [ring for ring in rings if len(ring) >= 3 and area(ring) != 0]
            if rings:
                yield rings


def clip(ring, axis, value, keep_below):
    """Sutherland-Hodgman against one axis-parallel line; new points lie exactly on it."""
    def inside(point):
        return point[axis] <= value if keep_below else point[axis] >= value

    def crossing(a, b):
        t = (value - a[axis]) / (b[axis] - a[axis])
        other = round(a[1 - axis] + t * (b[1 - axis] - a[1 - axis]))
        return (value, other) if axis == 0 else (other, value)

    out = []
    previous = ring[-1]
    previous_inside = inside(previous)
    for point in ring:
        point_inside = inside(point)
        if point_inside != previous_inside:
            out.append(crossing(previous, point))
        if point_inside:
            out.append(point)
        previous, previous_inside = point, point_inside
    out = without_repeats(out, True)
    return out if len(out) >= 3 and area(out) != 0 else None


def cut(rings, cell, columns, rows, pieces):
    """Cuts rings into the cells columns x rows (half-open ranges of cell indices), by halves."""
    (c0, c1), (r0, r1) = columns, rows
    if c1 - c0 == 1 and r1 - r0 == 1:
        pieces.setdefault((c0, r0), []).extend(rings)
        return
    if c1 - c0 >= r1 - r0:
        middle = (c0 + c1) // 2
        halves = [(0, middle * cell, True, (c0, middle), rows), (0, middle * cell, False, (middle, c1), rows)]
    else:
        middle = (r0 + r1) // 2
        halves = [(1, middle * cell, True, columns, (r0, middle)), (1, middle * cell, False, columns, (middle, r1))]
    for axis, value, below, part_columns, part_rows in halves:
        part = [clipped for clipped in (clip(ring, axis, value, below) for ring in rings) if clipped]
        if part:
            cut(part, cell, part_columns, part_rows, pieces)


def land_cells(topology, cells):
    cell = WORLD // cells
    pieces = {}
    for rings in land_polygons(topology):
        xs = [x for ring in rings for x, _ in ring]
        ys = [y for ring in rings for _, y in ring]
        columns = (min(xs) // cell, max(xs) // cell + 1)
        rows = (max(0, min(ys) // cell), min(cells, max(ys) // cell + 1))
        cut(rings, cell, columns, rows, pieces)
    # Cells beyond 180° belong to the same world: move them (and their points) round to the copy within it.
    wrapped = {}
    for (column, row), rings in pieces.items():
        turns = column // cells
        wrapped.setdefault((column - turns * cells, row), []).extend(shift(ring, -turns * WORLD) for ring in rings)
    return wrapped


def border_lines(topology):
    """Arcs that two countries share, as projected lines cut into short runs."""
    arcs = decode_arcs(topology)
    (scale_x, scale_y), (translate_x, translate_y) = topology["transform"]["scale"], topology["transform"]["translate"]
    users = {}
    for number, geometry in enumerate(topology["objects"]["countries"]["geometries"]):
        shapes = {"Polygon": lambda g: [g["arcs"]], "MultiPolygon": lambda g: g["arcs"]}.get(geometry["type"])
        if not shapes:
            continue
        for rings in shapes(geometry):
            for ring in rings:
                for index in ring:
                    users.setdefault(index if index >= 0 else ~index, set()).add(number)
    lines = []
    for index, countries in sorted(users.items()):
        if len(countries) < 2:
            continue
        points = without_repeats(
            [project(x * scale_x + translate_x, y * scale_y + translate_y) for x, y in arcs[index]], False)
        run = []
        for point in points:
            if run and abs(point[0] - run[-1][0]) > WORLD // 2:  # jumps across 180°: start anew
                if len(run) > 1:
                    lines.append(run)
                run = []
            run.append(point)
            if len(run) == BORDER_CHUNK:
                lines.append(run)
                run = [point]
        if len(run) > 1:
            lines.append(run)
    return lines


def main():
    land_source, countries_source, cells, target = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    if cells <= 0 or cells & (cells - 1):
        sys.exit("CELLS must be a power of two")
    with open(land_source, encoding="utf-8") as handle:
        land = json.load(handle)
    with open(countries_source, encoding="utf-8") as handle:
        countries = json.load(handle)

    out = bytearray(b"SLBM")
    out.append(2)
    out += varint(GRID_BITS) + varint(cells)
    pieces = land_cells(land, cells)
    out += varint(len(pieces))
    land_points = 0
    cell = WORLD // cells
    for (column, row), rings in sorted(pieces.items(), key=lambda item: (item[0][1], item[0][0])):
        points = Points(column * cell, row * cell)
        for ring in rings:
            points.add(ring)
            land_points += len(ring)
        out += varint(column) + varint(row) + varint(len(points.out)) + varint(len(rings)) + points.out
    lines = border_lines(countries)
    points = Points()
    points.out += varint(len(lines))
    for line in lines:
        points.add(line)
    out += points.out
    with open(target, "wb") as handle:
        handle.write(out)
    print(f"{target}: {len(pieces)} cells of land ({land_points} points), {len(lines)} border lines "
          f"({sum(len(line) for line in lines)} points), {len(out)} bytes")


if __name__ == "__main__":
    main()
