// The fast fill against the plain reference on real slices: every bit of the
// page, every warning in order, and the state left behind must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/model_bounds.h"
#include "model/tests/model_files.h"
#include "model/tests/recording_sink.h"
#include "model/text_numbers.h"
#include "model/texts.h"
#include "slicer/page_bitmap.h"
#include "slicer/plane_intersection.h"
#include "slicer/slice_fill.h"
#include "slicer/tests/naive_slice_fill.h"

namespace {

struct LoadedModel {
  StlImage image;
  Float3 min, max;
};

// Each file is read once for the whole program, byte for byte without the
// reader's checks: plate-with-holes.stl is a sound binary file whose header
// begins with "solid ", which the reader rightly refuses, and its large
// outline is worth filling. `scale` enlarges models whose units are near 1
// so that their slices cover many rows.
const LoadedModel& Model(const std::string& name, float scale) {
  static std::map<std::string, LoadedModel> loaded;
  auto found = loaded.find(name);
  if (found != loaded.end()) return found->second;
  LoadedModel& model = loaded[name];
  std::ifstream file(ModelPath(name), std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < stl::kMinimumFileBytes) {
    ADD_FAILURE() << name << " could not be read";
    return model;
  }
  model.image.bytes = std::make_unique<std::byte[]>(bytes.size());
  std::memcpy(model.image.bytes.get(), bytes.data(), bytes.size());
  model.image.size = bytes.size();
  EXPECT_EQ(model.image.size, stl::kFirstFacetOffset + stl::kFacetBytes * TriangleCount(model.image)) << name;
  if (scale != 1.0f)
    for (std::uint32_t i = 0; i < TriangleCount(model.image); ++i)
      for (int k = 0; k < 3; ++k) {
        Float3 v = LoadVertex(model.image.bytes.get(), i, k);
        v = {v.x * scale, v.y * scale, v.z * scale};
        StoreVertex(model.image.bytes.get(), i, k, v);
      }
  ComputeModelBounds(model.image, model.min, model.max);
  return model;
}

struct ModelCase {
  const char* file;
  float scale;
};

class FillMatchesReference : public testing::TestWithParam<ModelCase> {};

TEST_P(FillMatchesReference, OnEverySliceBitForBitAndWarningForWarning) {
  const ModelCase& param = GetParam();
  REQUIRE_MODEL_FILE(param.file);
  const LoadedModel& model = Model(param.file, param.scale);
  ASSERT_FALSE(model.image.empty());

  // Heights between the bounds, the bounds themselves, and vertex heights
  // (which hit the models' horizontal levels exactly).
  std::vector<double> heights;
  for (const double f : {0.0, 0.013, 0.25, 0.5, 0.61803, 0.9, 0.999, 1.0})
    heights.push_back(model.min.z + f * (static_cast<double>(model.max.z) - model.min.z));
  const std::uint32_t n = TriangleCount(model.image);
  for (const std::uint32_t facet : {0u, n / 3, n / 2, n - 1})
    heights.push_back(LoadVertex(model.image.bytes.get(), facet, 0).z);

  int filled = 0, warned = 0;
  for (const std::int32_t dpi : {300, 600}) {
    // An A4 printable area at this resolution: larger models are clipped.
    const std::int32_t width = 4958 * dpi / 600, height = 7017 * dpi / 600;
    const FillFrame frame{dpi, dpi, model.min.x, model.min.y};
    for (const SliceDirection direction : {SliceDirection::FromTop, SliceDirection::FromBottom})
      for (const double z : heights) {
        SCOPED_TRACE(std::string(param.file) + " dpi " + std::to_string(dpi) + " z " + std::to_string(z) +
                     (direction == SliceDirection::FromTop ? " from top" : " from bottom"));
        std::vector<Segment> segments;
        RecordingSink cutSink;
        IntersectSlicePlane(model.image, z, direction, segments, cutSink);
        if (segments.size() < 2) continue;

        RecordingSink fastSink, naiveSink;
        FillState fastState, naiveState;
        const auto fast = FillSliceBitmap(width, height, 0x0000FFu, segments, frame, fastState, fastSink);
        auto naive = CreateSliceBitmap(width, height, 0x0000FFu);
        naive::FillSliceRows(*naive, segments, frame, naiveState, naiveSink);

        ASSERT_EQ(fast->bytesPerLine, naive->bytesPerLine);
        const std::size_t bytes = fast->bytesPerLine * static_cast<std::size_t>(height);
        ASSERT_EQ(std::memcmp(fast->bits.get(), naive->bits.get(), bytes), 0);
        ASSERT_EQ(fastSink.messages, naiveSink.messages);
        EXPECT_EQ(fastState.ScanY, naiveState.ScanY);
        EXPECT_EQ(fastState.SegMin.y, naiveState.SegMin.y);
        EXPECT_EQ(fastState.SegMax.x, naiveState.SegMax.x);
        ++filled;
        warned += fastSink.messages.empty() ? 0 : 1;
      }
  }
  EXPECT_GT(filled, 0) << "no slice with two or more segments";
  RecordProperty("slices", filled);
  RecordProperty("slicesWithWarnings", warned);
}

TEST(FillSliceBitmapOpenModel, OddRowsWarnInOrderAndStayWhite) {
  // The teapot's shells are open: its cut at z = 10 leaves outline ends, so
  // some scan rows meet an odd number of segments.
  REQUIRE_MODEL_FILE("teapot-open.stl");
  const LoadedModel& model = Model("teapot-open.stl", 1);
  ASSERT_FALSE(model.image.empty());
  std::vector<Segment> segments;
  RecordingSink cutSink;
  IntersectSlicePlane(model.image, 10.0, SliceDirection::FromTop, segments, cutSink);
  ASSERT_GE(segments.size(), 2u);

  const std::int32_t dpi = 300, width = 2479, height = 3508;
  RecordingSink sink(',');
  FillState state;
  const auto page =
      FillSliceBitmap(width, height, 0, segments, {dpi, dpi, model.min.x, model.min.y}, state, sink);

  // Walk the rows with the counting rule alone (a segment meets a row from
  // its lower end up to, not including, its upper end) to know which rows
  // are odd, what each message says and where the row lies on the page.
  float lowest = segments[0].y1, highest = segments[0].y1;
  for (const Segment& seg : segments) {
    lowest = std::min({lowest, seg.y1, seg.y2});
    highest = std::max({highest, seg.y1, seg.y2});
  }
  const double pitch = 25.4 / dpi;
  auto row = static_cast<std::int64_t>((static_cast<double>(lowest) - model.min.y) / pitch);
  std::vector<std::string> expected;
  int paintedEvenRows = 0;
  for (double y = lowest; y < highest; y += pitch, ++row) {
    std::uint32_t count = 0;
    for (const Segment& seg : segments)
      count += std::min(seg.y1, seg.y2) <= y && y < std::max(seg.y1, seg.y2);
    bool painted = false;
    for (std::int32_t c = 0; c < width; ++c)
      painted |= PixelIndex(*page, c, static_cast<std::int32_t>(row)) == 0;
    if (count % 2 == 1) {
      expected.push_back(std::string(Texts().scanlineOdd) + std::to_string(count) + RealToText(y, ','));
      EXPECT_FALSE(painted) << "odd row " << row;
    } else {
      paintedEvenRows += painted;
    }
  }
  EXPECT_GT(expected.size(), 10u);
  EXPECT_GT(paintedEvenRows, 10);
  EXPECT_EQ(sink.messages, expected);
}

INSTANTIATE_TEST_SUITE_P(
    RealModels, FillMatchesReference,
    testing::Values(ModelCase{"xyz-cube-20mm.stl", 1}, ModelCase{"plate-with-holes.stl", 1},
                    ModelCase{"feature-levels-open.stl", 10}, ModelCase{"two-cubes-shared-edge.stl", 20},
                    ModelCase{"teapot-open.stl", 1}, ModelCase{"stepped-part.stl", 1},
                    ModelCase{"cylinder.stl", 1}, ModelCase{"torus.stl", 1}, ModelCase{"bunny-70k.stl", 40},
                    ModelCase{"robot-support-750k.stl", 1}),
    [](const testing::TestParamInfo<ModelCase>& model) {
      std::string name;
      for (const char* c = model.param.file; *c != '.'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

}  // namespace
