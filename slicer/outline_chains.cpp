#include "slicer/outline_chains.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "slicer/outline_joins.h"

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// The exact bits of a point, -0 folded into +0 so that equal values match.
std::uint64_t PointKey(float x, float y) {
  return std::uint64_t{std::bit_cast<std::uint32_t>(x + 0.0f)} << 32 | std::bit_cast<std::uint32_t>(y + 0.0f);
}

bool IsFinite(const Segment& s) {
  return std::isfinite(s.x1) && std::isfinite(s.y1) && std::isfinite(s.x2) && std::isfinite(s.y2);
}

// The graph of one slice: kept segments, their ends (end e belongs to kept
// segment e / 2, side e % 2) and the distinct points the ends meet at.
class EndGraph {
 public:
  void Build(const std::vector<Segment>& Segments, std::uint32_t& dropped) {
    kept_.clear();
    dropped = 0;
    for (const Segment& s : Segments) {
      if (!IsFinite(s)) {
        ++dropped;
      } else if (PointKey(s.x1, s.y1) != PointKey(s.x2, s.y2)) {
        kept_.push_back(s);
      }
    }
    const std::size_t ends = 2 * kept_.size();
    // Open addressing at most a quarter full: short probes.
    std::size_t capacity = 16;
    while (capacity < 4 * ends) capacity *= 2;
    shift_ = 64 - std::countr_zero(capacity);
    slotKey_.assign(capacity, 0);
    slotPoint_.assign(capacity, kNone);
    endPoint_.resize(ends);
    nextEnd_.resize(ends);
    pointFirstEnd_.clear();
    pointDegree_.clear();
    for (std::uint32_t e = 0; e < ends; ++e) {
      const Float2 p = EndAt(e);
      const std::uint64_t key = PointKey(p.x, p.y);
      std::size_t slot = (key * 0x9E3779B97F4A7C15ull) >> shift_;
      while (slotPoint_[slot] != kNone && slotKey_[slot] != key) slot = (slot + 1) & (capacity - 1);
      if (slotPoint_[slot] == kNone) {
        slotKey_[slot] = key;
        slotPoint_[slot] = static_cast<std::uint32_t>(pointFirstEnd_.size());
        pointFirstEnd_.push_back(kNone);
        pointDegree_.push_back(0);
      }
      const std::uint32_t point = slotPoint_[slot];
      endPoint_[e] = point;
      // Prepended, so a point's ends are listed from the last segment back.
      nextEnd_[e] = pointFirstEnd_[point];
      pointFirstEnd_[point] = e;
      ++pointDegree_[point];
    }
  }

  std::uint32_t EndCount() const { return static_cast<std::uint32_t>(endPoint_.size()); }
  Float2 EndAt(std::uint32_t e) const {
    const Segment& s = kept_[e / 2];
    return e % 2 == 0 ? Float2{s.x1, s.y1} : Float2{s.x2, s.y2};
  }
  std::uint32_t PointOf(std::uint32_t e) const { return endPoint_[e]; }
  std::uint32_t Degree(std::uint32_t point) const { return pointDegree_[point]; }
  std::uint32_t FirstEnd(std::uint32_t point) const { return pointFirstEnd_[point]; }
  std::uint32_t NextEnd(std::uint32_t e) const { return nextEnd_[e]; }

 private:
  std::vector<Segment> kept_;
  int shift_ = 0;
  std::vector<std::uint64_t> slotKey_;
  std::vector<std::uint32_t> slotPoint_;
  std::vector<std::uint32_t> endPoint_, nextEnd_;
  std::vector<std::uint32_t> pointFirstEnd_, pointDegree_;
};

class Chainer {
 public:
  Chainer(const EndGraph& graph, OutlineChains& out, bool directed)
      : graph_(graph), out_(out), directed_(directed) {
    used_.assign(graph.EndCount() / 2, false);
  }

  void Run() {
    const std::uint32_t ends = graph_.EndCount();
    for (std::uint32_t e = 0; e < ends; ++e)
      if (!used_[e / 2] && graph_.Degree(graph_.PointOf(e)) % 2 == 1) Walk(e);
    for (std::uint32_t e = 0; e < ends; e += 2)
      if (!used_[e / 2]) Walk(e);
  }

