// Real models cut and filled as an export run does it, for the sheet tests:
// every slice's bitmap at a given fill size, the model's minimum at (0, 0).
#pragma once

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "model/model_bounds.h"
#include "model/tests/model_files.h"
#include "model/tests/recording_sink.h"
#include "print/slice_sequence.h"
#include "slicer/plane_intersection.h"
#include "slicer/slice_fill.h"

struct TestModel {
  StlImage image;
  Float3 min, max;
};

// The bytes as they are (plate-with-holes.stl is a sound binary file whose
// header begins with "solid ", which the window's reader refuses).
inline TestModel LoadTestModel(const std::string& name) {
  TestModel model;
  std::ifstream file(ModelPath(name), std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < stl::kMinimumFileBytes) return model;
  model.image.bytes = std::make_unique<std::byte[]>(bytes.size());
  std::memcpy(model.image.bytes.get(), bytes.data(), bytes.size());
  model.image.size = bytes.size();
  ComputeModelBounds(model.image, model.min, model.max);
  return model;
}

struct TestSlice {
  std::uint32_t number = 0;
  double z = 0;
  std::unique_ptr<PageBitmap> bitmap;  // null when the cut has fewer than two segments
};

// Slices first..last (from the top) filled at width x height.
inline std::vector<TestSlice> FillTestSlices(const TestModel& model, float increment, std::uint32_t first,
                                             std::uint32_t last, std::int32_t dpi, std::int32_t width,
                                             std::int32_t height) {
  std::vector<TestSlice> slices;
  RecordingSink sink;
  std::vector<Segment> segments;
  for (std::uint32_t n = first; n <= last; ++n) {
    TestSlice slice;
    slice.number = n;
    slice.z = SliceHeight(n, SliceDirection::FromTop, model.min.z, model.max.z, increment);
    segments.clear();
    IntersectSlicePlane(model.image, slice.z, SliceDirection::FromTop, segments, sink);
    if (segments.size() >= 2) {
      FillState state;
      slice.bitmap = FillSliceBitmap(width, height, 0x000000u, segments, {dpi, dpi, model.min.x, model.min.y},
                                     state, sink);
    }
    slices.push_back(std::move(slice));
  }
  return slices;
}
