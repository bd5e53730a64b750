#!/usr/bin/env python3
"""The DXF files of lamelor-export read back with ezdxf, an independent reader, against the SVG
files of the same run: the same files, every loop a closed polyline on layer CUT with the SVG's
points (y flipped: the DXF is y-up on the same sheet), labels on ENGRAVE, marks on MARKS,
millimetres as the drawing unit.

Usage: dxf_read_back.py LAMELOR_EXPORT [MODELS_DIR]. Exits 77 (skipped) without ezdxf."""

import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

try:
    import ezdxf
except ImportError:
    print("python3-ezdxf is not installed: skipped")
    sys.exit(77)

SVG = "{http://www.w3.org/2000/svg}"
TOLERANCE = 1e-9  # mm: sheet height minus y, one rounding away from the SVG's number


def plate_with_hole(path):
    """A 40 mm plate, 20 mm high, with a 20 mm square hole, as a binary STL."""
    outer = [(0, 0), (40, 0), (40, 40), (0, 40)]
    inner = [(10, 10), (30, 10), (30, 30), (10, 30)]
    facets = []

    def quad(a, b, c, d):
        facets.append((a, b, c))
        facets.append((a, c, d))

    for i in range(4):
        j = (i + 1) % 4
        o0, o1, i0, i1 = outer[i], outer[j], inner[i], inner[j]
        quad((*o0, 0), (*o1, 0), (*o1, 20), (*o0, 20))
        quad((*i1, 0), (*i0, 0), (*i0, 20), (*i1, 20))
        quad((*o1, 0), (*o0, 0), (*i0, 0), (*i1, 0))
        quad((*o0, 20), (*o1, 20), (*i1, 20), (*i0, 20))
    with open(path, "wb") as out:
        out.write(b"plate".ljust(80, b"\0"))
        out.write(struct.pack("<I", len(facets)))
        for facet in facets:
            out.write(struct.pack("<3f", 0, 0, 0))
            for vertex in facet:
                out.write(struct.pack("<3f", *vertex))
            out.write(b"\0\0")


def path_rings(d):
    rings, tokens = [], d.replace("M", " M ").replace("L", " L ").replace("Z", " Z ").split()
    i = 0
    while i < len(tokens):
        if tokens[i] == "M":
            rings.append([])
        if tokens[i] in ("M", "L"):
            rings[-1].append((float(tokens[i + 1]), float(tokens[i + 2])))
            i += 3
        else:
            i += 1
    return rings


def read_svg(path):
    root = ET.parse(path).getroot()
    height = float(root.get("viewBox").split()[3])
    found = {"rings": [], "open": [], "texts": [], "lines": [], "circles": []}
    for element in root.iter():
        tag = element.tag.replace(SVG, "")
        if tag == "path":
            found["rings"] += path_rings(element.get("d"))
        elif tag == "polyline":
            found["open"].append([tuple(map(float, p.split(","))) for p in element.get("points").split()])
        elif tag == "text":
            found["texts"].append((float(element.get("x")), float(element.get("y")), element.text))
        elif tag == "line":
            found["lines"].append(tuple(float(element.get(k)) for k in ("x1", "y1", "x2", "y2")))
        elif tag == "circle":
            found["circles"].append(tuple(float(element.get(k)) for k in ("cx", "cy", "r")))
    return height, found


def near(a, b):
    return abs(a - b) <= TOLERANCE


