// Outlines cut at a rectangle, for tiles: each tile draws the part of the
// section that lies on it.
#pragma once

#include <vector>

#include "export/sheets/vector_sheet.h"

struct MmPoint {
  double x = 0, y = 0;
};

// The part of a closed ring inside `clip`, as one ring (each edge of the
// rectangle clips in turn). Rings clipped one by one keep the even-odd fill
// inside the rectangle, because each clipped ring covers exactly its ring's
// area there; where a ring leaves and comes back, the result runs along the
// rectangle's side and back, enclosing nothing. Empty when nothing is inside.
void ClipRing(const std::vector<MmPoint>& ring, const MmRect& clip, std::vector<MmPoint>& out);

// The pieces of an open polyline inside `clip`, in order; `pieces` is
// overwritten.
void ClipPolyline(const std::vector<MmPoint>& line, const MmRect& clip,
                  std::vector<std::vector<MmPoint>>& pieces);
