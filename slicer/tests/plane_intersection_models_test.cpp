// The plane cut on real models: the indexed cut agrees with the full pass to
// the bit, and cuts of closed meshes are closed outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>

#include "model/model_bounds.h"
#include "model/tests/model_files.h"
#include "model/tests/recording_sink.h"
#include "slicer/plane_intersection.h"

namespace {

constexpr auto kTop = SliceDirection::FromTop;
constexpr auto kBottom = SliceDirection::FromBottom;

// The file's bytes as they are: the cut does not care that the reader
// refuses plate-with-holes.stl for its "solid " header.
StlImage LoadModel(const std::string& name) {
  std::ifstream in(ModelPath(name), std::ios::binary | std::ios::ate);
  const std::uint64_t size = static_cast<std::uint64_t>(in.tellg());
  StlImage image;
  if (!in || size < stl::kFirstFacetOffset) return image;
  image.bytes = std::make_unique<std::byte[]>(size);
  image.size = size;
  in.seekg(0);
  in.read(reinterpret_cast<char*>(image.bytes.get()), static_cast<std::streamsize>(size));
  EXPECT_TRUE(in) << name;
  EXPECT_EQ(stl::kFirstFacetOffset + stl::kFacetBytes * std::uint64_t{TriangleCount(image)}, image.size)
      << name;
  return image;
}

std::vector<float> DistinctVertexHeights(const StlImage& image) {
  std::vector<float> heights;
  for (std::uint32_t i = 0; i < TriangleCount(image); ++i)
    for (int k = 0; k < 3; ++k) heights.push_back(LoadVertex(image.bytes.get(), i, k).z);
  std::sort(heights.begin(), heights.end());
  heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
  return heights;
}

// Slice planes as a run places them: from a bound, one float increment at a
// time in extended precision, so slice 1 lies exactly on the bound.
std::vector<double> RunHeights(float from, float to, float increment, SliceDirection direction) {
  std::vector<double> heights;
  double h = from;
  while (direction == kTop ? h > to : h < to) {
    heights.push_back(h);
    const long double next =
        direction == kTop ? static_cast<long double>(h) - increment : static_cast<long double>(h) + increment;
    h = static_cast<double>(next);
  }
  return heights;
}

// Planes through vertices, a float step either side of some of them, evenly
// spread ones from below to above the model, and those of a run.
std::vector<double> TestHeights(const StlImage& image, std::size_t budget) {
  Float3 lo, hi;
  ComputeModelBounds(image, lo, hi);
  const std::vector<float> vertexZ = DistinctVertexHeights(image);
  std::vector<double> heights;
  const std::size_t step = std::max<std::size_t>(1, vertexZ.size() / (budget / 2));
  for (std::size_t i = 0; i < vertexZ.size(); i += step) {
    heights.push_back(vertexZ[i]);
    if (i % (4 * step) == 0) {
      heights.push_back(std::nextafter(vertexZ[i], INFINITY));
      heights.push_back(std::nextafter(vertexZ[i], -INFINITY));
    }
  }
  const double span = static_cast<double>(hi.z) - lo.z;
  const int spread = static_cast<int>(budget / 4);
  for (int i = 0; i <= spread; ++i) heights.push_back(lo.z - 1 + (span + 2) * i / spread);
  const float increment = static_cast<float>(span / static_cast<double>(budget / 8 + 1));
  for (double z : RunHeights(hi.z, lo.z, increment, kTop)) heights.push_back(z);
  for (double z : RunHeights(lo.z, hi.z, increment, kBottom)) heights.push_back(z);
  return heights;
}

class RealModelTest : public testing::TestWithParam<const char*> {};

TEST_P(RealModelTest, IndexedCutEqualsFullPassAtEveryHeightInBothDirections) {
  REQUIRE_MODEL_FILE(GetParam());
  const StlImage image = LoadModel(GetParam());
  ASSERT_FALSE(image.empty());
  const FacetHeightIndex index = FacetHeightIndex::Build(image);
  ASSERT_TRUE(index.Covers(TriangleCount(image)));
  // Keep the full passes to some ten million facet visits (a few seconds
  // under the sanitizers).
  const std::size_t budget = std::clamp<std::size_t>(10'000'000 / TriangleCount(image), 12, 400);
  std::vector<Segment> plain, indexed;
  std::size_t nonEmpty = 0;
  for (const double z : TestHeights(image, budget)) {
    for (const SliceDirection direction : {kTop, kBottom}) {
      SCOPED_TRACE(testing::Message()
                   << "z " << z << (direction == kTop ? " from the top" : " from the bottom"));
      RecordingSink plainSink, indexedSink;
      IntersectSlicePlane(image, z, direction, plain, plainSink);
      IntersectSlicePlane(image, index, z, direction, indexed, indexedSink);
      ASSERT_EQ(plain.size(), indexed.size());
      if (!plain.empty()) {
        ASSERT_EQ(0, std::memcmp(plain.data(), indexed.data(), plain.size() * sizeof(Segment)));
      }
      ASSERT_EQ(plainSink.messages, indexedSink.messages);
      nonEmpty += !plain.empty();
    }
  }
  EXPECT_GT(nonEmpty, 0u);  // the heights did reach the model
}

INSTANTIATE_TEST_SUITE_P(Models, RealModelTest,
                         testing::Values("xyz-cube-20mm.stl", "plate-with-holes.stl",
                                         "feature-levels-open.stl", "two-cubes-shared-edge.stl",
                                         "teapot-open.stl", "stepped-part.stl", "cylinder.stl", "torus.stl",
                                         "bunny-70k.stl", "robot-support-750k.stl"));

// Crossings of the scan line at y: a segment counts when its lower end lies
// on or below the line and its upper end strictly above it, so a vertex
// shared by two segments counts once where the outline passes through it and
// zero or two times where it turns, and segments along the line never count.
std::size_t CrossingsAt(const std::vector<Segment>& segments, double y) {
  std::size_t n = 0;
  for (const Segment& s : segments) {
    const double lowY = std::min(s.y1, s.y2), highY = std::max(s.y1, s.y2);
    n += lowY <= y && y < highY;
  }
  return n;
}

class ClosedModelTest : public testing::TestWithParam<const char*> {};

TEST_P(ClosedModelTest, EveryScanLineCrossesTheOutlineAnEvenNumberOfTimes) {
  REQUIRE_MODEL_FILE(GetParam());
  const StlImage image = LoadModel(GetParam());
  ASSERT_FALSE(image.empty());
  const FacetHeightIndex index = FacetHeightIndex::Build(image);
  std::size_t linesChecked = 0;
  for (const double z : TestHeights(image, 120)) {
    for (const SliceDirection direction : {kTop, kBottom}) {
      RecordingSink sink;
      std::vector<Segment> segments;
      IntersectSlicePlane(image, index, z, direction, segments, sink);
      EXPECT_TRUE(sink.messages.empty());
      if (segments.empty()) continue;
      std::vector<double> ys;
      float minY = INFINITY, maxY = -INFINITY;
      for (const Segment& s : segments) {
        minY = std::min({minY, s.y1, s.y2});
        maxY = std::max({maxY, s.y1, s.y2});
        if (ys.size() < 100) ys.push_back(s.y1);  // lines through vertices, the delicate case
      }
      for (int i = 0; i < 300; ++i) ys.push_back(minY + (static_cast<double>(maxY) - minY) * (i + 0.5) / 300);
      for (const double y : ys) {
        const std::size_t n = CrossingsAt(segments, y);
        ASSERT_EQ(0u, n % 2) << "z " << z << (direction == kTop ? " from the top" : " from the bottom")
                             << ", y " << y << ": " << n << " crossings";
        ++linesChecked;
      }
    }
  }
  EXPECT_GT(linesChecked, 1000u);
}

INSTANTIATE_TEST_SUITE_P(Models, ClosedModelTest,
                         testing::Values("cylinder.stl", "torus.stl", "stepped-part.stl",
                                         "xyz-cube-20mm.stl"));

TEST(RealModelCutTest, FirstSliceFromTheTopOfTheCylinderIsItsTopOutline) {
  REQUIRE_MODEL_FILE("cylinder.stl");
  const StlImage image = LoadModel("cylinder.stl");
  ASSERT_FALSE(image.empty());
  Float3 lo, hi;
  ComputeModelBounds(image, lo, hi);
  RecordingSink sink;
  std::vector<Segment> top, bottom;
  IntersectSlicePlane(image, hi.z, kTop, top, sink);
  IntersectSlicePlane(image, hi.z, kBottom, bottom, sink);
  // Every point of the top outline is a vertex of the top rim: the wall
  // facets contribute their in-plane edges, the top face nothing.
  std::set<std::pair<float, float>> rim;
  for (std::uint32_t i = 0; i < TriangleCount(image); ++i)
    for (int k = 0; k < 3; ++k) {
      const Float3 v = LoadVertex(image.bytes.get(), i, k);
      if (v.z == hi.z) rim.insert({v.x, v.y});
    }
  EXPECT_TRUE(bottom.empty());
  ASSERT_GE(top.size(), 2u);
  for (const Segment& s : top) {
    EXPECT_NE(s.y1, s.y2);
    EXPECT_TRUE(rim.count({s.x1, s.y1}) && rim.count({s.x2, s.y2}));
  }
  EXPECT_TRUE(sink.messages.empty());
}

}  // namespace
