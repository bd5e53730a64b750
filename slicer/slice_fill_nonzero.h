// Fills an oriented slice outline by scan rows with the nonzero winding rule,
// so that overlapping shells are united, for the repair.
//
// The scan rows, the crossing arithmetic and the pixel rule are the even-odd
// fill's (slice_fill.h): a span runs from the crossing where the winding
// number leaves 0 to the one where it comes back, and among crossings of
// equal value a span closes when the winding was not 0 before them and opens
// when it is not 0 after them. Where the winding number never leaves -1..1
// that gives the very spans of the even-odd rule, so a sound mesh fills to
// the same pixels either way.
#pragma once

#include <cstdint>
#include <vector>

#include "model/message_sink.h"
#include "slicer/page_bitmap.h"
#include "slicer/segment.h"
#include "slicer/slice_fill.h"

// What the nonzero fill noticed: rows where two outlines overlap, and which
// tags (the caller's numbers per segment, for example shells) overlapped.
struct NonzeroFillReport {
  std::uint32_t overlapRows = 0;
  std::vector<std::uint32_t> overlappingTags;  // sorted, each once
};

// Segments run with the material on their left (IntersectSlicePlaneOriented);
// a crossing with a NaN column is left out. `tags`, when given, holds one
// number per segment for the report. Needs no even crossing count and shows
// no warning; failure to grow its work arrays is fatal as in the even-odd fill.
void FillSliceRowsNonzero(PageBitmap& SliceBitmap, const std::vector<Segment>& Segments,
                          const FillFrame& frame, FillState& state, MessageSink& sink,
                          const std::vector<std::uint32_t>* tags = nullptr,
                          NonzeroFillReport* report = nullptr);
