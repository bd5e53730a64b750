// The plane cut on tiny models: the on-plane rules of both directions, the
// same-y drops, the float rounding of the crossing and the consistency warning.
#include "slicer/plane_intersection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "model/tests/recording_sink.h"
#include "model/tests/stl_builder.h"

namespace {

constexpr auto kTop = SliceDirection::FromTop;
constexpr auto kBottom = SliceDirection::FromBottom;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Both the full pass and the indexed one, which must agree on everything.
struct CutResult {
  std::vector<Segment> segments;
  std::vector<std::string> messages;
};

CutResult Cut(const std::vector<TestFacet>& facets, double z, SliceDirection direction,
              char separator = '.') {
  const StlImage image = BuildStlImage(facets);
  CutResult plain;
  RecordingSink plainSink(separator);
  IntersectSlicePlane(image, z, direction, plain.segments, plainSink);
  plain.messages = plainSink.messages;

  const FacetHeightIndex index = FacetHeightIndex::Build(image);
  CutResult indexed;
  RecordingSink indexedSink(separator);
  IntersectSlicePlane(image, index, z, direction, indexed.segments, indexedSink);
  indexed.messages = indexedSink.messages;

  EXPECT_EQ(plain.segments.size(), indexed.segments.size());
  if (plain.segments.size() == indexed.segments.size() && !plain.segments.empty()) {
    EXPECT_EQ(0, std::memcmp(plain.segments.data(), indexed.segments.data(),
                             plain.segments.size() * sizeof(Segment)))
        << "indexed cut differs from the full pass";
  }
  EXPECT_EQ(plain.messages, indexedSink.messages);
  return plain;
}

void ExpectSegments(const std::vector<Segment>& expected, const std::vector<Segment>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "segment " << i);
    EXPECT_EQ(expected[i].x1, actual[i].x1);
    EXPECT_EQ(expected[i].y1, actual[i].y1);
    EXPECT_EQ(expected[i].x2, actual[i].x2);
    EXPECT_EQ(expected[i].y2, actual[i].y2);
  }
}

// One facet cut at z = 1 in both directions.
struct FacetCase {
  const char* name;
  TestFacet facet;
  std::optional<Segment> fromTop;
  std::optional<Segment> fromBottom;
};

