// Cost of one printed page: QPainter::begin, the bitmap, end, until the job
// is handed over (a written PDF file, or a job submitted to CUPS when
// CUPS_SERVER names a running server). A 600 dpi A4 page, 4958 x 7017.
//
// Each case also reports the process's peak resident memory; run one case
// per process (--benchmark_filter) to read a case's own peak.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cmath>

#include "ui/qt_printing.h"

namespace {

constexpr std::int32_t kPageWidth = 4958, kPageHeight = 7017;

double PeakRssMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A slice-like page: a ring of 150 mm outer and 90 mm inner diameter
// (3543 / 2126 pixels at 600 dpi) centred on the page.
std::unique_ptr<PageBitmap> RingPage(std::uint32_t printColor) {
  auto bitmap = CreatePageBitmap(kPageWidth, kPageHeight);
  SetPrintColor(*bitmap, printColor);
  const double cx = kPageWidth / 2.0, cy = kPageHeight / 2.0, outer = 3543 / 2.0, inner = 2126 / 2.0;
  for (std::int32_t r = 0; r < kPageHeight; ++r) {
    const double dy = r + 0.5 - cy;
    if (std::fabs(dy) >= outer) continue;
    const double o = std::sqrt(outer * outer - dy * dy);
    if (std::fabs(dy) < inner) {
      const double i = std::sqrt(inner * inner - dy * dy);
      PaintSpan(*bitmap, r, static_cast<std::int32_t>(cx - o), static_cast<std::int32_t>(cx - i));
      PaintSpan(*bitmap, r, static_cast<std::int32_t>(cx + i), static_cast<std::int32_t>(cx + o));
    } else {
      PaintSpan(*bitmap, r, static_cast<std::int32_t>(cx - o), static_cast<std::int32_t>(cx + o));
    }
  }
  return bitmap;
}

// The worst case: print colour on every row from edge to edge (stripes).
std::unique_ptr<PageBitmap> FullPage(std::uint32_t printColor) {
  auto bitmap = CreatePageBitmap(kPageWidth, kPageHeight);
  SetPrintColor(*bitmap, printColor);
  for (std::int32_t r = 0; r < kPageHeight; ++r)
    for (std::int32_t c = r % 7; c < kPageWidth; c += 7) PaintSpan(*bitmap, r, c, c + 3);
  return bitmap;
}

void PrintPages(benchmark::State& state, CurrentPrinter& printer, const PageBitmap& bitmap) {
  std::string error;
  for (auto _ : state) {
    if (!printer.PrintPage("Slice 1", &bitmap, 0, 0, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.counters["peak_rss_MB"] = PeakRssMegabytes();
}

void PdfFile(benchmark::State& state, std::unique_ptr<PageBitmap> (*page)(std::uint32_t),
             std::uint32_t colour) {
  QTemporaryDir folder;
  CurrentPrinter printer(folder.path().toStdString());
  const auto bitmap = page(colour);
  PrintPages(state, printer, *bitmap);
}

void Cups(benchmark::State& state, std::unique_ptr<PageBitmap> (*page)(std::uint32_t), std::uint32_t colour) {
  if (qEnvironmentVariableIsEmpty("CUPS_SERVER")) {
    state.SkipWithError("CUPS_SERVER not set (start scripts/private-cups.sh)");
    return;
  }
  CurrentPrinter printer;
  const auto bitmap = page(colour);
  PrintPages(state, printer, *bitmap);
}

constexpr std::uint32_t kBlack = 0x000000u, kRed = 0x0000FFu;

BENCHMARK_CAPTURE(PdfFile, ring_black, RingPage, kBlack)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PdfFile, ring_red, RingPage, kRed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PdfFile, full_black, FullPage, kBlack)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PdfFile, full_red, FullPage, kRed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cups, ring_black, RingPage, kBlack)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cups, ring_red, RingPage, kRed)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
