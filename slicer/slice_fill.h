// Fills a slice outline by scan rows (even-odd rule) into the page bitmap.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/message_sink.h"
#include "slicer/page_bitmap.h"
#include "slicer/segment.h"

// Extent of all segment endpoints, visited in array order; unchanged when empty.
void ComputeSegmentBounds(const std::vector<Segment>& Segments, Float2& SegMin, Float2& SegMax);

// Ascending selection sort of the first `CrossingCount` values, the first
// occurrence of the minimum winning (its exact order matters for NaN).
void SortCrossings(float* Crossings, std::uint32_t CrossingCount);

// What the fill reads besides the segments.
struct FillFrame {
  std::int32_t PrinterDpiX = 0;
  std::int32_t PrinterDpiY = 0;
  float ModelMinX = 0;
  float ModelMinY = 0;
};

// What the fill leaves behind for the caller.
struct FillState {
  Float2 SegMin, SegMax;
  double ScanY = 0;
  // The fill's cost in rows: rows worked on one at a time plus the passes
  // that step over runs of rows where nothing can happen. Tests bound it.
  std::uint64_t rowWork = 0;
};

// Steps 1 and 2 of the fill: the blank page in the print colour.
std::unique_ptr<PageBitmap> CreateSliceBitmap(std::int32_t PageWidthPx, std::int32_t PageHeightPx,
                                              std::uint32_t printColor);

// The rest: segment bounds, then every scan row from SegMin.y while below
// SegMax.y. A row with an odd crossing count shows the warning and stays
// white. Requires two or more segments and both resolutions >= 1 (with a
// resolution below 1 only the bounds are set). Row and column positions too
// large for 32 bits clip outside the page and NaN positions paint nothing;
// a ScanY that one row pitch no longer changes ends the fill after that row.
// The cost follows the page's rows, the segments and the warnings shown,
// however far the outline reaches beyond the page.
void FillSliceRows(PageBitmap& SliceBitmap, const std::vector<Segment>& Segments, const FillFrame& frame,
                   FillState& state, MessageSink& sink);

// Both of the above.
std::unique_ptr<PageBitmap> FillSliceBitmap(std::int32_t PageWidthPx, std::int32_t PageHeightPx,
                                            std::uint32_t printColor, const std::vector<Segment>& Segments,
                                            const FillFrame& frame, FillState& state, MessageSink& sink);
