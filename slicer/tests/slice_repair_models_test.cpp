// On sound real models the repair changes no pixel: every slice at a few
// increments, from the top and from the bottom, filled with the nonzero rule
// after the repair and with the even-odd rule without it, bit for bit.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/model_bounds.h"
#include "model/tests/model_files.h"
#include "model/tests/recording_sink.h"
#include "slicer/plane_intersection.h"
#include "slicer/slice_fill.h"
#include "slicer/slice_repair.h"

namespace {

// One model file, the factor that every vertex coordinate is multiplied by before slicing, and the
// slice increments, each of which is run from both the top and the bottom.
struct ModelCase {
  const char* file;
  float scale;
  std::vector<double> increments;
};

// Reads the whole file into memory. A file that is missing or shorter than stl::kMinimumFileBytes
// yields an empty image, which the test's ASSERT_FALSE then rejects.
StlImage ReadScaled(const std::string& name, float scale) {
  std::ifstream file(ModelPath(name), std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  StlImage image;
  if (bytes.size() < stl::kMinimumFileBytes) return image;
  image.bytes = std::make_unique<std::byte[]>(bytes.size());
  std::memcpy(image.bytes.get(), bytes.data(), bytes.size());
  image.size = bytes.size();
  // The coordinates are scaled in place on the copied bytes, and a scale of 1 skips this pass. For
  // example, bunny-70k is scaled by 40, so a vertex coordinate of 1.5 becomes 60.
  if (scale != 1.0f)
    for (std::uint32_t i = 0; i < TriangleCount(image); ++i)
      for (int k = 0; k < 3; ++k) {
        Float3 v = LoadVertex(image.bytes.get(), i, k);
        StoreVertex(image.bytes.get(), i, k, {v.x * scale, v.y * scale, v.z * scale});
      }
  return image;
}

class RepairOnSoundModels : public testing::TestWithParam<ModelCase> {};

TEST_P(RepairOnSoundModels, ChangesNoPixel) {
  const ModelCase& param = GetParam();
  REQUIRE_MODEL_FILE(param.file);
  const StlImage image = ReadScaled(param.file, param.scale);
  ASSERT_FALSE(image.empty());
  Float3 lo, hi;
  ComputeModelBounds(image, lo, hi);
  // The height index and shell orientation are built once per model and shared by every slice that
  // follows.
  const FacetHeightIndex index = FacetHeightIndex::Build(image);
  const ShellOrientation shells = OrientShells(image);
  // On a sound model no shell should need turning over.
  EXPECT_EQ(shells.shellsTurnedOver, 0u);

  const std::int32_t dpi = 600;
  // The model's extent is converted from millimetres to inches and then to 600 dpi pixels, with 8
  // pixels added as margin. For the 20 mm cube, 20 / 25.4 * 600 = 472.4, which truncates to 472,
  // giving 480 pixels.
  const std::int32_t width = static_cast<std::int32_t>((hi.x - lo.x) / 25.4f * dpi) + 8;
  const std::int32_t height = static_cast<std::int32_t>((hi.y - lo.y) / 25.4f * dpi) + 8;
  const FillFrame frame{dpi, dpi, lo.x, lo.y};
  int compared = 0, closedSlices = 0;
  // These vectors are declared outside the loops, so the same vectors are passed to the cut calls
  // on every slice.
  std::vector<Segment> plain, repaired, level;
  std::vector<std::uint32_t> facets;
  for (const double increment : param.increments)
    for (const SliceDirection direction : {SliceDirection::FromTop, SliceDirection::FromBottom})
      for (int k = 0;; ++k) {
        // Whole steps from either end: the models' horizontal levels are hit exactly.
        const double z = direction == SliceDirection::FromTop ? hi.z - k * increment : lo.z + k * increment;
        // Each direction stops at the first level outside the model's bounds. For the 20 mm cube
        // at an increment of 0.25, that gives k = 0 to 80, or 81 slices.
        if (z < lo.z || z > hi.z) break;
        // Names the model, increment, slice number and direction, so that a failure points to a
        // single slice.
        SCOPED_TRACE(std::string(param.file) + " increment " + std::to_string(increment) + " slice " +
                     std::to_string(k) +
                     (direction == SliceDirection::FromTop ? " from top" : " from bottom"));
        RecordingSink sink;
        IntersectSlicePlane(image, index, z, direction, plain, sink);
        SliceRepairNotes notes;
        CutRepairedSlice(image, index, shells, z, direction, 0.001, repaired, facets, level, notes, sink);
        // A level where the plain cut gives fewer than two segments is skipped and not counted.
        if (plain.size() < 2) continue;
        // Both bitmaps start blank and have the same size, so the byte comparison below compares
        // like with like.
        const auto evenOdd = CreateSliceBitmap(width, height, 0);
        const auto nonzero = CreateSliceBitmap(width, height, 0);
        FillState evenOddState, nonzeroState;
        FillSliceRows(*evenOdd, plain, frame, evenOddState, sink);
        FillRepairedSlice(*nonzero, repaired, facets, shells, frame, nonzeroState, notes, sink);
        // A gap the model really has is closed, and that slice may change.
        if (notes.closing.gapsClosed + notes.closing.farJoins > 0) {
          // These slices are counted but not compared, because the repair is allowed to change
          // them.
          ++closedSlices;
          continue;
        }
        EXPECT_FALSE(notes.Changed())
            << notes.turnedSegments << " turned, " << notes.overlapRows << " overlap rows";
        // bytesPerLine times height covers the whole bitmap, and the ASSERT ends this model's case
        // at the first slice that differs.
        ASSERT_EQ(std::memcmp(evenOdd->bits.get(), nonzero->bits.get(),
                              evenOdd->bytesPerLine * static_cast<std::size_t>(height)),
                  0);
        ++compared;
      }
  // At least 21 slices must be compared for each model.
  EXPECT_GT(compared, 20);
  // Only the robot has gaps, in a handful of slices.
  EXPECT_LE(closedSlices, 12);
  RecordProperty("slicesCompared", compared);
}

// The test name is the file name up to its first '.', with each character that is not alphanumeric
// turned into '_'. For example, "xyz-cube-20mm.stl" becomes "xyz_cube_20mm".
INSTANTIATE_TEST_SUITE_P(RealModels, RepairOnSoundModels,
                         testing::Values(ModelCase{"xyz-cube-20mm.stl", 1, {0.1, 0.25, 1.0}},
                                         ModelCase{"plate-with-holes.stl", 1, {0.5}},
                                         ModelCase{"stepped-part.stl", 1, {0.1, 0.5, 1.0}},
                                         ModelCase{"cylinder.stl", 1, {0.1, 1.0}},
                                         ModelCase{"torus.stl", 1, {0.1, 0.3}},
                                         ModelCase{"bunny-70k.stl", 40, {0.2, 1.0}},
                                         ModelCase{"robot-support-750k.stl", 1, {0.1, 1.0}}),
                         [](const testing::TestParamInfo<ModelCase>& model) {
                           std::string name;
                           for (const char* c = model.param.file; *c != '.'; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

}  // namespace
