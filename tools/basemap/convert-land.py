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


def polygons(topology, object_name):
    arcs = decode_arcs(topology)
    for geometry in topology["objects"][object_name]["geometries"]:
        if geometry["type"] == "Polygon":
            shapes = [geometry["arcs"]]
        elif geometry["type"] == "MultiPolygon":
            shapes = geometry["arcs"]
        else:
            continue
        for rings in shapes:
            yield [ring_points(arcs, ring) for ring in rings]


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as handle:
        topology = json.load(handle)
    scale = topology["transform"]["scale"]
    translate = topology["transform"]["translate"]
    shapes = [[ring for ring in rings if len(ring) >= 3] for rings in polygons(topology, "land")]
    shapes = [rings for rings in shapes if rings]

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