 private:
  // From end `start` along unused segments until none goes on, or back at the start point.
  void Walk(std::uint32_t start) {
    OutlineChain chain;
    chain.firstPoint = static_cast<std::uint32_t>(out_.points.size());
    const std::uint32_t startPoint = graph_.PointOf(start);
    out_.points.push_back(graph_.EndAt(start));
    std::uint32_t entered = start;
    for (;;) {
      used_[entered / 2] = true;
      const std::uint32_t leaving = entered ^ 1u;
      const std::uint32_t point = graph_.PointOf(leaving);
      if (point == startPoint) {
        chain.closed = true;
        break;
      }
      out_.points.push_back(graph_.EndAt(leaving));
      entered = UnusedEndAt(point);
      if (entered == kNone) break;
    }
    chain.pointCount = static_cast<std::uint32_t>(out_.points.size()) - chain.firstPoint;
    out_.chains.push_back(chain);
  }

  // Directed, only an end where a segment starts: the walk keeps to the
  // segments' direction.
  std::uint32_t UnusedEndAt(std::uint32_t point) const {
    for (std::uint32_t e = graph_.FirstEnd(point); e != kNone; e = graph_.NextEnd(e))
      if (!used_[e / 2] && (!directed_ || e % 2 == 0)) return e;
    return kNone;
  }

  const EndGraph& graph_;
  OutlineChains& out_;
  bool directed_;
  std::vector<bool> used_;
};

// An end of an open chain: chain c's first point (side 0) or last point (side 1).
struct ChainEnd {
  float x, y;
  std::uint32_t id;  // 2 * open-chain index + side
};

// Joins open chains across the segments the cut leaves out: a segment whose
// two ends have the same y (an edge lying in the plane, or a vertex and a
// crossing) is dropped by the cut because the fill needs no level segment.
// Such gaps run along lines of constant y, so the open ends on one line are
// taken in x order and joined in pairs, first with second, third with
// fourth: along a line that is exactly the even-odd sum of the left-out
// segments, whichever of them were there.
class LevelJoiner {
 public:
  LevelJoiner(OutlineChains& chains, double gapTolerance) : in_(chains), gapTolerance_(gapTolerance) {}

  void Run() {
    for (std::uint32_t i = 0; i < in_.chains.size(); ++i)
      if (!in_.chains[i].closed) open_.push_back(i);
    if (open_.empty()) return;
    std::vector<ChainEnd> ends;
    for (std::uint32_t k = 0; k < open_.size(); ++k) {
      const OutlineChain& chain = in_.chains[open_[k]];
      const Float2 first = in_.points[chain.firstPoint],
                   last = in_.points[chain.firstPoint + chain.pointCount - 1];
      ends.push_back({first.x, first.y, 2 * k});
      ends.push_back({last.x, last.y, 2 * k + 1});
    }
    std::sort(ends.begin(), ends.end(), [](const ChainEnd& a, const ChainEnd& b) {
      return a.y != b.y ? a.y < b.y : a.x != b.x ? a.x < b.x : a.id < b.id;
    });
    partner_.assign(ends.size(), kNone);
    PairLevelEnds(ends);
    // An outline the level joins close is left exactly so. One they leave
    // open has a gap: then ends across gaps below the tolerance are joined
    // first, before a level join can take an end that belongs across a gap,
    // and the level joins pair what remains.
    if (std::find(partner_.begin(), partner_.end(), kNone) != partner_.end() && gapTolerance_ > 0) {
      partner_.assign(ends.size(), kNone);
      in_.levelJoins = 0;
      JoinGaps(ends);
      PairLevelEnds(ends);
    }
    if (in_.levelJoins == 0 && in_.gapJoins == 0) return;
    Rebuild();
  }

 private:
  // Free ends on one line of constant y, in x order, first with second.
  // A chain's own two ends may pair too: joined, it closes.
  void PairLevelEnds(const std::vector<ChainEnd>& ends) {
    std::size_t previous = ends.size();  // the last free end seen
    for (std::size_t i = 0; i < ends.size(); ++i) {
      if (partner_[ends[i].id] != kNone) continue;
      if (previous != ends.size() && ends[previous].y == ends[i].y) {
        partner_[ends[previous].id] = ends[i].id;
        partner_[ends[i].id] = ends[previous].id;
        ++in_.levelJoins;
        previous = ends.size();
      } else {
        previous = i;
      }
    }
  }

