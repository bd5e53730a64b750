#include "ui/qt_printing_bitmap.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <vector>

#include "ui/qt_printing.h"

namespace {

constexpr QRgb kOpaque = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFu;

// White gaps narrower than this many bytes (8 pixels each) stay inside one
// image: another image costs more than the white it would leave out.
constexpr std::int32_t kMinGapBytes = 32;

struct Segment {
  std::int32_t x0, x1;  // columns [x0, x1), x0 a multiple of 8
};

// The column ranges of a strip that hold print colour. Padding bits past
// the width never count.
void InkSegments(const PageBitmap& bitmap, std::int32_t top, std::int32_t rows,
                 std::vector<std::uint8_t>& ink, std::vector<Segment>& segments) {
  const std::int32_t bytes = (bitmap.width + 7) / 8;
  ink.assign(static_cast<std::size_t>(bytes), 0);
  for (std::int32_t r = top; r < top + rows; ++r) {
    const std::uint8_t* row = bitmap.bits.get() + static_cast<std::size_t>(r) * bitmap.bytesPerLine;
    for (std::int32_t b = 0; b < bytes; ++b) ink[b] |= static_cast<std::uint8_t>(~row[b]);
  }
  if (bitmap.width % 8 != 0) ink[bytes - 1] &= static_cast<std::uint8_t>(0xFFu << (8 - bitmap.width % 8));

  segments.clear();
  std::int32_t b = 0;
  while (b < bytes) {
    while (b < bytes && ink[b] == 0) ++b;
    if (b == bytes) break;
    const std::int32_t first = b;
    std::int32_t last = b;
    for (std::int32_t gap = 0; b < bytes && gap < kMinGapBytes; ++b) {
      if (ink[b] != 0) {
        last = b;
        gap = 0;
      } else {
        ++gap;
      }
    }
    b = last + 1;
    // Column c is bit 7 - c % 8: the trailing zeros of the last ink byte
    // are the white columns after the last painted one.
    const std::int32_t end = last * 8 + 8 - __builtin_ctz(static_cast<unsigned>(ink[last]));
    segments.push_back({first * 8, std::min(end, bitmap.width)});
  }
}

// Writes columns [x0, x1) of one bitmap row as 32-bit pixels; x0 is a
// multiple of 8 so every source byte expands to eight pixels.
void ExpandRow(const std::uint8_t* row, std::int32_t x0, std::int32_t x1, const std::array<QRgb, 2>& colours,
               QRgb* out) {
  std::int32_t x = x0;
  for (; x + 8 <= x1; x += 8) {
    const unsigned byte = row[x / 8];
    for (int bit = 0; bit < 8; ++bit) *out++ = colours[(byte >> (7 - bit)) & 1u];
  }
  for (; x < x1; ++x) *out++ = colours[(row[x / 8] >> (7 - x % 8)) & 1u];
}

void DrawColourStrips(QPainter& painter, const PageBitmap& bitmap, std::int32_t x, std::int32_t y) {
  const std::array<QRgb, 2> colours = {kOpaque | bitmap.colorTable[0], kOpaque | bitmap.colorTable[1]};
  // White index-1 pixels are the paper itself and need no image; any other
  // background colour has to be drawn everywhere.
  const bool paperBackground = (bitmap.colorTable[1] & kWhite) == kWhite;
  std::vector<QRgb> strip(static_cast<std::size_t>(bitmap.width) * kColourStripRows);
  std::vector<std::uint8_t> ink;
  std::vector<Segment> segments;

  painter.save();
  // Exact colours: Qt writes lossless image data only with this hint.
  painter.setRenderHint(QPainter::LosslessImageRendering, true);
  for (std::int32_t top = 0; top < bitmap.height; top += kColourStripRows) {
    const std::int32_t rows = std::min(kColourStripRows, bitmap.height - top);
    if (paperBackground) {
      InkSegments(bitmap, top, rows, ink, segments);
    } else {
      segments.assign(1, Segment{0, bitmap.width});
    }
    for (const Segment& segment : segments) {
      const std::int32_t width = segment.x1 - segment.x0;
      for (std::int32_t r = 0; r < rows; ++r) {
        ExpandRow(bitmap.bits.get() + static_cast<std::size_t>(top + r) * bitmap.bytesPerLine, segment.x0,
                  segment.x1, colours, strip.data() + static_cast<std::size_t>(r) * width);
      }
      // A new QImage per piece: the PDF engine caches images by their key,
      // so reusing one image object would repeat the first piece.
      const QImage image(reinterpret_cast<const uchar*>(strip.data()), width, rows,
                         static_cast<qsizetype>(width) * 4, QImage::Format_RGB32);
      painter.drawImage(QPoint(x + segment.x0, y + top), image);
    }
  }
  painter.restore();
}

}  // namespace

bool IsBlackOnWhite(const PageBitmap& bitmap) {
  return (bitmap.colorTable[0] & kWhite) == 0 && (bitmap.colorTable[1] & kWhite) == kWhite;
}

void DrawPageBitmap(QPainter& painter, const PageBitmap& bitmap, std::int32_t x, std::int32_t y) {
  if (bitmap.width < 1 || bitmap.height < 1 || !bitmap.bits) return;
  if (IsBlackOnWhite(bitmap)) {
    painter.drawImage(QPoint(x, y), WrapPageBitmap(bitmap));
  } else {
    DrawColourStrips(painter, bitmap, x, y);
  }
}
