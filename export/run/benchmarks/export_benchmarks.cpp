// Every slice of robot-support-750k.stl at 0.1 mm to one A4 600 dpi PDF,
// through the same run, sheets, pipeline and writer as the program, written
// to /dev/null. Reports ms per page, pages per second and the peak resident
// memory against model image + height index + three pages; the same run to
// PNG files, ms per page (at most 3, beside the PDF's); the same run to SVG,
// slices per second; and for a cutter, SVG and DXF with a 0.2 mm kerf, slices
// per second of wall time and the CPU time per slice of both threads (the
// figure that holds when other work shares the cores).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "export/raster/pdf_writer.h"
#include "export/raster/png_writer.h"
#include "export/run/export_options.h"
#include "export/run/benchmarks/robot_model.h"
#include "export/run/sheet_pipeline.h"
#include "export/run/slice_run.h"
#include "export/sheets/ink_box.h"
#include "export/vector/dxf_sheet_writer.h"
#include "export/vector/svg_sheet_writer.h"
#include "model/model_bounds.h"
#include "model/stl_reader.h"

namespace {

RunSettings A4At600(bool svg) {
  RunSettings settings;
  settings.SliceIncrement = 0.1f;
  settings.metrics = {600, 600, SheetPixels(210000, 600), SheetPixels(297000, 600)};
  settings.makeBitmaps = !svg;
  settings.keepSegments = svg;
  return settings;
}

SheetLayout LayoutOf(const RunSettings& settings, const LoadedModel& model, std::uint32_t count) {
  SheetLayout layout;
  layout.widthPx = settings.metrics.PageWidthPx;
  layout.heightPx = settings.metrics.PageHeightPx;
  layout.dpiX = layout.dpiY = 600;
  layout.widthMm = 210;
  layout.heightMm = 297;
  layout.sliceCount = count;
  layout.ModelMinX = model.ModelMin.x;
  layout.ModelMinY = model.ModelMin.y;
  return layout;
}

// The whole run through the pipeline into `writer`; pages made.
std::uint32_t RunAll(const LoadedModel& model, const RunSettings& settings, SheetWriter& writer,
                     QuietSink& sink) {
  SliceRun run(model, settings, sink);
  if (!run.Start()) return 0;
  SheetPipeline pipeline(writer, LayoutOf(settings, model, run.SliceCount()));
  SliceResult slice;
  std::uint32_t pages = 0;
  while (run.Next(slice)) {
    pipeline.Push(std::move(slice));
    ++pages;
  }
  pipeline.Drain();
  writer.Finish();
  return pages;
}

void BM_RobotToA4Pdf(benchmark::State& state) {
  QuietSink sink;
  LoadedModel model;
  if (!LoadRobot(model, sink)) {
    state.SkipWithError("robot-support-750k.stl not found (shared models absent)");
    return;
  }
  const RunSettings settings = A4At600(false);
  std::uint32_t pages = 0, runs = 0;
  double seconds = 0;
  for (auto _ : state) {
    ++runs;
    std::FILE* out = std::fopen("/dev/null", "wb");
    PdfWriter writer(out, "robot", "benchmark");
    writer.LimitSliceInk(SliceInkLimit(settings.metrics, model.ModelMin, model.ModelMax));  // as the program
    const auto start = std::chrono::steady_clock::now();
    pages = RunAll(model, settings, writer, sink);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fclose(out);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double pageMb =
      settings.metrics.PageHeightPx * ((settings.metrics.PageWidthPx + 31) / 32 * 4.0) / 1e6;
  state.counters["pages"] = pages;
  state.counters["ms_per_page"] = seconds * 1000 / (static_cast<double>(pages) * runs);
  state.counters["pages_per_s"] = static_cast<double>(pages) * runs / seconds;
  state.counters["peak_rss_MB"] = usage.ru_maxrss / 1024.0;
  state.counters["model_MB"] = model.image.size / 1e6;
  state.counters["index_MB"] = model.index.MemoryBytes() / 1e6;
  state.counters["three_pages_MB"] = 3 * pageMb;
}
BENCHMARK(BM_RobotToA4Pdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same run to a folder of PNG files (on a temporary folder, as files
// are what the writer makes): ms per page beside the PDF's.
void BM_RobotToA4Png(benchmark::State& state) {
  QuietSink sink;
  LoadedModel model;
  if (!LoadRobot(model, sink)) {
    state.SkipWithError("robot-support-750k.stl not found (shared models absent)");
    return;
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "lamelor-export-png-benchmark";
  std::filesystem::create_directories(folder);
  const RunSettings settings = A4At600(false);
  std::uint32_t pages = 0, runs = 0;
  double seconds = 0;
  for (auto _ : state) {
    ++runs;
    PngWriter writer(folder.string(), 4);
    writer.LimitSliceInk(SliceInkLimit(settings.metrics, model.ModelMin, model.ModelMax));  // as the program
    const auto start = std::chrono::steady_clock::now();
    pages = RunAll(model, settings, writer, sink);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::filesystem::remove_all(folder);
  state.counters["pages"] = pages;
  state.counters["ms_per_page"] = seconds * 1000 / (static_cast<double>(pages) * runs);
  state.counters["pages_per_s"] = static_cast<double>(pages) * runs / seconds;
}
BENCHMARK(BM_RobotToA4Png)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RobotToSvg(benchmark::State& state) {
  QuietSink sink;
  LoadedModel model;
  if (!LoadRobot(model, sink)) {
    state.SkipWithError("robot-support-750k.stl not found (shared models absent)");
    return;
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "lamelor-export-svg-benchmark";
  std::filesystem::create_directories(folder);
  const RunSettings settings = A4At600(true);
  std::uint32_t pages = 0;
  for (auto _ : state) {
    SvgSheetWriter writer(folder.string(), 4, sink);
    pages = RunAll(model, settings, writer, sink);
  }
  std::filesystem::remove_all(folder);
  state.counters["slices_per_s"] =
      benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RobotToSvg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Arguments: 0 SVG, 1 DXF; the kerf in micrometres; 1 for the hairline style.
void BM_RobotForCutter(benchmark::State& state) {
  QuietSink sink;
  LoadedModel model;
  if (!LoadRobot(model, sink)) {
    state.SkipWithError("robot-support-750k.stl not found (shared models absent)");
    return;
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "lamelor-export-cutter-benchmark";
  std::filesystem::create_directories(folder);
  const RunSettings settings = A4At600(true);
  CutterOptions cutter;
  cutter.kerfMm = static_cast<double>(state.range(1)) / 1000;
  if (state.range(2) == 1) cutter.style = CutStyle::Hairline;
  std::uint32_t pages = 0;
  double cpu = 0;
  for (auto _ : state) {
    const double start = ProcessCpuSeconds();
    std::unique_ptr<SheetWriter> writer;
    if (state.range(0) == 0)
      writer = std::make_unique<SvgSheetWriter>(folder.string(), 4, sink, cutter);
    else
      writer = std::make_unique<DxfSheetWriter>(folder.string(), 4, sink, cutter);
    pages = RunAll(model, settings, *writer, sink);
    cpu += ProcessCpuSeconds() - start;
  }
  std::filesystem::remove_all(folder);
  state.counters["slices_per_s"] =
      benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["cpu_ms_per_slice"] = cpu * 1000 / (static_cast<double>(pages) * state.iterations());
}
BENCHMARK(BM_RobotForCutter)
    ->ArgNames({"dxf", "kerf_um", "hairline"})
    ->Args({0, 200, 0})
    ->Args({0, 200, 1})
    ->Args({1, 0, 0})
    ->Args({1, 200, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