// Crossings are at the edges' midpoints (each edge spans z 0 to 2), so every
// expected point is exact: t = 0.5.
// clang-format off
const FacetCase kFacetCases[] = {
    {"all above", {{{0, 0, 2}, {1, 0, 3}, {0, 1, 2}}}, std::nullopt, std::nullopt},
    {"all below", {{{0, 0, 0}, {1, 0, -1}, {0, 1, 0.5f}}}, std::nullopt, std::nullopt},
    // Vertex 1 below: edges (1,2) and (1,3) cross, in that order.
    {"two crossings, vertex 1 alone", {{{0, 0, 0}, {2, 0, 2}, {0, 2, 2}}}, Segment{1, 0, 0, 1}, Segment{1, 0, 0, 1}},
    // Vertex 2 below: edges (1,2) and (3,2), the lower end (vertex 2) as origin.
    {"two crossings, vertex 2 alone", {{{0, 0, 2}, {2, 0, 0}, {0, 2, 2}}}, Segment{1, 0, 1, 1}, Segment{1, 0, 1, 1}},
    // Vertex 3 below: edges (1,3) and (3,2) cross at (0,1) and (1,1): the
    // same y, kept all the same for two crossings.
    {"two crossings with the same y", {{{0, 0, 2}, {2, 0, 2}, {0, 2, 0}}}, Segment{0, 1, 1, 1}, Segment{0, 1, 1, 1}},
    {"one vertex, others above", {{{0, 0, 1}, {1, 0, 2}, {0, 1, 3}}}, std::nullopt, std::nullopt},
    {"one vertex, others below", {{{0, 0, 0}, {1, 0, 1}, {0, 1, -3}}}, std::nullopt, std::nullopt},
    // The vertex first, then the crossing of the opposite edge (3,2) at its midpoint.
    {"vertex 1 and a crossing", {{{0, 0, 1}, {2, 0, 0}, {0, 2, 2}}}, Segment{0, 0, 1, 1}, Segment{0, 0, 1, 1}},
    {"vertex 2 and a crossing", {{{2, 0, 0}, {0, 0, 1}, {0, 2, 2}}}, Segment{0, 0, 1, 1}, Segment{0, 0, 1, 1}},
    {"vertex 3 and a crossing", {{{2, 0, 2}, {0, 2, 0}, {5, 3, 1}}}, Segment{5, 3, 1, 1}, Segment{5, 3, 1, 1}},
    // Opposite edge (1,2) crosses at (1,1), the vertex sits at y = 1 too.
    {"vertex and crossing with the same y", {{{0, 0, 0}, {2, 2, 2}, {5, 1, 1}}}, std::nullopt, std::nullopt},
    {"vertices 1 2 in plane, 3 below", {{{0, 0, 1}, {1, 1, 1}, {0, 1, 0}}}, Segment{0, 0, 1, 1}, std::nullopt},
    {"vertices 1 3 in plane, 2 below", {{{0, 0, 1}, {0, 1, 0}, {1, 1, 1}}}, Segment{0, 0, 1, 1}, std::nullopt},
    // The lower-numbered vertex (2) first.
    {"vertices 2 3 in plane, 1 below", {{{0, 1, 0}, {1, 1, 1}, {0, 0, 1}}}, Segment{1, 1, 0, 0}, std::nullopt},
    {"vertices 1 2 in plane, 3 above", {{{0, 0, 1}, {1, 1, 1}, {0, 1, 2}}}, std::nullopt, Segment{0, 0, 1, 1}},
    {"vertices 1 3 in plane, 2 above", {{{0, 0, 1}, {0, 1, 2}, {1, 1, 1}}}, std::nullopt, Segment{0, 0, 1, 1}},
    {"vertices 2 3 in plane, 1 above", {{{0, 1, 2}, {1, 1, 1}, {0, 0, 1}}}, std::nullopt, Segment{1, 1, 0, 0}},
    {"in-plane edge with the same y, third below", {{{0, 1, 1}, {3, 1, 1}, {0, 0, 0}}}, std::nullopt, std::nullopt},
    {"in-plane edge with the same y, third above", {{{0, 1, 1}, {3, 1, 1}, {0, 0, 2}}}, std::nullopt, std::nullopt},
    {"facet in the plane", {{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}}, std::nullopt, std::nullopt},
};
// clang-format on

TEST(IntersectSlicePlaneTest, EachRowOfTheDecisionTableInBothDirections) {
  for (const FacetCase& c : kFacetCases) {
    SCOPED_TRACE(c.name);
    for (const SliceDirection direction : {kTop, kBottom}) {
      SCOPED_TRACE(direction == kTop ? "from the top" : "from the bottom");
      const std::optional<Segment>& expected = direction == kTop ? c.fromTop : c.fromBottom;
      const CutResult result = Cut({c.facet}, 1.0, direction);
      ExpectSegments(expected ? std::vector<Segment>{*expected} : std::vector<Segment>{}, result.segments);
      EXPECT_TRUE(result.messages.empty());
    }
  }
}

TEST(IntersectSlicePlaneTest, VertexOneFloatStepAboveThePlaneCountsAsAbove) {
  const float justAbove = std::nextafter(1.0f, 2.0f);  // 1 + 2^-23
  const TestFacet facet{{{0, 0, justAbove}, {2, 0, 0}, {0, 2, 2}}};
  // At z = 1 vertex 1 is above: two crossings. On edge (1,2), a = vertex 2:
  // dz = 1 + 2^-23, t = 1/(1 + 2^-23) = 1 - 2^-23 + 2^-46 rounds to the float
  // 1 - 2^-23, so x = -2 t + 2 = 2^-22 exactly (unrounded t would give
  // 2^-22 - 2^-45). Edge (3,2) crosses at its midpoint (1, 1).
  ExpectSegments({{0x1p-22f, 0, 1, 1}}, Cut({facet}, 1.0, kTop).segments);
  // At the vertex's own height it is on the plane: the vertex, then edge
  // (3,2) at t = (1 + 2^-23)/2 = 0.5 + 2^-24 (a float): x = 2 - 2t and y = 2t.
  ExpectSegments({{0, 0, 1 - 0x1p-23f, 1 + 0x1p-23f}}, Cut({facet}, justAbove, kTop).segments);
}