def compare(svg_path, dxf_path, failures):
    height, svg = read_svg(svg_path)
    doc = ezdxf.readfile(dxf_path)
    where = os.path.basename(dxf_path)
    if doc.header.get("$INSUNITS") != 4:
        failures.append(f"{where}: $INSUNITS is {doc.header.get('$INSUNITS')}, not 4 (mm)")
    for layer in ("CUT", "ENGRAVE", "MARKS"):
        if layer not in doc.layers:
            failures.append(f"{where}: no layer {layer}")
    msp = doc.modelspace()
    polylines = [e for e in msp if e.dxftype() == "LWPOLYLINE"]
    closed = [e for e in polylines if e.closed]
    opened = [e for e in polylines if not e.closed]
    if any(e.dxf.layer != "CUT" for e in polylines):
        failures.append(f"{where}: an outline off layer CUT")
    if len(closed) != len(svg["rings"]) or len(opened) != len(svg["open"]):
        failures.append(f"{where}: {len(closed)} closed and {len(opened)} open polylines, "
                        f"the SVG has {len(svg['rings'])} loops and {len(svg['open'])} open chains")
        return
    for polyline, ring in zip(closed + opened, svg["rings"] + svg["open"]):
        points = polyline.get_points("xy")
        if len(points) != len(ring):
            failures.append(f"{where}: a loop of {len(points)} points, the SVG's has {len(ring)}")
            continue
        for (x, y), (sx, sy) in zip(points, ring):
            if x != sx or not near(height - y, sy):
                failures.append(f"{where}: point ({x}, {y}) against the SVG's ({sx}, {sy}) on a {height} mm sheet")
                break
    texts = [e for e in msp if e.dxftype() == "TEXT"]
    if len(texts) != len(svg["texts"]) or any(e.dxf.layer != "ENGRAVE" for e in texts):
        failures.append(f"{where}: {len(texts)} texts, the SVG has {len(svg['texts'])}")
    else:
        for text, (x, y, content) in zip(texts, svg["texts"]):
            if text.dxf.text != content or text.dxf.insert.x != x or not near(height - text.dxf.insert.y, y):
                failures.append(f"{where}: text {text.dxf.text!r} at {text.dxf.insert} against {content!r} at {x}, {y}")
    lines = [e for e in msp if e.dxftype() == "LINE"]
    circles = [e for e in msp if e.dxftype() == "CIRCLE"]
    if any(e.dxf.layer != "MARKS" for e in lines + circles):
        failures.append(f"{where}: a mark off layer MARKS")
    if len(lines) != len(svg["lines"]) or len(circles) != len(svg["circles"]):
        failures.append(f"{where}: {len(lines)} lines and {len(circles)} circles, "
                        f"the SVG has {len(svg['lines'])} and {len(svg['circles'])}")
        return
    for line, (x1, y1, x2, y2) in zip(lines, svg["lines"]):
        s, e = line.dxf.start, line.dxf.end
        if s.x != x1 or e.x != x2 or not near(height - s.y, y1) or not near(height - e.y, y2):
            failures.append(f"{where}: line {s} {e} against ({x1}, {y1}) ({x2}, {y2})")
    for circle, (cx, cy, r) in zip(circles, svg["circles"]):
        if circle.dxf.center.x != cx or not near(height - circle.dxf.center.y, cy) or circle.dxf.radius != r:
            failures.append(f"{where}: circle at {circle.dxf.center} against ({cx}, {cy})")


def main():
    program = sys.argv[1]
    models = sys.argv[2] if len(sys.argv) > 2 else ""
    failures, compared = [], 0
    with tempfile.TemporaryDirectory(prefix="lamelor-dxf-") as folder:
        plate = os.path.join(folder, "plate.stl")
        plate_with_hole(plate)
        runs = [
            (plate, ["--increment", "5"]),
            (plate, ["--increment", "5", "--kerf", "0.2"]),
            (plate, ["--increment", "5", "--label", "--marks", "--dowels", "--mirror"]),
            (plate, ["--increment", "5", "--nest", "--label"]),
            (plate, ["--increment", "10", "--tile", "--label", "--paper", "40x40", "--margin", "4"]),
            (plate, ["--increment", "10", "--tile", "--paper", "40x40", "--margin", "4", "--kerf", "0.2"]),
        ]
        torus = os.path.join(models, "torus.stl")
        if models and os.path.exists(torus):
            runs.append((torus, ["--increment", "0.5", "--kerf", "0.15", "--label", "--marks"]))
        else:
            print(f"{torus} not found (shared models absent): the fixture's runs only")
        for number, (model, options) in enumerate(runs):
            outputs = {}
            for form in ("svg", "dxf"):
                out = os.path.join(folder, f"run{number}-{form}")
                result = subprocess.run([program, model, "-o", out, "--format", form, "--quiet"] + options,
                                        capture_output=True, text=True)
                if result.returncode != 0:
                    failures.append(f"{form} {options}: status {result.returncode}: {result.stderr}")
                outputs[form] = out
            if not all(os.path.isdir(o) for o in outputs.values()):
                continue
            svgs = sorted(os.listdir(outputs["svg"]))
            dxfs = sorted(os.listdir(outputs["dxf"]))
            if [n[:-4] for n in svgs] != [n[:-4] for n in dxfs] or not all(n.endswith(".dxf") for n in dxfs):
                failures.append(f"{options}: files {dxfs} against {svgs}")
                continue
            for svg_name, dxf_name in zip(svgs, dxfs):
                compare(os.path.join(outputs["svg"], svg_name), os.path.join(outputs["dxf"], dxf_name), failures)
                compared += 1
    for failure in failures[:40]:
        print("FAIL", failure)
    print(f"{compared} DXF files compared with their SVG files")
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
