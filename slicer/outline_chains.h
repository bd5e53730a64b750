// Chains a slice's unordered cut segments into closed loops and open chains.
//
// Segments that share a mesh edge end at bit-identical points (the cut
// computes an edge's crossing from the edge alone), so ends are matched on
// their exact float bits, with -0 taken as +0: the loops of a watertight
// model close exactly. The cut leaves out every segment whose two ends have
// the same y (the fill needs none), so the chains that end on one line of
// constant y are then joined in x order, first end with second, third with
// fourth, which restores exactly the even-odd sum of what was left out.
// Then ends closer than a tolerance far below any cutter's precision
// (kOutlineGapTolerance, 0.01 mm) are joined, nearest first: exports leave
// gaps of a few micrometres between facets that should share a vertex
// (1.4 to 1.9 um in robot-support-750k), which would otherwise leave a
// section open and unfilled. Ends further apart stay the ends of open
// chains, which the caller reports, so a real hole in the model is shown
// rather than hidden. Segments with a coordinate
// that is not finite are dropped and counted; segments of zero length carry
// no outline and are dropped silently.
#pragma once

#include <cstdint>
#include <vector>

#include "slicer/segment.h"

struct OutlineChain {
  std::uint32_t firstPoint = 0;  // index into OutlineChains::points
  std::uint32_t pointCount = 0;  // a closed loop does not repeat its first point
  bool closed = false;
};

struct OutlineChains {
  std::vector<Float2> points;
  std::vector<OutlineChain> chains;
  std::uint32_t droppedSegments = 0;  // not finite
  std::uint32_t levelJoins = 0;       // open ends joined along a line of constant y
  std::uint32_t gapJoins = 0;         // open ends joined across a gap below the tolerance
  double widestGapJoin = 0;           // mm
  bool directed = false;              // walked along the segments' direction (a repaired outline)
};

inline constexpr double kOutlineGapTolerance = 0.01;  // mm

// Every kept segment ends up in exactly one chain, as one step between two
// consecutive points (or from a closed loop's last point back to its
// first); every other step is a level join or a gap join. Exact chaining walks first from
// points where an odd number of segments meet, so an open outline is walked
// from its ends; the rest are loops. Loops closed exactly come first in the
// result. `chains` is overwritten; its storage is reused from call to call.
//
// `directed`: the segments are oriented and every point is left as often as
// it is reached (a repaired outline, slicer/section_repair.h); each walk then
// follows the segments' direction, so every loop keeps its turn and the
// loops can be filled with the nonzero rule.
void ChainOutline(const std::vector<Segment>& Segments, OutlineChains& chains,
                  double gapTolerance = kOutlineGapTolerance, bool directed = false);
