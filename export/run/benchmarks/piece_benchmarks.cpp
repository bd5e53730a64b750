// What the piece options cost: the first pass (every slice cut, chained and
// split into pieces, no fill) of the large model at 0.1 mm, the numbers and
// holes placed on its pieces, and the packed layout of the goal runs. The
// sheets each layout takes and its area bound are reported as counters.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "export/run/export_options.h"
#include "export/run/piece_pass.h"
#include "export/run/slice_run.h"
#include "export/run/transform_steps.h"
#include "export/sheets/piece_sheets.h"
#include "model/model_bounds.h"
#include "model/stl_reader.h"

namespace {

// A model read once, scaled by `scale` on every axis, with its height index.
const LoadedModel* Model(const std::string& file, int scale) {
  static std::map<std::string, std::unique_ptr<LoadedModel>> models;
  std::unique_ptr<LoadedModel>& model = models[file + std::to_string(scale)];
  if (!model) {
    model = std::make_unique<LoadedModel>();
    SilentSink sink('.');
    if (ReadStlFile(std::string(LAMELOR_MODELS_DIR) + "/" + file, model->image, sink) <= 0) return nullptr;
    ComputeModelBounds(model->image, model->ModelMin, model->ModelMax);
    std::vector<TransformStep> steps;
    if (scale != 1)
      for (const char* axis : {"x:", "y:", "z:"})
        steps.push_back(*ReadTransformStep(axis + std::to_string(scale), false));
    if (!ApplyTransformSteps(steps, *model, sink)) return nullptr;
  }
  return model->image.empty() ? nullptr : model.get();
}

RunSettings Settings(float increment, std::int64_t widthUm, std::int64_t heightUm) {
  RunSettings settings;
  settings.SliceIncrement = increment;
  settings.metrics = {600, 600, SheetPixels(widthUm, 600), SheetPixels(heightUm, 600)};
  return settings;
}

// Every slice of the robot support at 0.1 mm (338 slices): arg 0 the first
// pass alone, 1 with the numbers, 2 with two 2 mm alignment holes as well.
void BM_PiecePass(benchmark::State& state) {
  const LoadedModel* model = Model("robot-support-750k.stl", 1);
  if (model == nullptr) {
    state.SkipWithError("robot-support-750k.stl not found (shared models absent)");
    return;
  }
  PieceOptions options;
  options.numbers = state.range(0) >= 1;
  options.holeCount = state.range(0) >= 2 ? 2 : 0;
  options.holeDiameterMm = 2;
  SilentSink sink('.');
  std::size_t slices = 0;
  for (auto _ : state) {
    const std::vector<SlicePieces> pieces = CollectSlicePieces(*model, Settings(0.1f, 210000, 297000), sink);
    AlignHoles holes;
    if (options.holeCount > 0) holes = PlanAlignHoles(pieces, options.holeCount, options.holeDiameterMm);
    if (options.numbers || options.holeCount > 0)
      benchmark::DoNotOptimize(MarkPieces(pieces, holes, options));
    slices = pieces.size();
  }
  state.counters["slices/s"] =
      benchmark::Counter(static_cast<double>(slices) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PiecePass)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The goal runs of --pack: arg 0 the bunny scaled 50x at 3 mm on 600 x 400
// mm, arg 1 the robot support at 2 mm on A4; margin 8, gap 4, as SVG sheets.
void BM_Pack(benchmark::State& state) {
  const bool bunny = state.range(0) == 0;
  const LoadedModel* model = bunny ? Model("bunny-70k.stl", 50) : Model("robot-support-750k.stl", 1);
  if (model == nullptr) {
    state.SkipWithError("model not found (shared models absent)");
    return;
  }
  const std::int64_t widthUm = bunny ? 600000 : 210000, heightUm = bunny ? 400000 : 297000;
  SilentSink sink('.');
  const std::vector<SlicePieces> pieces =
      CollectSlicePieces(*model, Settings(bunny ? 3 : 2, widthUm, heightUm), sink);
  PieceOptions options;
  options.pack = true;
  const std::vector<MarkedPiece> marked = MarkPieces(pieces, AlignHoles{}, options);
  SheetLayout layout;
  layout.widthMm = widthUm / 1000.0;
  layout.heightMm = heightUm / 1000.0;
  layout.dpiX = layout.dpiY = 600;
  PackedSheets packed;
  for (auto _ : state) packed = PackPieceSheets(marked, layout, 8, 4, false, options, sink);
  state.counters["pieces"] = static_cast<double>(marked.size());
  state.counters["sheets"] = packed.sheetCount;
  state.counters["area_bound"] = static_cast<double>(packed.areaBound);
}
BENCHMARK(BM_Pack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
