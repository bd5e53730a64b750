// Every slice of robot-support-750k.stl at 0.1 mm to one A4 600 dpi PDF
// written to /dev/null, without and with the repair: the repaired run counts
// orienting the shells, the oriented cut, closing the outlines and the
// nonzero fill. Goal: the repaired run at most twice the plain one. Also the
// repair's own steps on their own: the shells once per model, and one
// slice's cut, closing and fill.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "export/raster/pdf_writer.h"
#include "export/run/export_options.h"
#include "export/run/benchmarks/robot_model.h"
#include "export/run/sheet_pipeline.h"
#include "export/run/slice_run.h"
#include "export/sheets/ink_box.h"
#include "model/model_bounds.h"
#include "model/stl_reader.h"
#include "slicer/shell_orientation.h"

namespace {

void BM_RobotToA4Pdf(benchmark::State& state) {
  const bool repair = state.range(0) != 0;
  QuietSink sink;
  LoadedModel model;
  if (!LoadRobot(model, sink)) {
    state.SkipWithError("robot-support-750k.stl not found (shared models absent)");
    return;
  }
  RunSettings settings;
  settings.SliceIncrement = 0.1f;
  settings.metrics = {600, 600, SheetPixels(210000, 600), SheetPixels(297000, 600)};
  settings.repair = repair;
  std::uint32_t pages = 0, repaired = 0;
  for (auto _ : state) {
    if (repair) model.shells = OrientShells(model.image);
    std::FILE* out = std::fopen("/dev/null", "wb");
    PdfWriter writer(out, "robot", "benchmark");
    writer.LimitSliceInk(SliceInkLimit(settings.metrics, model.ModelMin, model.ModelMax));
    SliceRun run(model, settings, sink);
    if (!run.Start()) {
      state.SkipWithError("the run did not start");
      return;
    }
    SheetLayout layout;
    layout.widthPx = settings.metrics.PageWidthPx;
    layout.heightPx = settings.metrics.PageHeightPx;
    layout.dpiX = layout.dpiY = 600;
    layout.widthMm = 210;
    layout.heightMm = 297;
    layout.sliceCount = run.SliceCount();
    layout.ModelMinX = model.ModelMin.x;
    layout.ModelMinY = model.ModelMin.y;
    {
      SheetPipeline pipeline(writer, layout);
      SliceResult slice;
      pages = 0;
      while (run.Next(slice)) {
        pipeline.Push(std::move(slice));
        ++pages;
      }
      pipeline.Drain();
    }
    writer.Finish();
    std::fclose(out);
    repaired = run.Repairs().repairedSlices;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["pages"] = pages;
  state.counters["repaired_slices"] = repaired;
  state.counters["peak_rss_MB"] = usage.ru_maxrss / 1024.0;
}
BENCHMARK(BM_RobotToA4Pdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_OrientShells(benchmark::State& state) {
  QuietSink sink;
  LoadedModel model;
  if (!LoadRobot(model, sink)) {
    state.SkipWithError("robot-support-750k.stl not found (shared models absent)");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(OrientShells(model.image).shellCount);
  state.counters["facets"] = TriangleCount(model.image);
}
BENCHMARK(BM_OrientShells)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
