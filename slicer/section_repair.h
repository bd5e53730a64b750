// Closes a slice's oriented outline for the repair: wherever the segments
// arriving at a point outnumber those leaving it (or the other way round), a
// bridge segment joins such ends, so that every point is left as often as it
// is reached and the outline falls into closed loops.
//
// The level segments the cut leaves out (no scan row needs them) count for
// the balance, so a sound outline has no open end and gets no bridge. Ends
// closer than the gap tolerance are joined first, nearest first; then
// whatever is still open to its nearest partner. A bridge runs from an end
// where the outline stops to one where it starts, so the outline keeps its
// direction through it.
#pragma once

#include <cstdint>
#include <vector>

#include "slicer/segment.h"

struct SectionClosing {
  std::uint32_t gapsClosed = 0;  // closer than the tolerance
  std::uint32_t farJoins = 0;    // the rest, nearest first
  double widestGap = 0;          // of those closed within the tolerance (mm)
  double widestFarJoin = 0;
};

inline constexpr std::uint32_t kBridgeFacet = 0xFFFFFFFFu;

// Appends the bridges to `segments` (oriented as IntersectSlicePlaneOriented
// leaves them, with its `level` segments beside) and kBridgeFacet to
// `facets` for each. Segments with a coordinate that is not finite take no part.
SectionClosing CloseSectionOutline(std::vector<Segment>& segments, std::vector<std::uint32_t>& facets,
                                   const std::vector<Segment>& level, double tolerance);
