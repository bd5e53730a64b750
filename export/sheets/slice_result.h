// One slice of a run as the sheets receive it (export/run/slice_run.h makes it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "slicer/page_bitmap.h"
#include "slicer/segment.h"

// One slice as the window would hand it to the printer.
struct SliceResult {
  std::string title;  // "Slice 12", "Slice 13 (empty)"
  std::uint32_t sliceNumber = 0;
  double sliceZ = 0;
  std::unique_ptr<PageBitmap> bitmap;  // none for an empty slice (or without makeBitmaps)
  std::int32_t x = 0, y = 0;           // page offset of the bitmap, printer pixels
  std::vector<Segment> segments;       // with keepSegments; none for an empty slice
  bool empty = true;
};
