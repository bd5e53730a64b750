#include "slicer/slice_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/tests/recording_sink.h"
#include "model/texts.h"
#include "slicer/tests/bitmap_text.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A closed outline through the points, one segment from each point to the next.
std::vector<Segment> Outline(const std::vector<Float2>& points) {
  std::vector<Segment> segments;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Float2& a = points[i];
    const Float2& b = points[(i + 1) % points.size()];
    segments.push_back({a.x, a.y, b.x, b.y});
  }
  return segments;
}

struct FillResult {
  std::vector<std::string> rows;
  FillState state;
  std::vector<std::string> messages;
};

FillResult Fill(std::int32_t width, std::int32_t height, const std::vector<Segment>& segments,
                const FillFrame& frame, char separator = '.') {
  RecordingSink sink(separator);
  FillResult result;
  const auto bitmap = FillSliceBitmap(width, height, 0, segments, frame, result.state, sink);
  result.rows = BitmapRows(*bitmap);
  result.messages = sink.messages;
  return result;
}

// At 1 dpi a row or column is 25.4 mm, and five row steps from 0 add up to
// exactly 127 (25.4, 50.8, 76.19999999999999, 101.6, 127.0 in double), which
// puts a scan row exactly on a vertex at y = 127.
constexpr FillFrame kOneDpi{1, 1, 0.0f, 0.0f};

