// Speed of the slicer on large models.
//
// Cut benchmarks (BM_Cut*): one slice per iteration, the planes cycling
// through 97 heights spread over the model, so the time per iteration is the
// mean cost of one slice. The 3-million-facet model is the 750k-facet robot
// support subdivided once more in memory (each facet into four by its edge
// midpoints): the same cross-sections with four times the facets.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/message_sink.h"
#include "model/model_bounds.h"
#include "model/stl_reader.h"
#include "slicer/facet_height_index.h"
#include "slicer/plane_intersection.h"

namespace {

// Discards every error and reports a point as the decimal separator, so loading and cutting need
// no user interface.
class QuietSink : public MessageSink {
 public:
  void ShowError(const std::string&) override {}
  char DecimalSeparator() const override { return '.'; }
};

// Loads the robot support on the first call and holds it for the whole run; after a failed read
// the image is released, and an empty image is reported as null, which the benchmarks turn into a
// skip.
const StlImage* RobotModel() {
  static const StlImage* model = [] {
    auto* image = new StlImage;
    QuietSink sink;
    if (ReadStlFile(std::string(LAMELOR_MODELS_DIR) + "/robot-support-750k.stl", *image, sink) <= 0)
      image->Release();
    return image;
  }();
  return model->empty() ? nullptr : model;
}

// Sums in double before halving, so two large floats cannot overflow to infinity, then rounds the
// midpoint back to float.
Float3 Midpoint(const Float3& a, const Float3& b) {
  return {static_cast<float>((static_cast<double>(a.x) + b.x) / 2),
          static_cast<float>((static_cast<double>(a.y) + b.y) / 2),
          static_cast<float>((static_cast<double>(a.z) + b.z) / 2)};
}

// Builds the subdivided copy once from the loaded model; with no source it stays empty and every
// call returns null.
const StlImage* SubdividedRobotModel() {
  static const StlImage* model = [] {
    auto* image = new StlImage;
    const StlImage* source = RobotModel();
    if (source == nullptr) return image;
    const std::uint32_t count = TriangleCount(*source);
    const std::uint32_t newCount = count * 4;
    image->size = stl::kFirstFacetOffset + stl::kFacetBytes * static_cast<std::uint64_t>(newCount);
    image->bytes = std::make_unique<std::byte[]>(image->size);
    // Every byte not written below stays zero: the header apart from its count, and any part of a
    // facet record that StoreVertex does not write.
    std::memset(image->bytes.get(), 0, image->size);
    std::memcpy(image->bytes.get() + stl::kCountOffset, &newCount, 4);
    const std::byte* in = source->bytes.get();
    std::byte* out = image->bytes.get();
    for (std::uint32_t i = 0; i < count; ++i) {
      const Float3 a = LoadVertex(in, i, 0), b = LoadVertex(in, i, 1), c = LoadVertex(in, i, 2);
      const Float3 ab = Midpoint(a, b), bc = Midpoint(b, c), ca = Midpoint(c, a);
      // The three corner triangles and the middle one, each listing its corners in the source
      // facet's order, so the four keep its winding.
      const Float3 parts[4][3] = {{a, ab, ca}, {ab, b, bc}, {ca, bc, c}, {ab, bc, ca}};
      // Children land at 4i + p, so the four pieces of source facet i sit together, in source
      // order.
      for (std::uint32_t p = 0; p < 4; ++p)
        for (int k = 0; k < 3; ++k) StoreVertex(out, 4 * i + p, k, parts[p][k]);
    }
    return image;
  }();
  return model->empty() ? nullptr : model;
}

// Benchmark argument 0 picks the loaded model, any other value the subdivided one.
const StlImage* ModelFor(const benchmark::State& state) {
  return state.range(0) == 0 ? RobotModel() : SubdividedRobotModel();
}

std::vector<double> SliceHeights(const StlImage& image) {
  Float3 lo, hi;
  ComputeModelBounds(image, lo, hi);
  std::vector<double> heights;
  constexpr int kPlanes = 97;
  for (int i = 0; i < kPlanes; ++i)
    heights.push_back(lo.z + (static_cast<double>(hi.z) - lo.z) * (i + 0.5) / kPlanes);
  return heights;
}

void BM_CutFullPass(benchmark::State& state) {
  const StlImage* image = ModelFor(state);
  if (image == nullptr) return state.SkipWithError("robot-support-750k.stl not found");
  const std::vector<double> heights = SliceHeights(*image);
  QuietSink sink;
  std::vector<Segment> segments;
  std::size_t i = 0;
  for (auto _ : state) {
    // i wraps through the heights, so successive iterations cut different planes and the cycle
    // repeats after 97.
    IntersectSlicePlane(*image, heights[i++ % heights.size()], SliceDirection::FromTop, segments, sink);
    benchmark::DoNotOptimize(segments.data());
  }
  state.counters["facets"] = TriangleCount(*image);
}

void BM_CutIndexed(benchmark::State& state) {
  const StlImage* image = ModelFor(state);
  if (image == nullptr) return state.SkipWithError("robot-support-750k.stl not found");
  // The index is built before timing starts, so only the indexed cuts are measured.
  const FacetHeightIndex index = FacetHeightIndex::Build(*image);
  const std::vector<double> heights = SliceHeights(*image);
  QuietSink sink;
  std::vector<Segment> segments;
  std::size_t i = 0;
  for (auto _ : state) {
    IntersectSlicePlane(*image, index, heights[i++ % heights.size()], SliceDirection::FromTop, segments,
                        sink);
    benchmark::DoNotOptimize(segments.data());
  }
  // Over the 97 planes once: how many facets the index hands over, and how
  // many of them add a segment.
  std::size_t visited = 0, added = 0;
  for (const double z : heights) {
    // A fresh vector per plane, since CandidateFacets appends to what it is given.
    std::vector<std::uint32_t> candidates;
    index.CandidateFacets(z, candidates);
    visited += candidates.size();
    IntersectSlicePlane(*image, index, z, SliceDirection::FromTop, segments, sink);
    added += segments.size();
  }
  state.counters["facets"] = TriangleCount(*image);
  state.counters["segments/slice"] = static_cast<double>(added) / static_cast<double>(heights.size());
  state.counters["visited/slice"] = static_cast<double>(visited) / static_cast<double>(heights.size());
}

void BM_CutBuildIndex(benchmark::State& state) {
  const StlImage* image = ModelFor(state);
  if (image == nullptr) return state.SkipWithError("robot-support-750k.stl not found");
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Each iteration builds a whole index, so the time is the build cost; MemoryBytes counts
    // vector capacity, and the last build's value is reported.
    const FacetHeightIndex index = FacetHeightIndex::Build(*image);
    bytes = index.MemoryBytes();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["facets"] = TriangleCount(*image);
  state.counters["index_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["bytes/facet"] = static_cast<double>(bytes) / TriangleCount(*image);
}

// Argument 0: the 750k-facet robot support; 1: the same subdivided to 3M.
BENCHMARK(BM_CutFullPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutIndexed)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CutBuildIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
