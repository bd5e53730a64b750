// Bitmap rows as text for readable expectations: '#' painted (index 0), '.' white.
#pragma once

#include <string>
#include <vector>

#include "slicer/page_bitmap.h"

inline std::vector<std::string> BitmapRows(const PageBitmap& bitmap) {
  std::vector<std::string> rows;
  for (std::int32_t r = 0; r < bitmap.height; ++r) {
    std::string row;
    for (std::int32_t c = 0; c < bitmap.width; ++c) row += PixelIndex(bitmap, c, r) == 0 ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}
