// Joins the open ends of a slice's outline: first every pair of ends closer
// than a tolerance (nearest pairs first), then, when asked, whatever is still
// open to its nearest partner, so that nothing stays open.
//
// Shared by the repair (directed outlines: a chain's last point may only be
// joined to a first point, so that the joined outline keeps running one way)
// and the SVG chaining (undirected: any two ends).
#pragma once

#include <cstdint>
#include <vector>

#include "slicer/segment.h"

struct JoinRules {
  double tolerance = 0;   // ends closer than this are joined (mm)
  bool directed = false;  // ends 2k + 1 (last points) join only ends 2k' (first points)
  bool closeAll = false;  // then the rest, each to its nearest free partner
};

struct EndJoin {
  std::uint32_t from = 0, to = 0;  // end indices; directed: `from` a last point, `to` a first point
  double distance = 0;
  bool withinTolerance = true;
};

// `ends[2k]` is open chain k's first point, `ends[2k + 1]` its last (an end
// may be joined to its own chain's other end, which closes that chain).
// Every end is used at most once; with closeAll every end is used (ends
// that are not finite stay unused). `joins` is overwritten.
void JoinOpenEnds(const std::vector<Float2>& ends, const JoinRules& rules, std::vector<EndJoin>& joins);