  // Free ends closer than the tolerance: nearest first (slicer/outline_joins.h,
  // shared with the repair).
  void JoinGaps(const std::vector<ChainEnd>& ends) {
    if (!(gapTolerance_ > 0)) return;
    std::vector<Float2> free;
    std::vector<std::uint32_t> idOf;
    for (const ChainEnd& e : ends) {
      if (partner_[e.id] != kNone) continue;
      free.push_back({e.x, e.y});
      idOf.push_back(e.id);
    }
    // JoinOpenEnds reads ends in pairs of one chain; undirected, any two may join.
    if (free.size() % 2 == 1) {
      free.push_back({NAN, NAN});
      idOf.push_back(kNone);
    }
    std::vector<EndJoin> joins;
    JoinOpenEnds(free, JoinRules{gapTolerance_, false, false}, joins);
    for (const EndJoin& j : joins) {
      partner_[idOf[j.from]] = idOf[j.to];
      partner_[idOf[j.to]] = idOf[j.from];
      ++in_.gapJoins;
      in_.widestGapJoin = std::max(in_.widestGapJoin, j.distance);
    }
  }

  void Rebuild() {
    OutlineChains out;
    out.droppedSegments = in_.droppedSegments;
    out.levelJoins = in_.levelJoins;
    out.directed = in_.directed;
    out.gapJoins = in_.gapJoins;
    out.widestGapJoin = in_.widestGapJoin;
    for (const OutlineChain& chain : in_.chains)
      if (chain.closed) Append(out, chain);
    visited_.assign(open_.size(), false);
    // Chains with a free end first, walked from it; what remains are cycles.
    for (std::uint32_t end = 0; end < partner_.size(); ++end)
      if (partner_[end] == kNone && !visited_[end / 2]) Walk(out, end);
    for (std::uint32_t k = 0; k < open_.size(); ++k)
      if (!visited_[k]) Walk(out, 2 * k);
    in_.points.swap(out.points);
    in_.chains.swap(out.chains);
  }

  void Walk(OutlineChains& out, std::uint32_t start) {
    OutlineChain merged;
    merged.firstPoint = static_cast<std::uint32_t>(out.points.size());
    std::uint32_t entered = start;
    for (;;) {
      visited_[entered / 2] = true;
      const OutlineChain& chain = in_.chains[open_[entered / 2]];
      for (std::uint32_t i = 0; i < chain.pointCount; ++i) {
        const std::uint32_t at = entered % 2 == 0 ? i : chain.pointCount - 1 - i;
        out.points.push_back(in_.points[chain.firstPoint + at]);
      }
      const std::uint32_t next = partner_[entered ^ 1u];
      if (next == start) {
        merged.closed = true;
        break;
      }
      if (next == kNone || visited_[next / 2]) break;
      entered = next;
    }
    merged.pointCount = static_cast<std::uint32_t>(out.points.size()) - merged.firstPoint;
    out.chains.push_back(merged);
  }

  void Append(OutlineChains& out, const OutlineChain& chain) {
    OutlineChain copy = chain;
    copy.firstPoint = static_cast<std::uint32_t>(out.points.size());
    out.points.insert(out.points.end(), in_.points.begin() + chain.firstPoint,
                      in_.points.begin() + chain.firstPoint + chain.pointCount);
    out.chains.push_back(copy);
  }

  OutlineChains& in_;
  double gapTolerance_;
  std::vector<std::uint32_t> open_;     // chain index of each open chain
  std::vector<std::uint32_t> partner_;  // per open-chain end, the end it is joined to
  std::vector<bool> visited_;
};

}  // namespace

void ChainOutline(const std::vector<Segment>& Segments, OutlineChains& chains, double gapTolerance,
                  bool directed) {
  // The graph's storage is kept per thread, so a run of slices allocates once.
  thread_local EndGraph graph;
  chains.points.clear();
  chains.chains.clear();
  graph.Build(Segments, chains.droppedSegments);
  chains.levelJoins = 0;
  chains.gapJoins = 0;
  chains.widestGapJoin = 0;
  chains.directed = directed;
  Chainer(graph, chains, directed).Run();
  LevelJoiner(chains, gapTolerance).Run();
}
