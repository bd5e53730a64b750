// What the piece options cost: the first pass (every slice cut, chained and
// split into pieces, no fill) of the large model at 0.1 mm, the numbers and
// holes placed on its pieces, the packed layout of the goal runs (the sheets
// each takes and its area bound as counters), and the cutter's goal run as
// the whole program makes it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "export/run/benchmarks/robot_model.h"
#include "export/run/export_options.h"
#include "export/run/export_run.h"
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

// The cutter's goal run as the program makes it, from reading the file to the
// last file written: the robot support at 0.1 mm with a 0.2 mm kerf, numbers
// and two 2 mm alignment holes; arg 0 SVG, 1 DXF. Goal: 500 slices a second.
// The run's warnings (two kerf merges) go to /dev/null.
void BM_CutterGoalRun(benchmark::State& state) {
  ExportOptions options;
  options.modelFile = kModel;  // robot_model.h also sets the program's heap settings
  if (!std::filesystem::exists(options.modelFile)) {
    state.SkipWithError("robot-support-750k.stl not found (shared models absent)");
    return;
  }
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lamelor-cutter-goal-run";
  options.output = folder.string();
  options.force = true;
  options.quiet = true;
  options.incrementText = "0.1";
  options.format = state.range(0) == 0 ? ExportFormat::kSvg : ExportFormat::kDxf;
  options.cutter.kerfMm = 0.2;
  options.pieces.numbers = true;
  options.pieces.holeCount = 2;
  options.pieces.holeDiameterMm = 2;
  std::fflush(stderr);
  const int savedStderr = dup(STDERR_FILENO);
  const int devNull = open("/dev/null", O_WRONLY);
  dup2(devNull, STDERR_FILENO);
  int status = 0;
  for (auto _ : state) status = RunExport(options);
  dup2(savedStderr, STDERR_FILENO);
  close(devNull);
  close(savedStderr);
  std::uint32_t slices = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) slices += entry.is_regular_file();
  std::filesystem::remove_all(folder);
  if (status != 0) state.SkipWithError("the run failed");
  state.counters["slices_per_s"] =
      benchmark::Counter(static_cast<double>(slices), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CutterGoalRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
