// The piece marks drawn into a one-bit bitmap: number strokes as thin lines
// and alignment holes as rings to drill or punch. On a piece the marks are
// cut out of the ink (paper colour), beside it they are ink. Positions are
// millimetres mapped by a pixel frame; every step is plain double
// arithmetic, so the bits are the same on every machine.
#pragma once

#include <cstdint>
#include <vector>

#include "export/sheets/vector_sheet.h"
#include "slicer/page_bitmap.h"

// Column = (x - xZeroMm) / pitchXmm, row = (y - yZeroMm) / pitchYmm; pixel
// (c, r) covers [c, c + 1) x [r, r + 1).
struct PixelFrame {
  double xZeroMm = 0, yZeroMm = 0;
  double pitchXmm = 1, pitchYmm = 1;
};

// Each line as a row of squares `thicknessPx` wide, one every half pixel.
void PaintLines(PageBitmap& bitmap, const PixelFrame& frame, const std::vector<StrokedLine>& lines,
                std::int32_t thicknessPx, bool ink);

// The pixels whose centres lie within `widthMm` inside the circle of radius `radiusMm`.
void PaintCircleLine(PageBitmap& bitmap, const PixelFrame& frame, double cxMm, double cyMm, double radiusMm,
                     double widthMm, bool ink);
