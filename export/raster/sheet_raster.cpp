#include "export/raster/sheet_raster.h"

#include <algorithm>
#include <cstring>

namespace {

// Eight bitmap columns starting at `column` (any integer) of one bitmap
// row; columns outside the bitmap's storage read as white. Padding columns
// past the width are white in the bitmap itself.
std::uint8_t EightColumns(const std::uint8_t* row, std::int64_t rowBytes, std::int64_t column) {
  const std::int64_t byte = column >= 0 ? column / 8 : -((-column + 7) / 8);
  const int shift = static_cast<int>(column - byte * 8);  // 0..7
  const auto load = [&](std::int64_t b) -> unsigned { return b >= 0 && b < rowBytes ? row[b] : 0xFFu; };
  const unsigned pair = (load(byte) << 8) | load(byte + 1);
  return static_cast<std::uint8_t>(pair >> (8 - shift));
}

// Division by 8 rounded toward minus infinity.
std::int64_t FloorDiv8(std::int64_t v) { return v >= 0 ? v / 8 : -((-v + 7) / 8); }

}  // namespace

void SheetRow(const Sheet& sheet, std::int32_t row, std::uint8_t* out) {
  const std::int64_t bytes = (std::int64_t{sheet.widthPx} + 7) / 8;
  std::memset(out, 0xFF, static_cast<std::size_t>(bytes));
  for (const PlacedBitmap& placed : sheet.bitmaps) {
    const PageBitmap& bitmap = *placed.bitmap;
    const std::int64_t r = std::int64_t{row} - placed.y;
    if (r < 0 || r >= bitmap.height || !bitmap.bits) continue;
    const std::uint8_t* source = bitmap.bits.get() + static_cast<std::size_t>(r) * bitmap.bytesPerLine;
    const std::int64_t rowBytes = static_cast<std::int64_t>(bitmap.bytesPerLine);
    // Only the sheet bytes the bitmap reaches; ink is the AND of white and the bitmap.
    const std::int64_t firstByte = std::max<std::int64_t>(0, placed.x / 8 - 1);
    const std::int64_t lastByte =
        std::min<std::int64_t>(bytes, (std::int64_t{placed.x} + bitmap.width) / 8 + 2);
    // Sheet byte b shows bitmap byte b + skip shifted left by `shift` bits
    // (with the next byte's high bits): the same for every b, so bytes whose
    // source lies wholly inside the row are read directly, the rest through
    // EightColumns.
    const std::int64_t skip = FloorDiv8(-std::int64_t{placed.x});
    const int shift = static_cast<int>(-std::int64_t{placed.x} - skip * 8);
    const std::int64_t inside = std::min(lastByte, std::max(firstByte, -skip));
    const std::int64_t insideEnd =
        std::max(inside, std::min(lastByte, rowBytes - skip - (shift != 0 ? 1 : 0)));
    for (std::int64_t b = firstByte; b < inside; ++b)
      out[b] &= EightColumns(source, rowBytes, b * 8 - placed.x);
    if (shift == 0) {
      for (std::int64_t b = inside; b < insideEnd; ++b) out[b] &= source[b + skip];
    } else {
      for (std::int64_t b = inside; b < insideEnd; ++b)
        out[b] &=
            static_cast<std::uint8_t>((source[b + skip] << shift) | (source[b + skip + 1] >> (8 - shift)));
    }
    for (std::int64_t b = insideEnd; b < lastByte; ++b)
      out[b] &= EightColumns(source, rowBytes, b * 8 - placed.x);
  }
  if (sheet.widthPx % 8 != 0) out[bytes - 1] |= static_cast<std::uint8_t>(0xFFu >> (sheet.widthPx % 8));
}