TEST(ComputeSegmentBounds, StrictComparisonsPerCoordinateInArrayOrder) {
  struct Case {
    const char* name;
    std::vector<Segment> segments;
    Float2 min, max;
  } cases[] = {
      {"one segment", {{3, 4, 1, 7}}, {1, 4}, {3, 7}},
      {"second segment widens both ends", {{0, 0, 1, 1}, {-2, 5, 4, -3}}, {-2, -3}, {4, 5}},
      // The first endpoint seeds the bounds; a NaN there is never replaced,
      // since no comparison with it is true.
      {"NaN first", {{kNaN, 1, 5, 2}, {-1, 0, 2, 3}}, {kNaN, 0}, {kNaN, 3}},
      // A NaN later is never strictly smaller or larger.
      {"NaN later", {{1, 1, 2, 2}, {kNaN, kNaN, 0, 3}}, {0, 1}, {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Float2 min{99, 99}, max{-99, -99};
    ComputeSegmentBounds(c.segments, min, max);
    const auto same = [](float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    EXPECT_TRUE(same(min.x, c.min.x)) << min.x;
    EXPECT_TRUE(same(min.y, c.min.y)) << min.y;
    EXPECT_TRUE(same(max.x, c.max.x)) << max.x;
    EXPECT_TRUE(same(max.y, c.max.y)) << max.y;
  }
}

TEST(ComputeSegmentBounds, NoSegmentsLeaveTheBoundsAsTheyWere) {
  Float2 min{1, 2}, max{3, 4};
  ComputeSegmentBounds({}, min, max);
  EXPECT_EQ(min.x, 1);
  EXPECT_EQ(min.y, 2);
  EXPECT_EQ(max.x, 3);
  EXPECT_EQ(max.y, 4);
}

TEST(SortCrossings, SelectionSortWithTheFirstMinimumWinning) {
  // Results with NaN worked through the passes by hand: a NaN in position i
  // is never replaced (nothing is smaller than it), and a NaN later is never
  // taken as the minimum.
  struct Case {
    const char* name;
    std::vector<float> in, out;
  } cases[] = {
      {"empty", {}, {}},
      {"one", {3}, {3}},
      {"plain", {3, 1, 2}, {1, 2, 3}},
      {"duplicates", {2, 1, 2, 1}, {1, 1, 2, 2}},
      {"NaN first stays first", {kNaN, 1, 0}, {kNaN, 0, 1}},
      {"NaN in the middle is swapped aside", {1, kNaN, 0}, {0, kNaN, 1}},
      {"NaN stops nothing after it", {2, 1, kNaN, 0}, {0, 1, kNaN, 2}},
      {"NaN blocks its position", {5, 3, kNaN, 1}, {1, 3, kNaN, 5}},
      {"leading NaN", {kNaN, 5, 3, 1}, {kNaN, 1, 3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> values = c.in;
    SortCrossings(values.data(), static_cast<std::uint32_t>(values.size()));
    ASSERT_EQ(values.size(), c.out.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (std::isnan(c.out[i]))
        EXPECT_TRUE(std::isnan(values[i])) << i;
      else
        EXPECT_EQ(values[i], c.out[i]) << i;
    }
  }
}

TEST(SortCrossings, EqualZerosKeepTheirPlaces) {
  // -0 is not strictly smaller than +0, so neither order is changed.
  for (const bool negativeFirst : {false, true}) {
    float values[2] = {negativeFirst ? -0.0f : 0.0f, negativeFirst ? 0.0f : -0.0f};
    SortCrossings(values, 2);
    EXPECT_EQ(std::signbit(values[0]), negativeFirst);
    EXPECT_EQ(std::signbit(values[1]), !negativeFirst);
  }
}

TEST(SortCrossings, CountLimitsTheSortedPart) {
  float values[4] = {3, 2, 1, 0};
  SortCrossings(values, 2);
  EXPECT_EQ(values[0], 2);
  EXPECT_EQ(values[1], 3);
  EXPECT_EQ(values[2], 1);
  EXPECT_EQ(values[3], 0);
}

TEST(CreateSliceBitmap, PrintColourGoesIntoEntryZero) {
  const auto bitmap = CreateSliceBitmap(16, 2, 0x0000FFu);  // red, as the colour dialog holds it
  EXPECT_EQ(bitmap->colorTable[0], 0x00FF0000u);            // bytes 0, 0, 255, 0: blue, green, red, 0
  EXPECT_EQ(bitmap->colorTable[1], 0x00FFFFFFu);
  EXPECT_EQ(bitmap->width, 16);
  EXPECT_EQ(bitmap->height, 2);
  EXPECT_EQ(PixelIndex(*bitmap, 15, 1), 1);
}

// Two vertical edges from y = 0 to y = 0.05 at 254 dpi (rows 0.1 mm apart):
// one scan row at y = 0 whose crossings are exactly the edges' x.
std::vector<Segment> TwoEdges(float a, float b) { return {{a, 0.0f, a, 0.05f}, {b, 0.05f, b, 0.0f}}; }

TEST(FillSliceBitmap, SpanTruncatesBothEndsAndNeedsMoreThanHalfAColumn) {
  struct Case {
    const char* name;
    FillFrame frame;
    float a, b;
    const char* row0;
  } cases[] = {
      // 254 dpi: a column is 0.1 mm. 0.39f is 3.8999998... columns, 0.72f is
      // 7.2000002...: columns 3 to 6.
      {"3.9 to 7.2", {254, 254, 0, 0}, 0.39f, 0.72f, "...####...."},
      // 3.1 to 3.8 columns: 0.7 wide, but both ends truncate to column 3.
      {"same truncated column", {254, 254, 0, 0}, 0.31f, 0.38f, "..........."},
      {"reversed edges paint the same", {254, 254, 0, 0}, 0.72f, 0.39f, "...####...."},
      // A crossing at the model's smallest x is column 0.
      {"column 0 at ModelMin.x", {254, 254, 0.25f, 0}, 0.25f, 0.46f, "##........."},
      // 600 dpi: the float pair below is exactly half a column apart in
      // double: 0x1.5acb7p-6 - 0x1.735ee4p-31 == (25.4 / 600) / 2. With
      // ModelMin.x = -0.03 the ends sit at columns 0.709 and 1.209, so a
      // rule of "at least half" would paint column 0.
      {"exactly half a column", {600, 254, -0.03f, 0}, 0x1.735ee4p-31f, 0x1.5acb7p-6f, "..........."},
      // The next float up is a hair more than half a column: column 0.
      {"just over half a column", {600, 254, -0.03f, 0}, 0x1.735ee4p-31f, 0x1.5acb72p-6f, "#.........."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FillResult result = Fill(11, 2, TwoEdges(c.a, c.b), c.frame);
    EXPECT_EQ(result.rows[0], c.row0);
    EXPECT_EQ(result.rows[1], "...........");  // y = 0.1 is past the edges' top at 0.05
    EXPECT_TRUE(result.messages.empty());
  }
}

TEST(FillSliceBitmap, RowsStartAtTheOutlinesLowestYAndStopBeforeItsHighest) {
  // Rectangle x 12.7 .. 88.9, y 0 .. 127 at 1 dpi: rows at y = 0, 25.4, 50.8,
  // 76.2, 101.6 are filled; the row that lands exactly on y = 127 is not
  // processed, and ScanY is left there. Columns: 12.7f / 25.4 = 0.4999 -> 0,
  // 88.9f / 25.4 = 3.5000001 -> 3.
  const auto rectangle = Outline({{12.7f, 0}, {88.9f, 0}, {88.9f, 127}, {12.7f, 127}});
  struct Case {
    const char* name;
    float modelMinY;
    std::vector<std::string> rows;
  } cases[] = {
      {"lowest y at ModelMin.y is row 0",
       0.0f,
       {"###..", "###..", "###..", "###..", "###..", ".....", "....."}},
      // (0 - -25.4f) / 25.4 = 0.99999998: truncated, the first row is row 0.
      {"offset below one row truncates to row 0",
       -25.4f,
       {"###..", "###..", "###..", "###..", "###..", ".....", "....."}},
      // (0 - -50.8f) / 25.4 = 1.99999997 -> row 1, then counted on.
      {"two rows down", -50.8f, {".....", "###..", "###..", "###..", "###..", "###..", "....."}},
      // (0 - 50.8f) / 25.4 = -1.99999997 -> -1 (toward zero): rows -1 .. 3,
      // the first clipped.
      {"above the page is clipped", 50.8f, {"###..", "###..", "###..", "###..", ".....", ".....", "....."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FillResult result = Fill(5, 7, rectangle, {1, 1, 0.0f, c.modelMinY});
    EXPECT_EQ(result.rows, c.rows);
    EXPECT_EQ(result.state.SegMin.y, 0.0f);
    EXPECT_EQ(result.state.SegMax.y, 127.0f);
    EXPECT_EQ(result.state.ScanY, 127.0);
    EXPECT_TRUE(result.messages.empty());
  }
}

TEST(FillSliceBitmap, LowerEndCountsAtSharedVertices) {
  // Outlines at 1 dpi from y = 0 to 200, left edge x = 20 (column 0.79),
  // right edge x = 254 (column 10). Each has a vertex at (30, 127), exactly
  // on the sixth scan row. A pair from x = 20 to a point near x = 30 is less
  // than half a column wide and paints nothing, so wherever the outline has
  // a crossing near x = 30 column 0 stays white.
  struct Case {
    const char* name;
    std::vector<Float2> points;
    std::vector<std::string> rows;
  } cases[] = {
      // A notch up from the bottom edge to (30, 127): a local lowest point,
      // counted twice on row 5, which splits the span there. The right edge
      // passes through (254, 127) going down the page in two segments: that
      // point counts once, or the row would be odd.
      {"local lowest point counts twice",
       {{20, 0}, {254, 0}, {254, 127}, {254, 200}, {35, 200}, {30, 127}, {25, 200}, {20, 200}},
       {"##########", "##########", "##########", "##########", "##########", ".#########", ".#########",
        ".#########", "..........", ".........."}},
      // A tooth down from the top edge to (30, 127): a local highest point,
      // not counted on row 5, so that row is whole.
      {"local highest point does not count",
       {{20, 0}, {25, 0}, {30, 127}, {35, 0}, {254, 0}, {254, 200}, {20, 200}},
       {".#########", ".#########", ".#########", ".#########", ".#########", "##########", "##########",
        "##########", "..........", ".........."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FillResult result = Fill(10, 10, Outline(c.points), kOneDpi);
    EXPECT_EQ(result.rows, c.rows);
    EXPECT_TRUE(result.messages.empty());
  }
}

TEST(FillSliceBitmap, HorizontalSegmentsNeverMeetARow) {
  const std::vector<Segment> flat = {{0, 0, 100, 0}, {100, 0, 0, 0}, {0, 30, 100, 30}, {50, 60, 10, 60}};
  const FillResult result = Fill(5, 4, flat, kOneDpi);
  EXPECT_EQ(result.rows, std::vector<std::string>(4, "....."));
  EXPECT_TRUE(result.messages.empty());
}

TEST(FillSliceBitmap, SpansBeyondThePageAreClipped) {
  // x from -50.8 (column -2) to 400 (column 15) on a page 4 columns wide;
  // rows 0 .. 4 on a page 3 rows high.
  const FillResult result = Fill(4, 3, Outline({{-50.8f, 0}, {400, 0}, {400, 127}, {-50.8f, 127}}), kOneDpi);
  EXPECT_EQ(result.rows, std::vector<std::string>(3, "####"));
}

TEST(FillSliceBitmap, OddRowShowsTheWarningAndStaysWhite) {
  // A closed square plus a dangling edge from y = 50.8 to 100: the rows at
  // 50.8 and 76.2 see three crossings. The warning text is the count and then
  // ScanY with no separator between them.
  std::vector<Segment> segments = Outline({{0, 0}, {110, 0}, {110, 127}, {0, 127}});
  segments.push_back({300, 50.8f, 300, 100});
  const std::string odd = Texts().scanlineOdd;
  struct Case {
    char separator;
    std::vector<std::string> messages;
  } cases[] = {
      {'.', {odd + "350.8", odd + "376.2"}},
      {',', {odd + "350,8", odd + "376,2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.separator);
    const FillResult result = Fill(4, 6, segments, kOneDpi, c.separator);
    EXPECT_EQ(result.rows, (std::vector<std::string>{"####", "####", "....", "....", "####", "...."}));
    EXPECT_EQ(result.messages, c.messages);
  }
  EXPECT_EQ(odd, "Warning - Scanline-Fill is odd = ");
}

TEST(FillSliceBitmap, CrossingsWithNaNAreSortedInSegmentOrder) {
  // Four vertical edges, one row at y = 0, crossings at columns 1.5, 3.5,
  // 5.5 and NaN. The selection sort leaves the NaN where the array order
  // puts it (see SortCrossings above), which decides which pair is painted.
  const float c1 = 38.1f, c3 = 88.9f, c5 = 139.7f;
  const auto edge = [](float x) { return Segment{x, 0, x, 10}; };
  struct Case {
    const char* name;
    std::vector<Segment> segments;
    const char* row0;
  } cases[] = {
      // [5.5, 3.5, NaN, 1.5] sorts to [1.5, 3.5, NaN, 5.5]: pair (1.5, 3.5).
      {"NaN third", {edge(c5), edge(c3), edge(kNaN), edge(c1)}, ".##....."},
      // [NaN, 5.5, 3.5, 1.5] sorts to [NaN, 1.5, 3.5, 5.5]: pair (3.5, 5.5).
      {"NaN first", {edge(kNaN), edge(c5), edge(c3), edge(c1)}, "...##..."},
      // [5.5, NaN, 3.5, 1.5] sorts to [1.5, NaN, 3.5, 5.5]: pair (3.5, 5.5).
      {"NaN second", {edge(c5), edge(kNaN), edge(c3), edge(c1)}, "...##..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FillResult result = Fill(8, 1, c.segments, kOneDpi);
    EXPECT_EQ(result.rows[0], c.row0);
  }
}

TEST(FillSliceBitmap, CrossingsWithNaNFollowTheArrayNotTheLowerEnds) {
  // The same four edges as above, but their lower ends rise against the
  // array order: x 5.5 from y = 3, NaN from 2, 3.5 from 1, 1.5 from 0. The
  // first row (y = 0) meets one edge: odd. On the second (y = 25.4) the
  // crossings in array order are [5.5, NaN, 3.5, 1.5], sorted to
  // [1.5, NaN, 3.5, 5.5]: pair (3.5, 5.5). Taken by rising lower end they
  // would be [1.5, 3.5, NaN, 5.5] and paint (1.5, 3.5) instead.
  const std::vector<Segment> segments = {
      {139.7f, 3, 139.7f, 40}, {kNaN, 2, kNaN, 40}, {88.9f, 1, 88.9f, 40}, {38.1f, 0, 38.1f, 40}};
  const FillResult result = Fill(8, 2, segments, kOneDpi);
  EXPECT_EQ(result.rows, (std::vector<std::string>{"........", "...##..."}));
  EXPECT_EQ(result.messages, std::vector<std::string>{Texts().scanlineOdd + std::string("10")});
}

TEST(FillSliceBitmap, HeightTooLargeForTheRowStepEndsAfterOneRow) {
  // At y = 1e17 one row pitch (0.04 mm) does not change a double: stepping
  // would repeat the same row for ever. One row is processed (its odd count
  // shown once) and the fill ends. 1e17f is 99999998430674944, shown with 15
  // significant digits.
  const std::vector<Segment> segments = {{0, 1e17f, 0, 2e17f}, {0, 3e17f, 5, 3e17f}};
  const FillResult result = Fill(4, 4, segments, {600, 600, 0, 0});
  EXPECT_EQ(result.messages,
            std::vector<std::string>{Texts().scanlineOdd + std::string("19.99999984306749E16")});
  EXPECT_EQ(result.state.ScanY, static_cast<double>(1e17f));
  EXPECT_EQ(result.rows, std::vector<std::string>(4, "...."));
}

TEST(FillSliceBitmap, InfiniteLowestYEndsAfterOneRow) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Segment> segments = {{0, -inf, 0, 5}, {10, -inf, 10, 5}};
  const FillResult result = Fill(4, 4, segments, {600, 600, 0, 0});
  EXPECT_TRUE(result.messages.empty());  // two crossings (both NaN): even
  EXPECT_EQ(result.state.ScanY, -static_cast<double>(inf));
  EXPECT_EQ(result.rows, std::vector<std::string>(4, "...."));
}

TEST(FillSliceBitmap, OutlineReachingFarBeyondThePageCostsItsPageRows) {
  // Two edges 2 mm apart from y = -10^12 mm to 10^28 mm, as a NaN can hide
  // from the page-fit test: at 254 dpi some 10^29 rows on paper, of which
  // about 10^16 are stepped before a row pitch of 0.1 no longer moves a
  // double (at 2^50, where the ulp is 0.25). Every row has two crossings;
  // the 30 on the page paint columns 0 to 19 (2 / 0.1 = 20), the rest are
  // passed in runs.
  const std::vector<Segment> segments = {{0, -1e12f, 0, 1e28f}, {2, 1e28f, 2, -1e12f}};
  const FillResult result = Fill(24, 30, segments, {254, 254, 0, 0});
  EXPECT_EQ(result.rows, std::vector<std::string>(30, "####################...."));
  EXPECT_TRUE(result.messages.empty());
  EXPECT_EQ(result.state.ScanY, 0x1p50);
  // The page's rows, the rows where a run starts or ends, and a few passes
  // for each binade the height crosses (about 90 here).
  EXPECT_LT(result.state.rowWork, 1000u);
}

TEST(FillSliceBitmap, HugeCoordinatesClipWithoutPainting) {
  // Row and column positions far beyond 32 bits: nothing lands on the page.
  const std::vector<Segment> segments = {{-3e38f, 0, -3e38f, 1}, {3e38f, 1, 3e38f, 0}};
  struct Case {
    const char* name;
    FillFrame frame;
    std::vector<std::string> rows;
  } cases[] = {
      {"row far above", {600, 600, 0, 3e38f}, std::vector<std::string>(2, "....")},
      {"row far below", {600, 600, 0, -3e38f}, std::vector<std::string>(2, "....")},
      {"columns beyond both sides", {600, 600, 0, 0}, {"####", "####"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Fill(4, 2, segments, c.frame).rows, c.rows);
  }
}

}  // namespace
