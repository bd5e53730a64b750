// From the tick that starts a page to the job handed to the print service:
// one slice of a 750k-facet model on a 600 dpi A4 page of the PDF file
// printer, through the real window (cut, fill, preview, print).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "ui/Unit1.h"
#include "ui/qt_printing.h"
#include "ui/tests/stub_outside_world.h"

namespace {

const char* const kModel = LAMELOR_MODELS_DIR "/robot-support-750k.stl";

class PdfFileWorld : public StubOutsideWorld {
 public:
  explicit PdfFileWorld(const std::string& folder) : printer(folder) {}
  CurrentPrinter printer;
  PrinterMetrics ReadPrinterMetrics() override { return printer.ReadMetrics(); }
  bool PrintSlicePage(const std::string& title, const PageBitmap* bitmap, std::int32_t x, std::int32_t y,
                      std::string& error) override {
    return printer.PrintPage(title, bitmap, x, y, error);
  }
};

long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Slice 17 of the model at increment 1 (z = 17.8, mid-height), every time.
void BM_TickToPrintedPage(benchmark::State& state, std::uint32_t colour, bool sendToPrinter) {
  if (!QFileInfo::exists(QString::fromUtf8(kModel))) {
    state.SkipWithError("robot-support-750k.stl not found (shared models absent)");
    return;
  }
  QTemporaryDir folder;
  ResetModuleState();
  PdfFileWorld world(folder.path().toStdString());
  TForm1 form(world);
  Form1 = &form;
  form.ReadPrinterMetrics();
  world.openAnswers.push_back(kModel);
  form.ButtonProcurarClick(form.ButtonProcurar);
  form.EditIncremento->setText(QStringLiteral("1"));
  form.ColorDialog->Color = colour;
  form.CheckBoxImprimir->setChecked(sendToPrinter);
  form.EditPrimeiraFatia->setText(QStringLiteral("17"));
  form.ButtonImprimirClick(form.ButtonImprimir);
  if (!world.boxes.empty() && world.boxes.back().kind == "error") {
    state.SkipWithError(world.boxes.back().text.c_str());
    return;
  }
  const long rssBefore = PeakRssKiB();
  for (auto _ : state) {
    form.EditProximaFatia->setText(QStringLiteral("17"));
    DelayElapsed = DelayTenths;  // this tick starts the page
    form.Timer1Timer(form.Timer1);
  }
  // What the page held: painted pixels of the last slice bitmap.
  std::int64_t painted = 0;
  if (SliceBitmap)
    for (std::int32_t r = 0; r < SliceBitmap->height; ++r)
      for (std::int32_t c = 0; c < SliceBitmap->width; ++c) painted += PixelIndex(*SliceBitmap, c, r) == 0;
  state.counters["painted_px"] = static_cast<double>(painted);
  state.counters["page_px"] = static_cast<double>(PageWidthPx) * PageHeightPx;
  state.counters["dpi"] = PrinterDpiX;
  state.counters["peak_rss_growth_MiB"] = static_cast<double>(PeakRssKiB() - rssBefore) / 1024.0;
  if (world.boxes.size() > 1) state.SkipWithError(world.boxes.back().text.c_str());
  Form1 = nullptr;
  ResetModuleState();
}

BENCHMARK_CAPTURE(BM_TickToPrintedPage, black, 0x000000u, true)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(BM_TickToPrintedPage, red, 0x0000FFu, true)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(BM_TickToPrintedPage, orange_shades, 0x3366CCu, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);
// The same tick with "Send to Printer" off: cut, fill and preview alone.
BENCHMARK_CAPTURE(BM_TickToPrintedPage, no_job, 0x000000u, false)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
