// Speed of the polygon work a cutter run does per slice, on the sections of
// robot-support-750k.stl at 0.1 mm (cut and chained once, outside the
// timing): the pieces under even-odd, and the kerf offset of those pieces.
// Time per iteration is one pass over every slice; points_per_slice says
// how large a section is.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "export/polygons/polygons.h"
#include "model/message_sink.h"
#include "model/model_bounds.h"
#include "model/stl_reader.h"
#include "slicer/facet_height_index.h"
#include "slicer/outline_chains.h"
#include "slicer/plane_intersection.h"

namespace {

class QuietSink : public MessageSink {
 public:
  void ShowError(const std::string&) override {}
  char DecimalSeparator() const override { return '.'; }
};

// Every slice's chains, 0.1 mm apart from the top, as the run cuts them.
const std::vector<OutlineChains>* RobotSections() {
  static const std::vector<OutlineChains>* sections = [] {
    auto* all = new std::vector<OutlineChains>;
    QuietSink sink;
    StlImage image;
    if (ReadStlFile(std::string(LAMELOR_MODELS_DIR) + "/robot-support-750k.stl", image, sink) <= 0)
      return all;
    Float3 lo, hi;
    ComputeModelBounds(image, lo, hi);
    const FacetHeightIndex index = FacetHeightIndex::Build(image);
    std::vector<Segment> segments;
    for (double z = hi.z - 0.05; z > lo.z; z -= 0.1) {
      IntersectSlicePlane(image, index, z, SliceDirection::FromTop, segments, sink);
      ChainOutline(segments, all->emplace_back());
    }
    return all;
  }();
  return sections->empty() ? nullptr : sections;
}

double PointsPerSlice(const std::vector<OutlineChains>& sections) {
  double points = 0;
  for (const OutlineChains& chains : sections) points += static_cast<double>(chains.points.size());
  return points / static_cast<double>(sections.size());
}

void BM_RobotPieces(benchmark::State& state) {
  const std::vector<OutlineChains>* sections = RobotSections();
  if (sections == nullptr) {
    state.SkipWithError("robot-support-750k.stl not found (shared models absent)");
    return;
  }
  for (auto _ : state) {
    for (const OutlineChains& chains : *sections)
      benchmark::DoNotOptimize(PiecesFromChains(chains, PolygonFillRule::EvenOdd));
  }
  state.counters["slices_per_s"] = benchmark::Counter(static_cast<double>(sections->size()),
                                                      benchmark::Counter::kIsIterationInvariantRate);
  state.counters["points_per_slice"] = PointsPerSlice(*sections);
}
BENCHMARK(BM_RobotPieces)->Unit(benchmark::kMillisecond);

void BM_RobotKerfOffset(benchmark::State& state) {
  const std::vector<OutlineChains>* sections = RobotSections();
  if (sections == nullptr) {
    state.SkipWithError("robot-support-750k.stl not found (shared models absent)");
    return;
  }
  std::vector<Pieces> pieces;
  for (const OutlineChains& chains : *sections)
    pieces.push_back(PiecesFromChains(chains, PolygonFillRule::EvenOdd));
  for (auto _ : state) {
    for (const Pieces& slice : pieces) benchmark::DoNotOptimize(OffsetPieces(slice, 0.1, OffsetJoin::Miter));
  }
  state.counters["slices_per_s"] = benchmark::Counter(static_cast<double>(sections->size()),
                                                      benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RobotKerfOffset)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