TEST(IntersectSlicePlaneTest, HeightDifferenceIsRoundedToFloatBeforeTheRatio) {
  // Edge from a = (0, 0, -2^-26) up to b = (2^24, 0, 1): b.z - a.z = 1 + 2^-26
  // rounds to dz = 1. The plane sits at 1 - 3*2^-25 + 2^-27 - 2^-26, so
  // t = z - a.z = 1 - 1.5*2^-24 + 2^-27, just above the midpoint between the
  // floats 1 - 2^-24 and 1 - 2^-23: t = 1 - 2^-24 and x = 2^24 t = 2^24 - 1.
  // Dividing by the unrounded 1 + 2^-26 would fall below that midpoint and
  // give x = 2^24 - 2. Vertex 3 = (0, 2^24, 1) gives y = 2^24 - 1 likewise.
  const TestFacet facet{{{0, 0, -0x1p-26f}, {0x1p24f, 0, 1}, {0, 0x1p24f, 1}}};
  const double z = 1.0 - 3 * 0x1p-25 + 0x1p-27 - 0x1p-26;
  ExpectSegments({{16777215.0f, 0, 0, 16777215.0f}}, Cut({facet}, z, kTop).segments);
}

// Box from (0,0,0) to (2,3,4). Its walls at x = 0 and x = 2 give the segments
// that matter for a scan-row fill; the walls at y = 0 and y = 3 lie along
// scan rows and are dropped where they lie in the plane.
TEST(IntersectSlicePlaneTest, FlatTopAndBottomGiveTheOutlineOfTheFaceInTheirDirectionOnly) {
  const std::vector<TestFacet> box = BoxFacets({0, 0, 0}, {2, 3, 4});
  struct Row {
    double z;
    SliceDirection direction;
    std::vector<Segment> expected;
  };
  const Row rows[] = {
      // Facet 7 (wall x = 2) has its in-plane edge corner 6 -> 5, facet 11
      // (wall x = 0) corner 4 -> 7; the top face's facets add nothing.
      {4, kTop, {{2, 3, 2, 0}, {0, 0, 0, 3}}},
      {4, kBottom, {}},
      // Facet 6 (wall x = 2): corner 1 -> 2; facet 10 (wall x = 0): 3 -> 0.
      {0, kBottom, {{2, 0, 2, 3}, {0, 3, 0, 0}}},
      {0, kTop, {}},
      {4.5, kTop, {}},
      {-0.5, kBottom, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "z " << row.z
                                    << (row.direction == kTop ? " from the top" : " from the bottom"));
    const CutResult result = Cut(box, row.z, row.direction);
    ExpectSegments(row.expected, result.segments);
    EXPECT_TRUE(result.messages.empty());
  }
}

TEST(IntersectSlicePlaneTest, MidHeightCutsEverySideFacetInFacetOrder) {
  // Each wall triangle spans z 0..4 with one edge crossing at z = 2 twice
  // (midpoints), including the walls along scan rows: two crossings keep
  // their segment even with the same y.
  const CutResult result = Cut(BoxFacets({0, 0, 0}, {2, 3, 4}), 2.0, kTop);
  ExpectSegments({{1, 0, 2, 0},      // facet 4: corners 0,1,5: edges (0,5) and (5,1)
                  {1, 0, 0, 0},      // facet 5: corners 0,5,4: edges (0,5) and (0,4)
                  {2, 1.5f, 2, 3},   // facet 6: corners 1,2,6
                  {2, 1.5f, 2, 0},   // facet 7: corners 1,6,5
                  {1, 3, 0, 3},      // facet 8: corners 2,3,7
                  {1, 3, 2, 3},      // facet 9: corners 2,7,6
                  {0, 1.5f, 0, 0},   // facet 10: corners 3,0,4
                  {0, 1.5f, 0, 3}},  // facet 11: corners 3,4,7
                 result.segments);
}

