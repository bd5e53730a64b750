// The part of a one-bit page that holds print colour.
#pragma once

#include <cstdint>

#include "slicer/page_bitmap.h"

// Rows [top, bottom) and columns [left, right) that hold every index-0
// pixel; `left` is a multiple of 8 so that rows can be copied byte for byte.
// Empty (top == bottom) for a page without print colour.
struct InkBox {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return top >= bottom || left >= right; }
};

InkBox FindInkBox(const PageBitmap& bitmap);
