#include "export/sheets/ink_box.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "export/sheets/sheet_layout.h"

namespace {

// Padding bits past the width are index 1 like the paper, so a row holds
// ink exactly when one of its bytes is not all ones.
bool RowHasInk(const std::uint8_t* row, std::size_t bytes) {
  std::size_t b = 0;
  for (; b + 8 <= bytes; b += 8) {
    std::uint64_t word;
    __builtin_memcpy(&word, row + b, 8);
    if (word != ~std::uint64_t{0}) return true;
  }
  for (; b < bytes; ++b)
    if (row[b] != 0xFF) return true;
  return false;
}

}  // namespace

InkBox FindInkBox(const PageBitmap& bitmap) {
  return FindInkBox(bitmap, {0, 0, bitmap.width, bitmap.height});
}

InkBox FindInkBox(const PageBitmap& bitmap, const InkBox& limit) {
  InkBox box;
  if (bitmap.width < 1 || bitmap.height < 1 || !bitmap.bits) return box;
  // The limit in whole bytes of the bitmap's rows.
  const std::size_t rowBytes = static_cast<std::size_t>(bitmap.width + 7) / 8;
  const std::size_t firstByte = static_cast<std::size_t>(std::clamp(limit.left, 0, bitmap.width) / 8);
  const std::size_t endByte = std::min(
      rowBytes, static_cast<std::size_t>((std::int64_t{std::clamp(limit.right, 0, bitmap.width)} + 7) / 8));
  const std::int32_t firstRow = std::clamp(limit.top, 0, bitmap.height);
  const std::int32_t endRow = std::clamp(limit.bottom, 0, bitmap.height);
  if (firstByte >= endByte || firstRow >= endRow) return box;
  const std::size_t bytes = endByte - firstByte;
  const auto row = [&](std::int32_t r) {
    return bitmap.bits.get() + static_cast<std::size_t>(r) * bitmap.bytesPerLine + firstByte;
  };
  std::int32_t top = firstRow, bottom = endRow;
  while (top < bottom && !RowHasInk(row(top), bytes)) ++top;
  while (bottom > top && !RowHasInk(row(bottom - 1), bytes)) --bottom;
  if (top == bottom) return box;

  std::vector<std::uint8_t> ink(bytes, 0);
  for (std::int32_t r = top; r < bottom; ++r) {
    const std::uint8_t* bits = row(r);
    for (std::size_t b = 0; b < bytes; ++b) ink[b] |= static_cast<std::uint8_t>(~bits[b]);
  }
  std::size_t first = 0, last = bytes;
  while (first < last && ink[first] == 0) ++first;
  while (last > first && ink[last - 1] == 0) --last;
  box.top = top;
  box.bottom = bottom;
  box.left = static_cast<std::int32_t>((firstByte + first) * 8);
  // Column c is bit 7 - c % 8: the trailing zero bits of the last ink byte are white.
  const int trailingWhite = __builtin_ctz(static_cast<unsigned>(ink[last - 1]));
  box.right =
      std::min<std::int32_t>(static_cast<std::int32_t>((firstByte + last) * 8) - trailingWhite, bitmap.width);
  return box;
}

InkBox SliceInkLimit(const PrinterMetrics& metrics, const Float3& ModelMin, const Float3& ModelMax) {
  // Bounds that are no numbers place no footprint: no limit then.
  if (!std::isfinite(ModelMin.x) || !std::isfinite(ModelMin.y) || !std::isfinite(ModelMax.x) ||
      !std::isfinite(ModelMax.y))
    return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(),
            std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()};
  const PixelRect footprint = ModelFootprintInBitmap(metrics, ModelMin, ModelMax);
  constexpr std::int32_t kSpare = 8;
  constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max() - kSpare;
  return {-kSpare, -kSpare, std::min(footprint.Right(), kLargest) + kSpare,
          std::min(footprint.Bottom(), kLargest) + kSpare};
}
