/*
 * Finds where an oriented slice outline fails to close by counting, per distinct point, how many
 * segments leave it minus how many reach it. It then passes those open ends to JoinOpenEnds as
 * start/stop pairs. Each join it returns becomes a bridge segment tagged kBridgeFacet, and is
 * counted either as a gap within the tolerance or as a far join, with the widest of each kept.
 * PointBalance must run Count before its points are read.
 */
#include "slicer/section_repair.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "slicer/outline_joins.h"

namespace {

constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

// Adding 0.0f turns -0 into +0, so both zeros give the same key; every other value is keyed by its
// exact bits.
std::uint64_t PointKey(float x, float y) {
  return std::uint64_t{std::bit_cast<std::uint32_t>(x + 0.0f)} << 32 | std::bit_cast<std::uint32_t>(y + 0.0f);
}

bool IsFinite(const Segment& s) {
  return std::isfinite(s.x1) && std::isfinite(s.y1) && std::isfinite(s.x2) && std::isfinite(s.y2);
}

// Per distinct point: how many more segments leave it than reach it.
class PointBalance {
 public:
  void Count(const std::vector<Segment>& segments, const std::vector<Segment>& level) {
    // Capacity stays a power of two, so the mask in Place works, and has at least four slots per
    // segment: with two endpoints each, the table is at most half full and a probe always finds an
    // empty slot.
    std::size_t capacity = 64;
    while (capacity < 4 * (segments.size() + level.size())) capacity *= 2;
    slotPoint_.assign(capacity, kEmpty);
    slotKey_.resize(capacity);
    points_.clear();
    balance_.clear();
    for (const std::vector<Segment>* list : {&segments, &level})
      for (const Segment& s : *list) {
        // A skipped segment drops both its ends, so the balances still sum to zero and starts
        // match stops.
        if (!IsFinite(s)) continue;
        ++balance_[Place(s.x1, s.y1)];
        --balance_[Place(s.x2, s.y2)];
      }
  }

  std::size_t Size() const { return points_.size(); }
  Float2 Point(std::size_t i) const { return points_[i]; }
  std::int32_t Balance(std::size_t i) const { return balance_[i]; }

 private:
  std::uint32_t Place(float x, float y) {
    const std::uint64_t key = PointKey(x, y);
    const std::size_t mask = slotPoint_.size() - 1;
    // Multiplicative hash; linear probing then walks on until it finds the key or an empty slot.
    std::size_t slot = (key * 0x9E3779B97F4A7C15ull) >> 20 & mask;
    while (slotPoint_[slot] != kEmpty && slotKey_[slot] != key) slot = (slot + 1) & mask;
    if (slotPoint_[slot] == kEmpty) {
      slotPoint_[slot] = static_cast<std::uint32_t>(points_.size());
      slotKey_[slot] = key;
      points_.push_back({x, y});
      balance_.push_back(0);
    }
    return slotPoint_[slot];
  }

  std::vector<std::uint32_t> slotPoint_;
  std::vector<std::uint64_t> slotKey_;
  std::vector<Float2> points_;
  std::vector<std::int32_t> balance_;
};

struct OpenEnd {
  Float2 p;
  bool stops;  // the outline stops here (more segments reach it than leave)
};

void AddBridge(std::vector<Segment>& segments, std::vector<std::uint32_t>& facets, Float2 from, Float2 to) {
  segments.push_back({from.x, from.y, to.x, to.y});
  facets.push_back(kBridgeFacet);
}

}  // namespace

SectionClosing CloseSectionOutline(std::vector<Segment>& segments, std::vector<std::uint32_t>& facets,
                                   const std::vector<Segment>& level, double tolerance) {
  SectionClosing result;
  // thread_local keeps the table's buffers between calls on one thread; Count resets their
  // contents each time.
  thread_local PointBalance balance;
  balance.Count(segments, level);
  std::vector<OpenEnd> open;
  for (std::size_t i = 0; i < balance.Size(); ++i) {
    const std::int32_t b = balance.Balance(i);
    // A point with balance -2 (reached twice, left never) gives two stop ends; a zero balance
    // gives none.
    for (std::int32_t k = 0; k < std::abs(b); ++k) open.push_back({balance.Point(i), b < 0});
  }
  if (open.empty()) return result;

  std::vector<OpenEnd>& left = open;
  // The rest as pairs for the joining: first points where the outline starts,
  // last points where it stops. Both are equally many: every segment leaves
  // one point and reaches one.
  std::vector<Float2> starts, stops;
  for (const OpenEnd& e : left) (e.stops ? stops : starts).push_back(e.p);
  const std::size_t pairs = std::min(starts.size(), stops.size());
  if (pairs == 0) return result;
  // Even entries hold starts and odd entries hold stops, the layout JoinOpenEnds receives.
  std::vector<Float2> ends(2 * pairs);
  for (std::size_t k = 0; k < pairs; ++k) {
    ends[2 * k] = starts[k];
    ends[2 * k + 1] = stops[k];
  }
  std::vector<EndJoin> joins;
  JoinOpenEnds(ends, JoinRules{tolerance, true, true}, joins);
  for (const EndJoin& j : joins) {
    AddBridge(segments, facets, ends[j.from], ends[j.to]);
    // Each join is counted once, in the tolerance group or the far group, and each group keeps its
    // largest distance.
    if (j.withinTolerance) {
      ++result.gapsClosed;
      result.widestGap = std::max(result.widestGap, j.distance);
    } else {
      ++result.farJoins;
      result.widestFarJoin = std::max(result.widestFarJoin, j.distance);
    }
  }
  return result;
}
