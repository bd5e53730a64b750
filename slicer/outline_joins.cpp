/*
 * Pairs the open ends of outline chains in two passes that share one `used` flag per end.
 * JoinWithinTolerance puts the finite ends in a grid whose cells are one tolerance wide, collects
 * every allowed pair closer than the tolerance, sorts the pairs and takes them greedily. Then,
 * only with closeAll, JoinTheRest pairs what is left: over all pairs when few ends remain,
 * otherwise by a nearest-partner search through a coarser grid. MayJoin and MakeJoin apply the
 * directed parity rule in both passes.
 */
#include "slicer/outline_joins.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

bool IsFinite(const Float2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double Distance(const Float2& a, const Float2& b) {
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

// In directed mode one end must be odd (a last point) and the other even (a first point). Ends 3
// and 4 may join, 3 and 5 may not, and 2 and 3 may, which closes chain 1.
bool MayJoin(std::uint32_t a, std::uint32_t b, bool directed) {
  if (a == b) return false;
  return !directed || (a % 2) != (b % 2);
}

// Orders a pair the way the result reports it: directed joins run from a last point.
EndJoin MakeJoin(std::uint32_t a, std::uint32_t b, double distance, bool directed, bool within) {
  // Directed joins put the odd end in `from`; undirected joins put the lower index there, so a
  // pair has one form whichever way it was found.
  if (directed && a % 2 == 0) std::swap(a, b);
  if (!directed && a > b) std::swap(a, b);
  return {a, b, distance, within};
}

// Ends in square cells of one size, for finding the ends near a point.
class EndGrid {
 public:
  EndGrid(const std::vector<Float2>& ends, const std::vector<std::uint32_t>& which, double cell)
      : cell_(cell) {
    for (std::uint32_t e : which) cells_[Key(CellOf(ends[e].x), CellOf(ends[e].y))].push_back(e);
  }

  std::int64_t CellOf(double v) const {
    // The quotient is clamped before the cast, so a far end lands in an edge cell instead of
    // overflowing the int64 conversion.
    return static_cast<std::int64_t>(std::floor(std::clamp(v / cell_, -1e15, 1e15)));
  }

  // Calls visit(e) for every end in the cells within `rings` of p's cell.
  template <class Visit>
  void ForEachNear(const Float2& p, std::int64_t rings, Visit visit) const {
    const std::int64_t cx = CellOf(p.x), cy = CellOf(p.y);
    for (std::int64_t dx = -rings; dx <= rings; ++dx)
      for (std::int64_t dy = -rings; dy <= rings; ++dy) {
        // Ring r is the border of the (2r+1)-square around p's cell, so rings 0 to R visit each
        // cell of the (2R+1)-square once; ring 0 is p's own cell.
        if (std::max(std::abs(dx), std::abs(dy)) != rings) continue;  // this ring only
        const auto found = cells_.find(Key(cx + dx, cy + dy));
        if (found == cells_.end()) continue;
        for (std::uint32_t e : found->second) visit(e);
      }
  }

  double Cell() const { return cell_; }

 private:
  // Distinct cells may share a key; that only adds ends to a visit, and every caller measures the
  // distance of each end it is given.
  static std::uint64_t Key(std::int64_t x, std::int64_t y) {
    return static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(y);
  }

  double cell_;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
};

// Every allowed pair closer than the tolerance, nearest first; ties in index order.
void JoinWithinTolerance(const std::vector<Float2>& ends, const std::vector<std::uint32_t>& live,
                         const JoinRules& rules, std::vector<bool>& used, std::vector<EndJoin>& joins) {
  // The negated test also refuses a NaN tolerance, and a tolerance of zero would make zero-width
  // cells.
  if (!(rules.tolerance > 0) || live.size() < 2) return;
  const EndGrid grid(ends, live, rules.tolerance);
  std::vector<EndJoin> candidates;
  // With cells one tolerance wide, any end closer than the tolerance lies in a's cell or one of
  // its eight neighbours, so rings 0 and 1 are enough.
  for (std::uint32_t a : live)
    for (std::int64_t ring = 0; ring <= 1; ++ring)
      grid.ForEachNear(ends[a], ring, [&](std::uint32_t b) {
        // b <= a skips the end itself and the second sighting of each pair, so each pair becomes a
        // candidate once.
        if (b <= a || !MayJoin(a, b, rules.directed)) return;
        const double d = Distance(ends[a], ends[b]);
        if (d < rules.tolerance) candidates.push_back(MakeJoin(a, b, d, rules.directed, true));
      });
  std::sort(candidates.begin(), candidates.end(), [](const EndJoin& p, const EndJoin& q) {
    return p.distance != q.distance ? p.distance < q.distance
           : p.from != q.from       ? p.from < q.from
                                    : p.to < q.to;
  });
  // A pair is taken only while both of its ends are free, so each end joins at most once and the
  // nearer pair wins a shared end.
  for (const EndJoin& j : candidates) {
    if (used[j.from] || used[j.to]) continue;
    used[j.from] = used[j.to] = true;
    joins.push_back(j);
  }
}

// The rest, nearest pairs first. A few thousand ends are paired over every
// pair; more (a slice of loose facets) each in turn with its nearest free
// partner, found ring by ring in a grid about one end per cell.
void JoinTheRest(const std::vector<Float2>& ends, const std::vector<std::uint32_t>& free, bool directed,
                 std::vector<bool>& used, std::vector<EndJoin>& joins) {
  // At this limit the all-pairs pass builds up to about two million candidates.
  constexpr std::size_t kAllPairsUpTo = 2048;
  if (free.size() <= kAllPairsUpTo) {
    std::vector<EndJoin> candidates;
    for (std::size_t i = 0; i < free.size(); ++i)
      for (std::size_t k = i + 1; k < free.size(); ++k)
        if (MayJoin(free[i], free[k], directed))
          candidates.push_back(
              MakeJoin(free[i], free[k], Distance(ends[free[i]], ends[free[k]]), directed, false));
    std::sort(candidates.begin(), candidates.end(), [](const EndJoin& p, const EndJoin& q) {
      return p.distance != q.distance ? p.distance < q.distance
             : p.from != q.from       ? p.from < q.from
                                      : p.to < q.to;
    });
    for (const EndJoin& j : candidates) {
      if (used[j.from] || used[j.to]) continue;
      used[j.from] = used[j.to] = true;
      joins.push_back(j);
    }
    return;
  }
  float lo[2] = {ends[free[0]].x, ends[free[0]].y}, hi[2] = {lo[0], lo[1]};
  for (std::uint32_t e : free) {
    lo[0] = std::min(lo[0], ends[e].x), lo[1] = std::min(lo[1], ends[e].y);
    hi[0] = std::max(hi[0], ends[e].x), hi[1] = std::max(hi[1], ends[e].y);
  }
  const double span =
      std::max({static_cast<double>(hi[0]) - lo[0], static_cast<double>(hi[1]) - lo[1], 1e-9});
  // A square of side span, cut into sqrt(n) cells a side, holds about one end per cell when the
  // ends are spread evenly: 10000 ends over 100 mm give 1 mm cells, 100 to a side.
  const EndGrid grid(ends, free, span / std::sqrt(static_cast<double>(free.size())));
  // sqrt(n) + 2 rings reach across the whole box from any end in it, so every free end can be
  // found.
  const std::int64_t maxRings = static_cast<std::int64_t>(std::sqrt(static_cast<double>(free.size()))) + 2;
  // Ends are taken in index order, each with the nearest partner still free at that moment, so
  // unlike the sorted pass the result follows the order of `free`.
  for (std::uint32_t a : free) {
    if (used[a]) continue;
    std::uint32_t best = 0xFFFFFFFFu;
    double bestDistance = INFINITY;
    for (std::int64_t ring = 0; ring <= maxRings; ++ring) {
      // Everything in a further ring lies at least (ring - 1) cells away.
      if (best != 0xFFFFFFFFu && (ring - 1) * grid.Cell() > bestDistance) break;
      grid.ForEachNear(ends[a], ring, [&](std::uint32_t b) {
        if (used[b] || !MayJoin(a, b, directed)) return;
        const double d = Distance(ends[a], ends[b]);
        if (d < bestDistance || (d == bestDistance && b < best)) best = b, bestDistance = d;
      });
    }
    // No allowed free partner is left, as when a single end remains or, in directed mode, only
    // ends of one parity, so a stays unused.
    if (best == 0xFFFFFFFFu) continue;
    used[a] = used[best] = true;
    joins.push_back(MakeJoin(a, best, bestDistance, directed, false));
  }
}

}  // namespace

void JoinOpenEnds(const std::vector<Float2>& ends, const JoinRules& rules, std::vector<EndJoin>& joins) {
  joins.clear();
  // Both passes share one flag per end index, so an end joined within the tolerance is not offered
  // again.
  std::vector<bool> used(ends.size(), false);
  std::vector<std::uint32_t> live;
  // Ends that are not finite never enter `live`, so neither pass joins them.
  for (std::uint32_t e = 0; e < ends.size(); ++e)
    if (IsFinite(ends[e])) live.push_back(e);
  JoinWithinTolerance(ends, live, rules, used, joins);
  if (!rules.closeAll) return;
  std::vector<std::uint32_t> free;
  for (std::uint32_t e : live)
    if (!used[e]) free.push_back(e);
  if (!free.empty()) JoinTheRest(ends, free, rules.directed, used, joins);
}
