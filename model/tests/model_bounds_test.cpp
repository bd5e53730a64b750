#include "model/model_bounds.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "model/tests/model_files.h"
#include "model/tests/recording_sink.h"
#include "model/tests/stl_builder.h"
#include "model/stl_reader.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Bounds compared bit for bit, so -0 differs from +0 and NaN equals NaN.
void ExpectBounds(const StlImage& image, Float3 lo, Float3 hi) {
  Float3 min, max;
  ComputeModelBounds(image, min, max);
  EXPECT_EQ(Bits(min.x), Bits(lo.x)) << min.x;
  EXPECT_EQ(Bits(min.y), Bits(lo.y)) << min.y;
  EXPECT_EQ(Bits(min.z), Bits(lo.z)) << min.z;
  EXPECT_EQ(Bits(max.x), Bits(hi.x)) << max.x;
  EXPECT_EQ(Bits(max.y), Bits(hi.y)) << max.y;
  EXPECT_EQ(Bits(max.z), Bits(hi.z)) << max.z;
}

// Four facets whose x coordinates are the given twelve, in file order;
// y and z stay 0.
StlImage ModelWithX(const std::vector<float>& x) {
  std::vector<TestFacet> facets(4);
  for (int i = 0; i < 12; ++i) facets[i / 3].v[i % 3].x = x[i];
  return BuildStlImage(facets);
}

struct AxisCase {
  const char* name;
  std::vector<float> x;  // twelve coordinates in file order
  float min, max;
};

TEST(ComputeModelBounds, OneAxisInFileOrder) {
  const AxisCase cases[] = {
      {"seed is both bounds", {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 5, 5},
      {"last coordinate is the max", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0, 11},
      {"last coordinate is the min", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -11}, -11, 10},
      {"negative stay negative", {-3, -7, -5, -4, -6, -3.5f, -4, -4, -4, -4, -4, -4}, -7, -3},
      {"infinities count", {0, 1, -INFINITY, 2, 3, INFINITY, 4, 5, 6, 7, 8, 9}, -INFINITY, INFINITY},
      // An equal coordinate never replaces a bound, so the first zero's sign stays.
      {"+0 before -0", {0.0f, -0.0f, 1, 1, 1, 1, 1, 1, 1, 1, 1, -0.0f}, 0.0f, 1},
      {"-0 before +0", {1, 1, 1, -0.0f, 1, 0.0f, 1, 1, 1, 1, 1, 1}, -0.0f, 1},
      {"max -0 first", {-1, -2, -0.0f, -3, 0.0f, -1, -1, -1, -1, -1, -1, -1}, -3, -0.0f},
      // A NaN never lowers the min, but it replaces the max, and the next
      // coordinate replaces the NaN: the max restarts after the last NaN.
      {"NaN in the middle", {0, 10, 9, kNaN, 2, 1, 1, 1, 1, 1, 1, 1}, 0, 2},
      {"NaN last", {0, 10, 9, 3, 2, 1, 1, 1, 1, 1, 1, kNaN}, 0, kNaN},
      // A NaN seed makes every `min > c` false: the min stays NaN.
      {"NaN seed", {kNaN, 10, -9, 3, 2, 1, 1, 1, 1, 1, 1, 1}, kNaN, 10},
      {"two NaNs", {4, kNaN, 7, 3, kNaN, 2, 1, 1, 1, 1, 1, 1}, 1, 2},
  };
  for (const AxisCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectBounds(ModelWithX(c.x), {c.min, 0, 0}, {c.max, 0, 0});
  }
}

TEST(ComputeModelBounds, BoxWithLastFacetOutside) {
  std::vector<TestFacet> facets = BoxFacets({-1, -2, -3}, {4, 5, 6});
  facets.push_back({{{0, 0, 0}, {9, 0, 0}, {0, -8, 7}}});
  ExpectBounds(BuildStlImage(facets), {-1, -8, -3}, {9, 5, 7});
}

TEST(ComputeModelBounds, FlatModelHasEqualZBounds) {
  std::vector<TestFacet> facets;
  for (int i = 0; i < 6; ++i) {
    const float f = static_cast<float>(i);
    facets.push_back({{{f, -f, 2.5f}, {f + 1, 0, 2.5f}, {0, f * 2, 2.5f}}});
  }
  ExpectBounds(BuildStlImage(facets), {0, -5, 2.5f}, {6, 10, 2.5f});
}

// The rule written out as plainly as possible, against a large random model
// with repeated values, signed zeros, infinities and (in the second run) NaNs.
void InOrderBounds(const std::vector<TestFacet>& facets, Float3& lo, Float3& hi) {
  lo = hi = facets[0].v[0];
  for (const TestFacet& f : facets)
    for (const Float3& v : f.v) {
      const float c[3] = {v.x, v.y, v.z};
      float* l[3] = {&lo.x, &lo.y, &lo.z};
      float* h[3] = {&hi.x, &hi.y, &hi.z};
      for (int a = 0; a < 3; ++a) {
        if (*l[a] > c[a]) *l[a] = c[a];
        if (!(*h[a] >= c[a])) *h[a] = c[a];
      }
    }
}

TEST(ComputeModelBounds, MatchesTheInOrderRuleOnRandomModels) {
  // Each pool makes a different value the extreme: zeros of both signs as
  // the min or the max, infinities, plain numbers; NaN is drawn rarely so the
  // max has somewhere to restart after it.
  const std::vector<std::vector<float>> pools = {
      {0.0f, -0.0f, 1, 2, 0.5f},
      {0.0f, -0.0f, -1, -2, -0.5f},
      {0.0f, -0.0f},
      {1, -1, 2, -2, INFINITY, -INFINITY, 3},
      {7.25f, -3.5f, 1e-30f, -1e30f, 5, 7.25f},
  };
  for (int withNaN = 0; withNaN < 2; ++withNaN) {
    for (unsigned seed = 0; seed < 30; ++seed) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << (withNaN ? " with NaN" : ""));
      const std::vector<float>& pool = pools[seed % pools.size()];
      std::mt19937 random(seed + 100 * withNaN);
      std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
      std::bernoulli_distribution nan(withNaN ? 0.0005 : 0.0);
      std::vector<TestFacet> facets(1000 + seed);
      for (TestFacet& f : facets)
        for (Float3& v : f.v)
          for (float* c : {&v.x, &v.y, &v.z}) *c = nan(random) ? kNaN : pool[pick(random)];
      Float3 lo, hi;
      InOrderBounds(facets, lo, hi);
      ExpectBounds(BuildStlImage(facets), lo, hi);
    }
  }
}

TEST(ComputeModelBounds, RealModelMatchesItsManifest) {
  REQUIRE_MODEL_FILE("xyz-cube-20mm.stl");
  StlImage image;
  RecordingSink sink;
  ASSERT_GT(ReadStlFile(ModelPath("xyz-cube-20mm.stl"), image, sink), 0);
  Float3 min, max;
  ComputeModelBounds(image, min, max);
  // The manifest's box, (-47.95, -4.908, -30.98) to (-27.95, 15.09, -10.98), given to four digits.
  EXPECT_NEAR(min.x, -47.95, 0.005);
  EXPECT_NEAR(min.y, -4.908, 0.0005);
  EXPECT_NEAR(min.z, -30.98, 0.005);
  EXPECT_NEAR(max.x, -27.95, 0.005);
  EXPECT_NEAR(max.y, 15.09, 0.005);
  EXPECT_NEAR(max.z, -10.98, 0.005);
}

}  // namespace
