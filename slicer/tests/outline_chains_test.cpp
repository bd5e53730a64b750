#include "slicer/outline_chains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// A chain as text, "closed: (0,0) (1,0) ..." or "open: ...", for readable expectations.
std::vector<std::string> Describe(const OutlineChains& chains) {
  std::vector<std::string> out;
  for (const OutlineChain& chain : chains.chains) {
    std::string text = chain.closed ? "closed:" : "open:";
    for (std::uint32_t i = 0; i < chain.pointCount; ++i) {
      const Float2& p = chains.points[chain.firstPoint + i];
      text +=
          " (" + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) + ")";
    }
    out.push_back(text);
  }
  return out;
}

struct ChainCase {
  const char* name;
  std::vector<Segment> segments;
  std::vector<std::string> chains;
  std::uint32_t dropped;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(ChainOutlineTest, Cases) {
  const ChainCase cases[] = {
      {"square, shuffled and with mixed directions",
       {{1, 0, 1, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 1, 1, 1}},
       // From segment 0's first end: (1,0) to (1,1), then (0,1), (0,0), back to (1,0).
       {"closed: (1,0) (1,1) (0,1) (0,0)"},
       0},
      {"open polyline walked from its end",
       {{2, 1, 3, 2}, {0, 0, 1, 0}, {1, 0, 2, 1}},
       // Ends are tried in order: segment 0's first end (2,1) meets two segments, its
       // second end (3,2) only one, so the walk starts there.
       {"open: (3,2) (2,1) (1,0) (0,0)"},
       0},
      {"two separate triangles",
       {{0, 0, 4, 0}, {10, 0, 14, 0}, {4, 0, 0, 3}, {14, 0, 10, 3}, {0, 3, 0, 0}, {10, 3, 10, 0}},
       {"closed: (0,0) (4,0) (0,3)", "closed: (10,0) (14,0) (10,3)"},
       0},
      {"non-finite segments dropped, zero-length ignored",
       {{0, 0, 2, 0},
        {kNaN, 0, 1, 1},
        {2, 0, 0, 2},
        {5, 5, 5, 5},
        {0, 2, 0, 0},
        {0, 0, kInf, 0},
        {-kInf, 1, 1, 1}},
       {"closed: (0,0) (2,0) (0,2)"},
       3},
      {"minus zero meets plus zero",
       {{-0.0f, 0, 2, 0}, {2, 0, 0, 2}, {0, 2, 0.0f, -0.0f}},
       {"closed: (0,0) (2,0) (0,2)"},
       0},
      // Gaps below 0.01 mm are joined (the chain's last point back to its
      // first), wider ones stay open.
      {"a gap of one float step is joined",
       {{0, 0, 2, 0}, {2, 0, 0, 2}, {0, 2, 0, std::nextafter(0.0f, 1.0f)}},
       {"closed: (0,0) (2,0) (0,2) (0,0)"},
       0},
      {"a gap of 0.009 mm is joined",
       {{0, 0, 2, 0}, {2, 0, 0, 2}, {0, 2, 0.009f, 0}},
       {"closed: (0,0) (2,0) (0,2) (0,0)"},  // points as whole numbers
       0},
      {"a gap of 0.011 mm stays open",
       {{0, 0, 2, 0}, {2, 0, 0, 2}, {0, 2, 0, 0.011f}},
       {"open: (0,0) (2,0) (0,2) (0,0)"},
       0},
      // Two halves whose ends meet across gaps of about 0.0014 mm (not along
      // one line of constant y): joined into one loop.
      {"two halves with gaps of 0.0014 mm",
       {{0, 0, 2, 0},
        {2, 0, 2, 1},
        {2.001f, 1.001f, 2, 2},
        {2, 2, 0, 2},
        {0, 2, 0.001f, 1.002f},
        {0, 1, 0, 0}},
       {"closed: (2,1) (2,0) (0,0) (0,1) (0,1) (0,2) (2,2) (2,1)"},
       0},
      // The cut leaves out a square's two sides of constant y: the two chains
      // left are joined along y = 0 and y = 1 into the square.
      {"level gaps joined", {{1, 0, 1, 1}, {0, 1, 0, 0}}, {"closed: (1,0) (1,1) (0,1) (0,0)"}, 0},
      // Ends at x = 0, 3, 5, 8 on one line: joined 0 with 3 and 5 with 8.
      {"several gaps on one line",
       {{3, 0, 3, 2}, {3, 2, 5, 2}, {5, 2, 5, 0}, {8, 0, 8, 4}, {8, 4, 0, 4}, {0, 4, 0, 0}},
       {"closed: (3,0) (3,2) (5,2) (5,0) (8,0) (8,4) (0,4) (0,0)"},
       0},
      {"empty", {}, {}, 0},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    OutlineChains chains;
    ChainOutline(c.segments, chains);
    EXPECT_EQ(Describe(chains), c.chains);
    EXPECT_EQ(chains.droppedSegments, c.dropped);
  }
}

// Two loops that touch at one point (a figure eight): every segment is used
// once and everything closes, however the walk splits it.
TEST(ChainOutlineTest, FigureEightCloses) {
  const std::vector<Segment> segments = {{0, 0, 1, 1}, {1, 1, 2, 0}, {2, 0, 0, 0},
                                         {1, 1, 0, 2}, {0, 2, 2, 2}, {2, 2, 1, 1}};
  OutlineChains chains;
  ChainOutline(segments, chains);
  std::uint32_t steps = 0;
  for (const OutlineChain& chain : chains.chains) {
    EXPECT_TRUE(chain.closed);
    steps += chain.pointCount;  // a closed loop of n points has n segments
  }
  EXPECT_EQ(steps, 6u);
}

}  // namespace
