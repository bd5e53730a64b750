#!/usr/bin/env python3
"""Writes the fuzz target's seed corpus: small binary STL files (and a few
refused ones) that reach every branch of the reader and of the plane cut."""
import math
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def stl(facets, header=b"lamelor seed", count=None):
    out = header.ljust(80, b"\0")[:80]
    out += struct.pack("<I", len(facets) if count is None else count)
    for f in facets:
        out += struct.pack("<3f", 0, 0, 0)
        for v in f:
            out += struct.pack("<3f", *v)
        out += b"\0\0"
    return out


def box(lo, hi):
    c = [(lo[0], lo[1], lo[2]), (hi[0], lo[1], lo[2]), (hi[0], hi[1], lo[2]), (lo[0], hi[1], lo[2]),
         (lo[0], lo[1], hi[2]), (hi[0], lo[1], hi[2]), (hi[0], hi[1], hi[2]), (lo[0], hi[1], hi[2])]
    quads = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
    facets = []
    for q in quads:
        facets.append((c[q[0]], c[q[1]], c[q[2]]))
        facets.append((c[q[0]], c[q[2]], c[q[3]]))
    return facets


def tetrahedron():
    a, b, c, d = (0, 0, 0), (4, 0, 0), (0, 4, 0), (1, 1, 3)
    return [(a, c, b), (a, b, d), (b, c, d), (c, a, d)]


def write(name, data):
    assert len(data) < 10 * 1024, name
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(HERE, exist_ok=True)
    nan, inf = math.nan, math.inf
    write("tetrahedron.stl", stl(tetrahedron()))
    write("box.stl", stl(box((0, 0, 0), (2, 3, 4))))
    write("stepped-boxes.stl", stl(box((0, 0, 0), (4, 4, 1)) + box((0, 0, 1), (2, 2, 2))))
    # The header's bytes 8..15 spell the double 1.0: a plane through the step.
    write("step-plane-in-header.stl",
          stl(box((0, 0, 0), (4, 4, 1)) + box((0, 0, 1), (2, 2, 2)), header=b"lamelor!" + struct.pack("<d", 1.0)))
    write("flat-facets.stl", stl([((0, 0, 1), (1, 0, 1), (0, 1, 1))] * 4))
    write("nan-height.stl", stl([((0, 0, 2), (2, 0, 0), (0, 2, nan))] + tetrahedron()))
    write("infinite-heights.stl",
          stl([((0, 0, inf), (2, 0, 0), (0, 2, -inf)), ((0, 0, inf), (1, 0, inf), (0, 1, 0))] + tetrahedron()))
    write("same-y-edges.stl", stl([((0, 1, 1), (3, 1, 1), (0, 0, 0)), ((0, 0, 0), (2, 2, 2), (5, 1, 1)),
                                   ((0, 0, 2), (2, 0, 2), (0, 2, 0)), ((0, 0, 1), (2, 0, 0), (0, 2, 2))]))
    write("text-header.stl", stl(tetrahedron(), header=b"solid cube"))
    write("solid-without-space.stl", stl(tetrahedron(), header=b"solidcube"))
    write("count-mismatch.stl", stl(tetrahedron(), count=5))
    write("too-small.stl", stl(tetrahedron()[:3]))
    write("one-extra-byte.stl", stl(tetrahedron()) + b"\0")


if __name__ == "__main__":
    main()
