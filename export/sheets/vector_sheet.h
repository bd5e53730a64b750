// What an outline (SVG) sheet holds besides the cut's segments: where each
// outline lies, and the aids for building the stack as text and strokes.
// Everything in sheet millimetres from the sheet's top-left corner, y down:
// the places are the raster sheet's pixels times the pixel size, so an
// outline sheet lines up with the page of the same options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MmRect {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// Model millimetres to sheet millimetres: the model point (ModelMinX,
// ModelMinY) lies at (originXmm, originYmm), model y grows down the sheet.
// Mirrored, model x grows leftwards from the origin; shrunk, every length
// is divided by `shrink`; clipped, only what lies inside `clip` is drawn.
struct OutlinePlacement {
  double originXmm = 0, originYmm = 0;
  float ModelMinX = 0, ModelMinY = 0;
  bool mirrored = false;
  std::int32_t shrink = 1;
  bool clipped = false;
  MmRect clip;
};

// A line of type: its left end at `xMm`, its baseline at `baselineMm`, the
// height of its capitals `heightMm`; `widthMm` is the room it may take.
struct SheetText {
  std::string text;
  double xMm = 0, baselineMm = 0, heightMm = 0, widthMm = 0;
};

// A straight stroke with butt ends: it covers the rectangle `widthMm` wide
// centred on the line from (x1, y1) to (x2, y2).
struct StrokedLine {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, widthMm = 0;
};

// An elliptic ring centred at (cx, cy), radii measured to the middle of the
// stroke (a circle when the two are equal).
struct StrokedRing {
  double cx = 0, cy = 0, rx = 0, ry = 0, widthMm = 0;
};

// A circle cut through the material (an alignment hole): to a cutter a cut
// loop, a hole in the piece.
struct CutCircle {
  double cx = 0, cy = 0, r = 0;
};

struct VectorAids {
  std::vector<SheetText> labels;       // slice labels, tile labels, overview numbers
  std::vector<StrokedLine> crosses;    // registration marks
  std::vector<StrokedRing> dowels;     // circles to punch around the crosses
  std::vector<StrokedLine> cropMarks;  // tile edges
  std::vector<StrokedLine> engraving;  // piece numbers in single strokes, for a laser to engrave
  std::vector<CutCircle> holes;        // alignment holes through the pieces

  bool Empty() const {
    return labels.empty() && crosses.empty() && dowels.empty() && cropMarks.empty() && engraving.empty() &&
           holes.empty();
  }
};
