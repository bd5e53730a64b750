// The part of a one-bit page that holds print colour.
#pragma once

#include <cstdint>

#include "model/stl_image.h"
#include "print/page_metrics.h"
#include "slicer/page_bitmap.h"

// Rows [top, bottom) and columns [left, right) that hold every index-0
// pixel; `left` is a multiple of 8 so that rows can be copied byte for byte.
// Empty (top == bottom) for a page without print colour.
struct InkBox {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return top >= bottom || left >= right; }
  bool operator==(const InkBox&) const = default;
};

InkBox FindInkBox(const PageBitmap& bitmap);

// The same box, looking only at the rows and byte columns of `limit` (cut to
// the bitmap): equal to the whole scan whenever no ink lies outside `limit`,
// at a cost that follows the limit's area instead of the page's.
InkBox FindInkBox(const PageBitmap& bitmap, const InkBox& limit);

// Where the fill can ink a slice bitmap of a run: the model's footprint,
// the same for every slice (the fill paints inside each slice's segment
// bounds, which lie inside the model's), with a byte of paper around it to
// spare rounding at its edges.
InkBox SliceInkLimit(const PrinterMetrics& metrics, const Float3& ModelMin, const Float3& ModelMax);
