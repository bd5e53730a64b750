#!/usr/bin/env python3
"""Writes export_fuzz's seed corpus: 16 header bytes choosing the settings
(see the header table in export_fuzz.cpp), then a small STL model, binary or
text, some with NaN, infinite, huge or denormal coordinates or malformed."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus-export")

PDF, PNG, SVG, DXF = 0, 1, 2, 3
LABEL, MARKS, DOWELS, MIRROR, TILE, NEST, OVERVIEW, KERF = 1, 2, 4, 8, 16, 32, 64, 128
NUMBERS, NUMBERS_HOLES, PACKED, NO_TRANSFORM = 12, 13, 14, 15


def header(fmt=PDF, bottom=False, px=False, transform=NO_TRANSFORM, sheets=0, inc=0, first=0, last=4,
           dpi=3, dpi_y=None, paper=(200, 200), offset=(0, 0), rgb=(0, 0, 0), margin=0, overlap=0, gap=0):
    """Indexes into the tables of export_fuzz.cpp: inc into kIncrements (0: "1.0"), first and last into
    kFirsts and kLasts (last 4: "8"), dpi into kDpis (3: 25 dpi), margin, overlap, gap into
    kMillimetres (0: 8 mm, 5: 10 mm, 6: 4 mm)."""
    b0 = fmt | (4 if bottom else 0) | (8 if px else 0) | transform << 4
    return bytes([b0, sheets, inc, first | last << 4, dpi, 0x80 if dpi_y is None else dpi_y, paper[0], paper[1],
                  offset[0], offset[1], *rgb, margin, overlap, gap])


def binary(facets, name=b"lamelor fuzz seed"):
    data = name.ljust(80, b"\0")[:80] + struct.pack("<I", len(facets))
    for facet in facets:
        data += struct.pack("<3f", 0, 0, 0)
        for vertex in facet:
            data += struct.pack("<3f", *vertex)
        data += b"\0\0"
    return data


def tetrahedron(size=10.0, at=(0.0, 0.0, 0.0)):
    x, y, z = at
    a, b, c, d = (x, y, z), (x + size, y, z), (x, y + size, z), (x, y, z + size)
    return [(a, c, b), (a, b, d), (a, d, c), (b, c, d)]


def cube(size=10.0):
    s = size
    p = [(0, 0, 0), (s, 0, 0), (s, s, 0), (0, s, 0), (0, 0, s), (s, 0, s), (s, s, s), (0, s, s)]
    quads = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
    facets = []
    for q in quads:
        facets.append((p[q[0]], p[q[1]], p[q[2]]))
        facets.append((p[q[0]], p[q[2]], p[q[3]]))
    return facets


def text(facets, name="seed"):
    lines = ["solid " + name]
    for facet in facets:
        lines += ["  facet normal 0 0 0", "    outer loop"]
        lines += ["      vertex %r %r %r" % v for v in facet]
        lines += ["    endloop", "  endfacet"]
    lines.append("endsolid " + name)
    return ("\n".join(lines) + "\n").encode()


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(HERE, exist_ok=True)
    nan, inf = float("nan"), float("inf")
    write("cube-pdf.bin", header() + binary(cube()))
    write("cube-pdf-from-bottom-colour.bin",
          header(bottom=True, inc=1, rgb=(255, 0, 0), offset=(3, 7), px=True) + binary(cube()))
    write("cube-png-label-marks.bin",
          header(fmt=PNG, sheets=LABEL | MARKS | DOWELS, margin=6, dpi=4, paper=(150, 150)) + binary(cube(20)))
    write("cube-pdf-tile.bin", header(sheets=TILE | LABEL, margin=2, overlap=2, paper=(20, 20)) + binary(cube(60)))
    write("cube-pdf-nest-overview.bin",
          header(sheets=NEST | OVERVIEW | MIRROR, gap=6, inc=2, last=6, paper=(220, 220)) + binary(cube(8)))
    write("tetra-svg.bin", header(fmt=SVG) + text(tetrahedron()))
    write("tetra-svg-sheets.bin",
          header(fmt=SVG, sheets=LABEL | MARKS | MIRROR | OVERVIEW, margin=6) + text(tetrahedron(15)))
    write("tetra-rotated-pdf.bin", header(transform=3) + binary(tetrahedron()))
    write("nan-vertex-png.bin", header(fmt=PNG) + binary(tetrahedron()[:3] + [((0, 0, 0), (nan, 1, 1), (2, 2, 2))]))
    write("inf-vertex-pdf.bin", header(sheets=LABEL) + binary(tetrahedron()[:3] + [((0, 0, 0), (1, inf, 1), (2, 2, -inf))]))
    write("huge-svg.bin", header(fmt=SVG) + binary(tetrahedron(3e38)))
    write("huge-pdf-tile.bin", header(sheets=TILE) + binary(tetrahedron(1e30)))
    write("denormal-pdf.bin", header() + binary(tetrahedron(1e-40)))
    write("denormal-svg-nest.bin", header(fmt=SVG, sheets=NEST) + binary(tetrahedron(1e-44, (1e-45, 0, 0))))
    write("solid-header-binary.bin", header(fmt=PNG) + binary(cube(), name=b"solid but binary"))
    write("text-malformed-number.bin", header() + text(tetrahedron()).replace(b"vertex 10.0", b"vertex 1x0.0", 1))
    write("text-absurd-numbers.bin",
          header(fmt=SVG) + text(tetrahedron()).replace(b"10.0", b"1e999", 1).replace(b"0.0 0.0", b"-0e-999 0.0", 1))
    write("text-long-line.bin", header() + b"solid " + b"x" * 3000 + b"\n" + text(tetrahedron())[6:])
    # Found by the fuzzer: a model smaller than a pixel fits a sheet of no pixels.
    write("zero-pixel-sheet-png.bin", header(fmt=PNG, dpi=0, paper=(0, 0)) + binary(tetrahedron(0.01)))
    # A NaN hides the box's 10^9 mm in y from the bounds and so from the page-fit test: the fill
    # passes the rows off the sheet in runs. With a lone facet beside it, an odd count over 10^8
    # rows: a warning a row, which the target passes over.
    hidden = [((0, 0, 0), (0, nan, 0), (0, 1, 0))]
    tall = [tuple((x, y * 1e8, z) for x, y, z in f) for f in cube(10)]
    write("nan-hidden-tall-box-png.bin", header(fmt=PNG) + binary(tall + hidden))
    write("nan-hidden-tall-odd-pdf.bin",
          header() + binary(tall + [((20, 0, 0), (20, 5e8, 10), (21, 0, 10))] + hidden))
    write("text-truncated.bin", header(fmt=PNG) + text(tetrahedron())[:150])
    # The piece options: numbers inside a block and beside a small one, holes, packed sheets.
    block_and_chip = binary(cube(20) + [tuple((x / 10 + 30, y / 10, z) for x, y, z in f) for f in cube(10)])
    write("pieces-svg-numbers-holes-kerf.bin",
          header(fmt=SVG, transform=NUMBERS_HOLES, sheets=KERF, inc=3, paper=(250, 250)) + block_and_chip)
    write("pieces-pdf-numbers-marks.bin",
          header(transform=NUMBERS, sheets=LABEL | MARKS, inc=3, paper=(250, 250)) + block_and_chip)
    write("pieces-dxf-packed.bin",
          header(fmt=DXF, transform=PACKED, sheets=KERF, inc=3, gap=6, paper=(120, 120)) + block_and_chip)
    write("pieces-png-packed.bin", header(fmt=PNG, transform=PACKED, inc=3, paper=(120, 120)) + block_and_chip)


if __name__ == "__main__":
    main()
