// A real slice whose expected page is worked out without the fill: the
// cylinder's side is a 360-sided prism, so every cut between its caps is the
// polygon of its side vertices. Its scan rows are intersected here in long
// double straight from the polygon, and the page must match pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/stl_reader.h"
#include "model/tests/model_files.h"
#include "model/tests/recording_sink.h"
#include "slicer/plane_intersection.h"
#include "slicer/slice_fill.h"

namespace {

using Point = std::pair<float, float>;

struct Prism {
  std::vector<Point> polygon;  // side vertices in order around the axis
  float minX = 0, minY = 0;    // of every vertex of the file
};

Prism CylinderPrism(const StlImage& image) {
  Prism prism;
  std::set<Point> side;
  prism.minX = prism.minY = INFINITY;
  for (std::uint32_t i = 0; i < TriangleCount(image); ++i) {
    Float3 v[3];
    for (int k = 0; k < 3; ++k) {
      v[k] = LoadVertex(image.bytes.get(), i, k);
      prism.minX = std::min(prism.minX, v[k].x);
      prism.minY = std::min(prism.minY, v[k].y);
    }
    // A side facet reaches from the bottom cap to the top one.
    const bool bottom = v[0].z == 0 || v[1].z == 0 || v[2].z == 0;
    const bool top = v[0].z == 25 || v[1].z == 25 || v[2].z == 25;
    if (bottom && top)
      for (const Float3& p : v) side.insert({p.x, p.y});
  }
  prism.polygon.assign(side.begin(), side.end());
  std::sort(prism.polygon.begin(), prism.polygon.end(), [](const Point& a, const Point& b) {
    return std::atan2(a.second - 15.0L, a.first - 15.0L) < std::atan2(b.second - 15.0L, b.first - 15.0L);
  });
  return prism;
}

// Distance from q to the nearest integer: below the margin a float rounding
// in the cut or the fill (about 3e-5 of a column here) could move a
// truncation, and the expectation would not be sound.
bool Ambiguous(long double q) { return std::fabs(q - std::nearbyintl(q)) < 1e-4L; }

TEST(FillSliceBitmapGolden, CylinderSliceMatchesItsPolygon) {
  REQUIRE_MODEL_FILE("cylinder.stl");
  StlImage image;
  RecordingSink sink;
  ASSERT_GT(ReadStlFile(ModelPath("cylinder.stl"), image, sink), 0);
  const Prism prism = CylinderPrism(image);
  ASSERT_EQ(prism.polygon.size(), 360u);

  struct Case {
    std::int32_t dpiX, dpiY;
    double z;
  } cases[] = {{600, 600, 12.5}, {300, 300, 3.1}, {600, 300, 20}, {360, 720, 7.77}};
  for (const Case& c : cases) {
    SCOPED_TRACE("dpi " + std::to_string(c.dpiX) + " x " + std::to_string(c.dpiY) + " z " +
                 std::to_string(c.z));
    std::vector<Segment> segments;
    IntersectSlicePlane(image, c.z, SliceDirection::FromBottom, segments, sink);
    ASSERT_EQ(segments.size(), 720u);  // two side facets per polygon edge

    const std::int32_t width = 30 * c.dpiX / 25, height = 30 * c.dpiY / 25;  // 30.48 mm: the whole section
    FillState state;
    const auto page =
        FillSliceBitmap(width, height, 0, segments, {c.dpiX, c.dpiY, prism.minX, prism.minY}, state, sink);
    EXPECT_TRUE(sink.messages.empty());

    // Expected page from the polygon: rows sampled from its lowest vertex y
    // one row pitch (added up) at a time while below its highest; the row
    // index starts at the truncated offset of that lowest y from the model's.
    long double lowest = INFINITY, highest = -INFINITY;
    for (const Point& p : prism.polygon) {
      lowest = std::min<long double>(lowest, p.second);
      highest = std::max<long double>(highest, p.second);
    }
    const double pitchX = 25.4 / c.dpiX, pitchY = 25.4 / c.dpiY;
    std::vector<std::string> expected(height, std::string(width, '.'));
    auto row = static_cast<std::int64_t>((lowest - prism.minY) / pitchY);
    int ambiguous = 0;
    for (double y = static_cast<double>(lowest); y < highest; y += pitchY, ++row) {
      std::vector<long double> xs;
      for (std::size_t i = 0; i < prism.polygon.size(); ++i) {
        const Point& a = prism.polygon[i];
        const Point& b = prism.polygon[(i + 1) % prism.polygon.size()];
        const Point& lo = a.second < b.second ? a : b;
        const Point& hi = a.second < b.second ? b : a;
        if (!(lo.second <= y && y < hi.second)) continue;
        const long double t =
            (y - static_cast<long double>(lo.second)) / (static_cast<long double>(hi.second) - lo.second);
        xs.push_back(lo.first + t * (static_cast<long double>(hi.first) - lo.first));
      }
      ASSERT_EQ(xs.size() % 2, 0u);
      std::sort(xs.begin(), xs.end());
      for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
        const long double span = (xs[k + 1] - xs[k]) / pitchX;
        const long double q1 = (xs[k] - prism.minX) / pitchX, q2 = (xs[k + 1] - prism.minX) / pitchX;
        if (std::fabs(span - 0.5L) < 1e-4L || (span > 0.5L && (Ambiguous(q1) || Ambiguous(q2)))) ++ambiguous;
        if (!(span > 0.5L) || row < 0 || row >= height) continue;
        for (auto col = static_cast<std::int64_t>(q1); col < static_cast<std::int64_t>(q2); ++col)
          if (col >= 0 && col < width) expected[row][col] = '#';
      }
    }
    ASSERT_EQ(ambiguous, 0) << "a crossing lies too close to a column boundary for an exact expectation";

    int mismatches = 0;
    for (std::int32_t r = 0; r < height; ++r)
      for (std::int32_t col = 0; col < width; ++col)
        if ((PixelIndex(*page, col, r) == 0) != (expected[r][col] == '#') && ++mismatches <= 5)
          ADD_FAILURE() << "pixel column " << col << " row " << r;
    EXPECT_EQ(mismatches, 0);
    // The section is about 28.2 mm across: most rows of it are painted.
    EXPECT_GT(std::count(expected[height / 2].begin(), expected[height / 2].end(), '#'), width * 8 / 10);
  }
}

}  // namespace