TEST(IntersectSlicePlaneTest, HorizontalStepGivesTheSectionBelowFromTheTopAndAboveFromTheBottom) {
  // A 4x4 block up to z = 1 with a 2x2 block standing on it up to z = 2.
  std::vector<TestFacet> model = BoxFacets({0, 0, 0}, {4, 4, 1});
  const std::vector<TestFacet> upper = BoxFacets({0, 0, 1}, {2, 2, 2});
  model.insert(model.end(), upper.begin(), upper.end());
  // From the top the lower block's walls (facets 7 and 11) close the plane.
  ExpectSegments({{4, 4, 4, 0}, {0, 0, 0, 4}}, Cut(model, 1.0, kTop).segments);
  // From the bottom the upper block's walls (facets 18 and 22) do.
  ExpectSegments({{2, 0, 2, 2}, {0, 2, 0, 0}}, Cut(model, 1.0, kBottom).segments);
}

TEST(IntersectSlicePlaneTest, EmptyModelGivesNoSegments) {
  std::vector<Segment> segments{{1, 2, 3, 4}};
  RecordingSink sink;
  IntersectSlicePlane(StlImage{}, 0.0, kTop, segments, sink);
  EXPECT_TRUE(segments.empty());
  IntersectSlicePlane(BuildStlImage({}), 0.0, kTop, segments, sink);
  EXPECT_TRUE(segments.empty());
}

TEST(IntersectSlicePlaneTest, ConsistencyWarningNamesFacetHeightAndCounts) {
  // Vertex 1 above, vertex 2 below, vertex 3 with a NaN height: no vertex
  // compares equal to the plane and only edge (1,2) crosses, so cnt = 1 with
  // cntpos = 0. The facet before and the one after still add their segments.
  const TestFacet good{{{0, 0, 0}, {2, 0, 2}, {0, 2, 2}}};
  const TestFacet odd{{{0, 0, 2}, {2, 0, 0}, {0, 2, kNaN}}};
  const CutResult result = Cut({good, good, odd, good}, 1.5, kTop, ',');
  // Crossing at t = 0.75 of edges (1,2) and (1,3) of `good`.
  ExpectSegments({{1.5f, 0, 0, 1.5f}, {1.5f, 0, 0, 1.5f}, {1.5f, 0, 0, 1.5f}}, result.segments);
  ASSERT_EQ(1u, result.messages.size());
  EXPECT_EQ("Warning - triangle: 3 height: 1,5 cnt: 1 cntpos: 0", result.messages[0]);
}

TEST(IntersectSlicePlaneTest, NonFiniteHeightsNeverYieldMoreThanOneSegmentPerFacet) {
  // Every mix of heights below, on, above the plane, infinite and NaN, at a
  // finite plane and at the infinite ones.
  const float heights[] = {0, 1, 2, kInf, -kInf, kNaN};
  const double planes[] = {1.0, std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  std::vector<TestFacet> facets;
  for (float a : heights)
    for (float b : heights)
      for (float c : heights) facets.push_back({{{0, 0, a}, {3, 1, b}, {1, 3, c}}});
  for (const double z : planes) {
    for (const SliceDirection direction : {kTop, kBottom}) {
      const CutResult all = Cut(facets, z, direction);
      EXPECT_LE(all.segments.size(), facets.size());
      // Cut one facet at a time: each adds at most one segment, and only a
      // facet with a NaN height can trip the consistency check.
      for (const TestFacet& f : facets) {
        const CutResult one = Cut({f}, z, direction);
        EXPECT_LE(one.segments.size(), 1u);
        const bool hasNaN = std::isnan(f.v[0].z) || std::isnan(f.v[1].z) || std::isnan(f.v[2].z);
        if (!hasNaN) {
          EXPECT_TRUE(one.messages.empty()) << one.messages[0];
        }
      }
    }
  }
}

TEST(IntersectSlicePlaneTest, PreviousSegmentsAreDiscarded) {
  std::vector<Segment> segments{{9, 9, 9, 9}, {8, 8, 8, 8}};
  RecordingSink sink;
  IntersectSlicePlane(BuildStlImage({{{{0, 0, 0}, {2, 0, 2}, {0, 2, 2}}}}), 1.0, kTop, segments, sink);
  ExpectSegments({{1, 0, 0, 1}}, segments);
}

}  // namespace
