// Single-line type for engraving: digits and a-z drawn as strokes, not
// outlines, since a laser engraves along a line. Each glyph lies on a grid
// 4 units wide and 8 high (x-height 5), one unit being an eighth of the
// type's height, with 2 units between glyphs.
#pragma once

#include <string_view>
#include <vector>

#include "export/sheets/vector_sheet.h"

// Width of `text` at capital height `heightMm`.
double StrokeTextWidth(std::string_view text, double heightMm);

// The strokes of `text` with its left end at `xMm` and its baseline at
// `baselineMm` (y down), each `strokeMm` wide. Characters without a glyph
// take their room and draw nothing.
std::vector<StrokedLine> StrokeText(std::string_view text, double xMm, double baselineMm, double heightMm,
                                    double strokeMm);
