// RedrawPreview of an A4 page at 600 dpi (4958 x 7017) at every zoom, with
// one render of what the scroll box shows: the work of one typed offset digit.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

#include "ui/Unit1.h"
#include "ui/preview_image.h"
#include "ui/tests/stub_outside_world.h"

namespace {

constexpr std::int32_t kPageWidth = 4958;
constexpr std::int32_t kPageHeight = 7017;

// A filled disk with a hole: many rows with both colours.
std::shared_ptr<PageBitmap> RingPage() {
  // The page starts blank, filled with the colour 0x0000FF, at the full page size.
  std::shared_ptr<PageBitmap> page = CreateSliceBitmap(kPageWidth, kPageHeight, 0x0000FFu);
  // The ring sits at the page centre (2479, 3508.5); the outer radius of 2400 stays inside the
  // 2479-pixel half width.
  const double cx = kPageWidth / 2.0, cy = kPageHeight / 2.0, outer = 2400, inner = 1200;
  for (std::int32_t r = 0; r < kPageHeight; ++r) {
    const double dy = r - cy;
    // Rows above or below the ring get no span; row 0 has dy = -3508.5, past the outer radius.
    if (std::abs(dy) >= outer) continue;
    // Half the disk's width on this row. On the centre row (dy = 0) it is 2400, so the disk spans
    // columns 79 to 4879.
    const double wo = std::sqrt(outer * outer - dy * dy);
    // Rows that cross the hole get two spans, one on each side of it. On the centre row these run
    // from 79 to 1279 and from 3679 to 4879.
    if (std::abs(dy) < inner) {
      const double wi = std::sqrt(inner * inner - dy * dy);
      PaintSpan(*page, r, static_cast<std::int32_t>(cx - wo), static_cast<std::int32_t>(cx - wi));
      PaintSpan(*page, r, static_cast<std::int32_t>(cx + wi), static_cast<std::int32_t>(cx + wo));
    } else {
      PaintSpan(*page, r, static_cast<std::int32_t>(cx - wo), static_cast<std::int32_t>(cx + wo));
    }
  }
  return page;
}

void BM_RedrawPreview(benchmark::State& state) {
  StubOutsideWorld world;
  TForm1 form(world);
  Printer = {600, 600, kPageWidth, kPageHeight};
  SliceBitmap = RingPage();
  // Maps the benchmark argument 5, 10, …, 100 to combo index 0 … 19; for example, 25 selects index
  // 4.
  form.ComboBoxZoom->setCurrentIndex(static_cast<int>(state.range(0)) / 5 - 1);
  form.show();
  const float zoom = form.PreviewZoom();
  form.SizePreview(zoom);
  // Scrolled to the middle, where the ring is.
  form.ScrollBox1->horizontalScrollBar()->setValue(form.ScrollBox1->horizontalScrollBar()->maximum() / 2);
  form.ScrollBox1->verticalScrollBar()->setValue(form.ScrollBox1->verticalScrollBar()->maximum() / 2);
  // Cycles 0 to 9, so each iteration writes a different offset digit.
  int offset = 0;
  for (auto _ : state) {
    // With signals blocked, no handler tied to the edit runs on setText; only the explicit
    // RedrawPreview below is timed.
    form.EditOffsetX->blockSignals(true);
    form.EditOffsetX->setText(QString::number(offset++ % 10));
    form.EditOffsetX->blockSignals(false);
    const PageOffset page = form.RedrawPreview(zoom);
    benchmark::DoNotOptimize(page);
    // When scrolled, Image1 sits at a negative position, so minus its position is the top-left of
    // the visible part; intersecting with its rect clips the render to the image.
    const QRect viewport(-form.Image1->pos(), form.ScrollBox1->viewport()->size());
    QImage shown = form.Image1->Render(viewport & form.Image1->rect());
    benchmark::DoNotOptimize(shown.constBits());
  }
  // Drops the module's hold on the page, so the next case starts without it.
  SliceBitmap.reset();
}
// Twenty cases, one for each zoom argument from 5 to 100 in steps of 5.
BENCHMARK(BM_RedrawPreview)->DenseRange(5, 100, 5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is built, so the window runs without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
