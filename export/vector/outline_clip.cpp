#include "export/vector/outline_clip.h"

#include <utility>

namespace {

// One side of the rectangle: inside is `coordinate` (x or y) on the kept side of `limit`.
struct ClipEdge {
  bool vertical;  // the side is a line of constant x
  double limit;
  bool keepBelow;  // kept: coordinate <= limit (else >= limit)

  double Coordinate(const MmPoint& p) const { return vertical ? p.x : p.y; }
  bool Inside(const MmPoint& p) const { return keepBelow ? Coordinate(p) <= limit : Coordinate(p) >= limit; }
  // Where the edge from `a` to `b`, which crosses the side, meets it.
  MmPoint Crossing(const MmPoint& a, const MmPoint& b) const {
    const double t = (limit - Coordinate(a)) / (Coordinate(b) - Coordinate(a));
    if (vertical) return {limit, a.y + t * (b.y - a.y)};
    return {a.x + t * (b.x - a.x), limit};
  }
};

void ClipRingAt(const ClipEdge& edge, const std::vector<MmPoint>& in, std::vector<MmPoint>& out) {
  out.clear();
  if (in.empty()) return;
  MmPoint previous = in.back();
  bool previousInside = edge.Inside(previous);
  for (const MmPoint& p : in) {
    const bool inside = edge.Inside(p);
    if (inside != previousInside) out.push_back(edge.Crossing(previous, p));
    if (inside) out.push_back(p);
    previous = p;
    previousInside = inside;
  }
}

// The part of segment a-b inside `clip` (parameters t0..t1 of it); false when none.
bool ClipSegment(const MmPoint& a, const MmPoint& b, const MmRect& clip, MmPoint& from, MmPoint& to) {
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  // Each side as p * t <= q.
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {a.x - clip.left, clip.right - a.x, a.y - clip.top, clip.bottom - a.y};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  from = t0 == 0 ? a : MmPoint{a.x + t0 * dx, a.y + t0 * dy};
  to = t1 == 1 ? b : MmPoint{a.x + t1 * dx, a.y + t1 * dy};
  return true;
}

}  // namespace

void ClipRing(const std::vector<MmPoint>& ring, const MmRect& clip, std::vector<MmPoint>& out) {
  const ClipEdge edges[] = {{true, clip.left, false},
                            {true, clip.right, true},
                            {false, clip.top, false},
                            {false, clip.bottom, true}};
  std::vector<MmPoint> current = ring, next;
  for (const ClipEdge& edge : edges) {
    ClipRingAt(edge, current, next);
    std::swap(current, next);
  }
  out = std::move(current);
}

void ClipPolyline(const std::vector<MmPoint>& line, const MmRect& clip,
                  std::vector<std::vector<MmPoint>>& pieces) {
  pieces.clear();
  bool continuing = false;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    MmPoint from, to;
    if (!ClipSegment(line[i], line[i + 1], clip, from, to)) {
      continuing = false;
      continue;
    }
    if (!continuing) pieces.push_back({from});
    pieces.back().push_back(to);
    // The next segment goes on this piece only when this one ended unclipped.
    continuing = to.x == line[i + 1].x && to.y == line[i + 1].y;
  }
}
