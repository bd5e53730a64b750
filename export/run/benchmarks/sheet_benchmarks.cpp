// What the sheet options add to an export: the same slices of the large
// model cut, filled, composed and written to one PDF (to /dev/null), with no
// options and with each option. One thread, so the differences are the
// options' own work; the program overlaps writing with the next slice.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "export/raster/pdf_writer.h"
#include "export/sheets/sheet.h"
#include "export/sheets/sheet_composer.h"
#include "export/run/slice_run.h"
#include "model/model_bounds.h"
#include "model/stl_reader.h"

namespace {

class QuietSink : public MessageSink {
 public:
  void ShowError(const std::string&) override {}
  char DecimalSeparator() const override { return '.'; }
};

// robot-support-750k.stl, read once, with its height index.
const LoadedModel* Robot() {
  static std::unique_ptr<LoadedModel> model = [] {
    auto m = std::make_unique<LoadedModel>();
    QuietSink sink;
    if (ReadStlFile(std::string(LAMELOR_MODELS_DIR) + "/robot-support-750k.stl", m->image, sink) <= 0)
      return m;
    ComputeModelBounds(m->image, m->ModelMin, m->ModelMax);
    m->index = FacetHeightIndex::Build(m->image);
    return m;
  }();
  return model->image.empty() ? nullptr : model.get();
}

enum Options : int { kNone, kLabelMarks, kMirror, kNest, kTile, kOverview, kAll, kLabel, kMarks };

SheetOptions OptionsFor(int which) {
  SheetOptions o;
  o.label = which == kLabelMarks || which == kAll || which == kLabel;
  o.marks = o.dowels = which == kLabelMarks || which == kAll || which == kMarks;
  o.mirror = which == kMirror || which == kAll;
  o.nest = which == kNest;
  o.tile = which == kTile;
  o.overview = which == kOverview || which == kAll;
  return o;
}

// Every slice of the model at 0.1 mm (338 pages), A4 at 600 dpi.
void BM_ExportPdfPages(benchmark::State& state) {
  const LoadedModel* model = Robot();
  if (model == nullptr) {
    state.SkipWithError("robot-support-750k.stl not found (shared models absent)");
    return;
  }
  const SheetOptions options = OptionsFor(static_cast<int>(state.range(0)));
  QuietSink sink;
  RunSettings settings;
  settings.SliceIncrement = 0.1f;
  settings.metrics = {600, 600, 4960, 7015};
  const PrinterMetrics sheetMetrics = settings.metrics;
  if (options.tile) {
    const PixelRect footprint = ModelFootprintInBitmap(sheetMetrics, model->ModelMin, model->ModelMax);
    settings.metrics.PageWidthPx = footprint.width;
    settings.metrics.PageHeightPx = footprint.height;
  }
  std::int64_t pages = 0;
  for (auto _ : state) {
    std::FILE* out = std::fopen("/dev/null", "wb");
    PdfWriter writer(out, "robot", "benchmark");
    SliceRun run(*model, settings, sink);
    if (!run.Start()) {
      state.SkipWithError("the run did not start");
      std::fclose(out);
      return;
    }
    SheetPlan plan;
    std::unique_ptr<SheetComposer> composer;
    if (options.Any()) {
      PlanSheets(
          options,
          {sheetMetrics, model->ModelMin, model->ModelMax, 0, 0, run.SliceCount(), run.ExpectedPages(), 0, 4},
          plan, sink);
      composer = std::make_unique<SheetComposer>(plan);
    }
    SheetLayout layout{
        4960, 7015,          600, 600, 210, 297, run.SliceCount(), model->ModelMin.x, model->ModelMin.y,
        0,    composer.get()};
    SliceResult slice;
    while (run.Next(slice)) {
      for (const Sheet& sheet : ComposeSheets(slice, layout)) writer.WriteSheet(sheet);
      ++pages;
    }
    for (const Sheet& sheet : FinishSheets(layout)) writer.WriteSheet(sheet);
    writer.Finish();
    std::fclose(out);
  }
  state.SetItemsProcessed(pages);
}
BENCHMARK(BM_ExportPdfPages)
    ->ArgName("options")
    ->DenseRange(kNone, kMarks)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
