// SVG export speed on robot-support-750k.stl at 0.1 mm: per slice, the cut,
// the chaining and the document written to /dev/null, with the parts alone
// beside it. One iteration is one slice; the run cycles through all of them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "slicer/outline_chains.h"
#include "export/vector/svg_slice.h"
#include "model/model_bounds.h"
#include "model/stl_reader.h"
#include "model/tests/recording_sink.h"
#include "slicer/facet_height_index.h"
#include "slicer/plane_intersection.h"

namespace {

// Everything the benchmarks need from the model, built once by Robot. loaded stays false when the
// file is missing or unreadable.
struct Model {
  StlImage image;
  Float3 min, max;
  FacetHeightIndex index;
  std::vector<double> heights;  // every 0.1 mm from the top
  bool loaded = false;
};

// On the first call only, the model is read, bounded and indexed, outside every timed loop. A
// missing file leaves an unloaded Model, and each benchmark then skips with an error.
const Model& Robot() {
  static const Model model = [] {
    Model m;
    const std::string path = std::string(LAMELOR_MODELS_DIR) + "/robot-support-750k.stl";
    RecordingSink sink;
    if (!std::filesystem::exists(path) || ReadStlFile(path, m.image, sink) <= 0) return m;
    ComputeModelBounds(m.image, m.min, m.max);
    m.index = FacetHeightIndex::Build(m.image);
    // Steps down from the top by repeatedly subtracting 0.1 while z stays at or above the bottom,
    // so index 0 is the top slice.
    for (double z = m.max.z; z >= m.min.z; z -= 0.1) m.heights.push_back(z);
    m.loaded = true;
    return m;
  }();
  return model;
}

// Slice numbers start at 1: index 0 becomes "Slice 1" of heights.size(). The sheet is 210 by 297
// mm, and the model minimum feeds SheetMapping's shift.
SvgSliceInfo A4(const Model& model, std::size_t slice) {
  SvgSliceInfo info;
  info.title = "Slice " + std::to_string(slice + 1);
  info.sliceNumber = static_cast<std::uint32_t>(slice + 1);
  info.sliceCount = static_cast<std::uint32_t>(model.heights.size());
  info.sliceZ = model.heights[slice];
  info.sheetWidthMm = 210;
  info.sheetHeightMm = 297;
  info.ModelMinX = model.min.x;
  info.ModelMinY = model.min.y;
  return info;
}

// The cut of every slice, made once for the benchmarks of the later steps.
const std::vector<std::vector<Segment>>& AllCuts() {
  // First called inside a benchmark body but before its timed loop, so BM_ChainSlice and
  // BM_ChainWriteSlice time only the steps after the cut.
  static const std::vector<std::vector<Segment>> cuts = [] {
    std::vector<std::vector<Segment>> all;
    const Model& model = Robot();
    RecordingSink sink;
    for (const double z : model.heights) {
      all.emplace_back();
      IntersectSlicePlane(model.image, model.index, z, SliceDirection::FromTop, all.back(), sink);
    }
    return all;
  }();
  return cuts;
}

// Times the whole path for each slice. slice wraps modulo the slice count, so a long run cycles
// through the model. segments/slice is the average segment count per iteration.
void BM_CutChainWriteSlice(benchmark::State& state) {
  const Model& model = Robot();
  if (!model.loaded) return state.SkipWithError("robot-support-750k.stl not found");
  // Writing to /dev/null keeps disk speed out of the timing, while fwrite and fflush are still
  // paid for.
  std::FILE* out = std::fopen("/dev/null", "w");
  std::vector<Segment> segments;
  RecordingSink sink;
  std::size_t slice = 0, segmentCount = 0;
  for (auto _ : state) {
    IntersectSlicePlane(model.image, model.index, model.heights[slice], SliceDirection::FromTop, segments,
                        sink);
    SvgSliceStats stats;
    // Keeping the result stops the optimiser from dropping the write.
    benchmark::DoNotOptimize(WriteSliceSvg(out, segments, A4(model, slice), stats));
    segmentCount += segments.size();
    slice = (slice + 1) % model.heights.size();
  }
  std::fclose(out);
  state.SetItemsProcessed(state.iterations());
  state.counters["segments/slice"] = static_cast<double>(segmentCount) / state.iterations();
}
BENCHMARK(BM_CutChainWriteSlice)->Unit(benchmark::kMicrosecond);

void BM_CutSlice(benchmark::State& state) {
  const Model& model = Robot();
  if (!model.loaded) return state.SkipWithError("robot-support-750k.stl not found");
  std::vector<Segment> segments;
  RecordingSink sink;
  std::size_t slice = 0;
  for (auto _ : state) {
    IntersectSlicePlane(model.image, model.index, model.heights[slice], SliceDirection::FromTop, segments,
                        sink);
    // Holding the data pointer keeps the cut from being removed as unused.
    benchmark::DoNotOptimize(segments.data());
    slice = (slice + 1) % model.heights.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CutSlice)->Unit(benchmark::kMicrosecond);

void BM_ChainSlice(benchmark::State& state) {
  const Model& model = Robot();
  if (!model.loaded) return state.SkipWithError("robot-support-750k.stl not found");
  const auto& cuts = AllCuts();
  OutlineChains chains;
  std::size_t slice = 0;
  for (auto _ : state) {
    ChainOutline(cuts[slice], chains);
    benchmark::DoNotOptimize(chains.points.data());
    slice = (slice + 1) % cuts.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChainSlice)->Unit(benchmark::kMicrosecond);

// WriteSliceSvg chains internally, so the cost of writing alone is this time minus
// BM_ChainSlice's.
void BM_ChainWriteSlice(benchmark::State& state) {
  const Model& model = Robot();
  if (!model.loaded) return state.SkipWithError("robot-support-750k.stl not found");
  const auto& cuts = AllCuts();
  std::FILE* out = std::fopen("/dev/null", "w");
  std::size_t slice = 0;
  for (auto _ : state) {
    SvgSliceStats stats;
    benchmark::DoNotOptimize(WriteSliceSvg(out, cuts[slice], A4(model, slice), stats));
    slice = (slice + 1) % cuts.size();
  }
  std::fclose(out);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChainWriteSlice)->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
