// Image1's painting: a scaled view of the one-bit page, sampled per exposed pixel.
#include "ui/preview_image.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;

QRgb Opaque(std::uint32_t tableEntry) { return 0xFF000000u | tableEntry; }

// True when some bit in [c0, c1) of `row` is 0 (colour index 0, the print
// colour). Set bits are white, so a byte of 0xFF holds no print colour.
bool HasPrintColor(const std::uint8_t* row, std::int64_t c0, std::int64_t c1) {
  std::int64_t c = c0;
  for (; c < c1 && (c & 7) != 0; ++c)
    if (!(row[c >> 3] & (0x80u >> (c & 7)))) return true;
  for (; c + 8 <= c1; c += 8)
    if (row[c >> 3] != 0xFF) return true;
  for (; c < c1; ++c)
    if (!(row[c >> 3] & (0x80u >> (c & 7)))) return true;
  return false;
}

}  // namespace

PreviewImage::PreviewImage(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewImage::ShowBlank() {
  bitmap_.reset();
  destination_ = {};
  update();
}

void PreviewImage::Draw(std::shared_ptr<const PageBitmap> bitmap, const QRect& destination) {
  bitmap_ = std::move(bitmap);
  destination_ = destination;
  update();
}

// Each preview pixel covers a block of page pixels; it takes the print
// colour when any pixel of its block has it (as a one-bit stretch that keeps
// black), so thin outlines survive strong shrinking.
QImage PreviewImage::Render(const QRect& area) const {
  QImage out(area.size(), QImage::Format_RGB32);
  out.fill(kWhite);
  if (!bitmap_ || !bitmap_->bits || destination_.isEmpty()) return out;
  const QRect visible = area & destination_;
  if (visible.isEmpty()) return out;

  const PageBitmap& page = *bitmap_;
  const std::int64_t pageW = page.width, pageH = page.height;
  const std::int64_t destW = destination_.width(), destH = destination_.height();
  const QRgb ink = Opaque(page.colorTable[0]);
  const QRgb paper = Opaque(page.colorTable[1]);

  // Page columns of each visible preview column, and the bytes they span.
  const int columns = visible.width();
  std::vector<std::int64_t> colStart(columns + 1);
  for (int i = 0; i <= columns; ++i) {
    const std::int64_t dx = visible.left() - destination_.left() + i;
    colStart[i] = std::min(pageW, dx * pageW / destW);
  }
  const std::int64_t firstByte = colStart[0] >> 3;
  const std::int64_t lastByte = (std::max(colStart[columns], colStart[0] + 1) - 1) >> 3;
  std::vector<std::uint8_t> merged(static_cast<std::size_t>(page.bytesPerLine));

  for (int y = visible.top(); y <= visible.bottom(); ++y) {
    const std::int64_t dy = y - destination_.top();
    const std::int64_t r0 = dy * pageH / destH;
    const std::int64_t r1 = std::min(pageH, std::max(r0 + 1, (dy + 1) * pageH / destH));
    if (r0 >= pageH) break;
    // AND the block's rows: a 0 bit survives if any row has it.
    std::fill(merged.begin() + firstByte, merged.begin() + lastByte + 1, std::uint8_t{0xFF});
    for (std::int64_t r = r0; r < r1; ++r) {
      const std::uint8_t* row = page.bits.get() + static_cast<std::size_t>(r) * page.bytesPerLine;
      for (std::int64_t b = firstByte; b <= lastByte; ++b) merged[b] &= row[b];
    }
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y - area.top())) + (visible.left() - area.left());
    for (int i = 0; i < columns; ++i) {
      const std::int64_t c0 = colStart[i];
      if (c0 >= pageW) break;
      const std::int64_t c1 = std::max(c0 + 1, colStart[i + 1]);
      line[i] = HasPrintColor(merged.data(), c0, c1) ? ink : paper;
    }
  }
  return out;
}

void PreviewImage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  for (const QRect& r : event->region()) painter.drawImage(r.topLeft(), Render(r));
}
