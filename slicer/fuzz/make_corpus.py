#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora: for stl_fuzz (corpus/) small binary
STL files (and a few refused ones) that reach every branch of the reader and
of the plane cut; for fill_fuzz (corpus-fill/) models with NaN, infinite,
huge and denormal coordinates and the fill settings fill_fuzz.cpp reads from
the header. fill_fuzz also replays corpus/ through scripts/fuzz.sh."""
import math
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
FILL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus-fill")

# fill_fuzz's resolutions, by the index its header bytes 16 and 17 pick.
RESOLUTIONS = [254, 25, 600, 1, 8, 300, 1200, 0]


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


def write(name, data, folder=HERE):
    assert len(data) < 10 * 1024, name
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def fill_header(height=0.5, dpi=(254, 254), page=(48, 48), corner=None):
    """A header that fill_fuzz reads as: cut height, resolutions, page size
    and, when given, the model corner to fill from."""
    side = lambda n: (n - 48) % 97
    out = b"lamelor!" + struct.pack("<d", height)
    out += bytes([RESOLUTIONS.index(dpi[0]), RESOLUTIONS.index(dpi[1]), side(page[0]), side(page[1]),
                  1 if corner else 0])
    out = out.ljust(24, b"\0")
    return out + struct.pack("<2f", *(corner or (0, 0)))


def write_fill_corpus():
    os.makedirs(FILL, exist_ok=True)
    nan, inf = math.nan, math.inf
    denormal = 1e-40  # below float's smallest normal, 1.18e-38
    write_fill = lambda name, data: write(name, data, FILL)
    # Rows at 1 dpi fall every 25.4 mm: exactly on the box's vertices.
    write_fill("rows-on-vertices.stl", stl(box((0, 0, 0), (50.8, 127, 2)), fill_header(1.0, (1, 1), (4, 8))))
    write_fill("stepped-600dpi.stl", stl(box((0, 0, 0), (4, 4, 1)) + box((0, 0, 1), (2, 2, 2)),
                                         fill_header(1.0, (600, 600), (96, 96))))
    write_fill("nan-vertex.stl", stl([((0, 0, 0), (3, nan, 2), (0, 3, 2))] + box((0, 0, 0), (3, 3, 2)),
                                     fill_header(1.0)))
    write_fill("nan-x.stl", stl([((nan, 0, 0), (3, 1, 2), (0, 3, 2))] + box((0, 0, 0), (3, 3, 2)),
                                fill_header(1.0)))
    write_fill("infinite-x.stl", stl([((-inf, 0, 0), (inf, 2, 2), (0, 3, 2))] + box((0, 0, 0), (3, 3, 2)),
                                     fill_header(1.0)))
    write_fill("infinite-low-y.stl", stl([((0, -inf, 0), (1, 2, 2), (2, 3, 2))] + box((0, 0, 0), (3, 3, 2)),
                                         fill_header(1.0, (25, 25))))
    # So far out that one row pitch no longer moves the scan row: one row, then stop.
    write_fill("huge-y.stl", stl(box((0, 1e20, 0), (3, 3e20, 2)), fill_header(1.0)))
    # Far beyond the page: some 10^16 rows before a row pitch stops moving the
    # scan row (the fill alone, its work bounded), a NaN vertex hiding the
    # extent from the model's bounds as it hides it from the page-fit test;
    # with a lone facet beside it, an odd count over the whole stretch.
    write_fill("hidden-tall-box.stl", stl([((0, 0, 0), (3, nan, 2), (0, 3, 2))] + box((0, -1e12, 0), (3, 1e28, 2)),
                                          fill_header(1.0)))
    write_fill("hidden-tall-odd.stl", stl(box((0, -1e12, 0), (3, 1e28, 2)) + [((5, -1e9, 0), (6, 1e9, 2), (7, 0, 2))],
                                          fill_header(1.0)))
    # Rows below and above the page that the reference still steps through.
    write_fill("reaching-below-page.stl", stl(box((0, -80, 0), (3, 3, 2)), fill_header(1.0, corner=(0, 0))))
    write_fill("reaching-above-page.stl", stl(box((0, 0, 0), (3, 80, 2)), fill_header(1.0, corner=(0, 0))))
    write_fill("huge-x.stl", stl(box((-1e30, 0, 0), (1e30, 3, 2)), fill_header(1.0)))
    write_fill("denormal.stl", stl(box((0, 0, 0), (denormal, denormal, denormal)), fill_header(denormal / 2)))
    write_fill("signed-zeros.stl", stl(box((-0.0, -0.0, -0.0), (2, 2, 2)), fill_header(-0.0, (8, 8))))
    write_fill("corner-nan.stl", stl(box((0, 0, 0), (2, 2, 2)), fill_header(1.0, corner=(nan, 0))))
    write_fill("corner-infinite.stl", stl(box((0, 0, 0), (2, 2, 2)), fill_header(1.0, corner=(0, -inf))))
    write_fill("corner-far.stl", stl(box((0, 0, 0), (2, 2, 2)), fill_header(1.0, corner=(-3e9, 0.5))))
    write_fill("no-resolution.stl", stl(box((0, 0, 0), (2, 2, 2)), fill_header(1.0, (0, 254))))
    write_fill("empty-page.stl", stl(box((0, 0, 0), (2, 2, 2)), fill_header(1.0, page=(0, 0))))
    write_fill("height-nan.stl", stl(tetrahedron(), fill_header(nan)))
    # The accepted models of the reader's corpus, as the fill sees them.
    for name in sorted(os.listdir(HERE)):
        with open(os.path.join(HERE, name), "rb") as f:
            data = f.read()
        if len(data) >= 84 + 4 * 50:
            write_fill("stl-" + name, data)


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
    write_fill_corpus()


if __name__ == "__main__":
    main()
