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

// First and last column (inclusive) of a row holding index 0, or false.
// Bits past the width are padding and never count.
bool PaintedColumns(const std::uint8_t* row, std::int32_t width, std::int32_t& first, std::int32_t& last) {
  const std::int32_t fullBytes = width / 8;
  const int tailBits = width % 8;
  std::int32_t firstByte = -1, lastByte = -1;
  std::uint8_t firstInk = 0, lastInk = 0;
  for (std::int32_t b = 0; b < fullBytes; ++b) {
    if (row[b] != 0xFF) {
      firstByte = b;
      firstInk = static_cast<std::uint8_t>(~row[b]);
      break;
    }
  }
  std::uint8_t tailInk = 0;
  if (tailBits != 0) tailInk = static_cast<std::uint8_t>(~row[fullBytes] & (0xFFu << (8 - tailBits)));
  if (firstByte < 0 && tailInk == 0) return false;
  if (tailInk != 0) {
    lastByte = fullBytes;
    lastInk = tailInk;
    if (firstByte < 0) {
      firstByte = fullBytes;
      firstInk = tailInk;
    }
  } else {
    for (std::int32_t b = fullBytes - 1; b >= firstByte; --b) {
      if (row[b] != 0xFF) {
        lastByte = b;
        lastInk = static_cast<std::uint8_t>(~row[b]);
        break;
      }
    }
  }
  // Column c is bit 7 - c % 8: the leading zeros of the ink byte give the
  // first column, its trailing zeros the last.
  first = firstByte * 8 + (__builtin_clz(static_cast<unsigned>(firstInk)) - 24);
  last = lastByte * 8 + 7 - __builtin_ctz(static_cast<unsigned>(lastInk));
  return true;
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
  // White index-1 pixels are the paper itself and need no strip; any other
  // background colour has to be drawn everywhere.
  const bool paperBackground = (bitmap.colorTable[1] & kWhite) == kWhite;
  std::vector<QRgb> strip(static_cast<std::size_t>(bitmap.width) * kColourStripRows);

  painter.save();
  // Exact colours: Qt writes lossless image data only with this hint.
  painter.setRenderHint(QPainter::LosslessImageRendering, true);
  for (std::int32_t top = 0; top < bitmap.height; top += kColourStripRows) {
    const std::int32_t rows = std::min(kColourStripRows, bitmap.height - top);
    std::int32_t first = bitmap.width, last = -1;
    if (paperBackground) {
      for (std::int32_t r = top; r < top + rows; ++r) {
        std::int32_t f, l;
        if (PaintedColumns(bitmap.bits.get() + static_cast<std::size_t>(r) * bitmap.bytesPerLine, bitmap.width,
                           f, l)) {
          first = std::min(first, f);
          last = std::max(last, l);
        }
      }
      if (last < 0) continue;
    } else {
      first = 0;
      last = bitmap.width - 1;
    }
    const std::int32_t x0 = first / 8 * 8;
    const std::int32_t x1 = last + 1;
    const std::int32_t stripWidth = x1 - x0;
    for (std::int32_t r = 0; r < rows; ++r) {
      ExpandRow(bitmap.bits.get() + static_cast<std::size_t>(top + r) * bitmap.bytesPerLine, x0, x1, colours,
                strip.data() + static_cast<std::size_t>(r) * stripWidth);
    }
    // A new QImage per strip: the PDF engine caches images by their key, so
    // reusing one image object would repeat the first strip.
    const QImage image(reinterpret_cast<const uchar*>(strip.data()), stripWidth, rows,
                       static_cast<qsizetype>(stripWidth) * 4, QImage::Format_RGB32);
    painter.drawImage(QPoint(x + x0, y + top), image);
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
