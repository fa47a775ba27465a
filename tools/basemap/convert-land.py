#!/usr/bin/env python3
"""Converts Natural Earth land polygons (world-atlas TopoJSON) into the map's compact binary form.

Usage: convert-land.py land-50m.json land-50m.bin

The output, all integers little endian:
  "SLBM", version byte 1,
  four float64: scaleX, scaleY, translateX, translateY (longitude = x * scaleX + translateX, same for latitude),
  varint polygon count; per polygon a varint ring count (outer ring first, then holes);
  per ring a varint point count and the points as zigzag varint deltas of the quantized x and y
  (the first point relative to 0, 0).
"""
import json
import struct
import sys

# world-atlas quantizes to a grid of 1e5 steps: x from 0 (180° W) to 99999 (180° E).
GRID_WIDTH = 99999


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


def decode_arcs(topology):
    """TopoJSON arcs are delta-encoded on the quantization grid; returns them as absolute points."""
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
    """Joins the arcs of one ring; a negative index ~i means arc i reversed. Shared end points appear once."""
    points = []
    for index in indices:
        arc = arcs[index] if index >= 0 else list(reversed(arcs[~index]))
        points.extend(arc[1:] if points else arc)
    if len(points) > 1 and points[0] == points[-1]:
        points.pop()
    return points


def unwrap(ring, world_width, south_pole, north_pole):
    """Makes a ring's x continuous where it crosses 180°, and closes a ring around a pole over that pole.

    The topology is spherical: a ring that crosses the antimeridian jumps from one side of the map to
    the other, and Antarctica's ring goes once round the world. Drawn on a flat map, both need help."""
    points = [ring[0]]
    for x, y in ring[1:]:
        previous_x = points[-1][0]
        x += world_width * round((previous_x - x) / world_width)
        points.append((x, y))
    winding = points[-1][0] - points[0][0]
    closing = world_width * round(-winding / world_width)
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


def place_on_map(rings, world_width):
    """Moves the outer ring so that it starts within the map, and each hole into the same copy of the world."""
    outer = rings[0]
    outer = shift(outer, -world_width * (min(x for x, _ in outer) // world_width))
    low = min(x for x, _ in outer)
    high = max(x for x, _ in outer)
    placed = [outer]
    for hole in rings[1:]:
        middle = (min(x for x, _ in hole) + max(x for x, _ in hole)) / 2
        candidates = [k * world_width for k in (-1, 0, 1)]
        best = min(candidates, key=lambda dx: 0 if low <= middle + dx <= high else abs(middle + dx - (low + high) / 2))
        placed.append(shift(hole, best))
    return placed


def polygons(topology, object_name):
    arcs = decode_arcs(topology)
    scale_y = topology["transform"]["scale"][1]
    translate_y = topology["transform"]["translate"][1]
    south_pole = round((-90 - translate_y) / scale_y)
    north_pole = round((90 - translate_y) / scale_y)
    for geometry in topology["objects"][object_name]["geometries"]:
        if geometry["type"] == "Polygon":
            shapes = [geometry["arcs"]]
        elif geometry["type"] == "MultiPolygon":
            shapes = geometry["arcs"]
        else:
            continue
        for rings in shapes:
            unwrapped = [unwrap(ring_points(arcs, ring), GRID_WIDTH, south_pole, north_pole) for ring in rings]
            # Rings without area (a run of points along the pole) draw nothing but could cut slivers.
            unwrapped = [ring for ring in unwrapped if len(ring) >= 3 and abs(area(ring)) > 0]
            if unwrapped:
                yield place_on_map(unwrapped, GRID_WIDTH)


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as handle:
        topology = json.load(handle)
    scale = topology["transform"]["scale"]
    translate = topology["transform"]["translate"]
    shapes = list(polygons(topology, "land"))

    out = bytearray(b"SLBM")
    out.append(1)
    out += struct.pack("<4d", scale[0], scale[1], translate[0], translate[1])
    out += varint(len(shapes))
    point_count = 0
    for rings in shapes:
        out += varint(len(rings))
        for ring in rings:
            out += varint(len(ring))
            point_count += len(ring)
            x = y = 0
            for px, py in ring:
                out += varint(zigzag(px - x)) + varint(zigzag(py - y))
                x, y = px, py
    with open(target, "wb") as handle:
        handle.write(out)
    print(f"{target}: {len(shapes)} polygons, {point_count} points, {len(out)} bytes")


if __name__ == "__main__":
    main()
