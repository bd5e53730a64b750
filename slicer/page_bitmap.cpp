#include "slicer/page_bitmap.h"

#include <cassert>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Bytes of one row: whole 32-bit words, as Format_Mono wants. Done in size_t
// from a positive 32-bit width, so it cannot wrap.
std::size_t RowBytes(std::int32_t width) { return (static_cast<std::size_t>(width) + 31) / 32 * 4; }

}  // namespace

std::unique_ptr<PageBitmap> CreatePageBitmap(std::int32_t width, std::int32_t height) {
  auto bitmap = std::make_unique<PageBitmap>();
  if (width < 1 || height < 1) return bitmap;  // no pixels, no storage

  const std::size_t bytesPerLine = RowBytes(width);
  // The product needs 59 bits at most; still checked so that a 32-bit size_t
  // build refuses the page instead of allocating a wrapped size.
  if (bytesPerLine > std::numeric_limits<std::size_t>::max() / static_cast<std::size_t>(height))
    throw std::bad_array_new_length();
  const std::size_t totalBytes = bytesPerLine * static_cast<std::size_t>(height);

  // Uninitialised storage written once: a page is filled white in a single
  // pass, the padding bits too (they are never shown and stay index 1).
  bitmap->bits.reset(new std::uint8_t[totalBytes]);
  std::memset(bitmap->bits.get(), 0xFF, totalBytes);
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bytesPerLine = bytesPerLine;
  return bitmap;
}

void SetPrintColor(PageBitmap& bitmap, std::uint32_t printColor) {
  // The user's value is red, green, blue from the low byte up; the table wants
  // the bytes blue, green, red, 0, i.e. red and blue swap places.
  bitmap.colorTable[0] = ((printColor & 0xFFu) << 16) | (printColor & 0xFF00u) | ((printColor >> 16) & 0xFFu);
}

void PaintSpan(PageBitmap& bitmap, std::int32_t r, std::int32_t c1, std::int32_t c2) {
  if (r < 0 || r >= bitmap.height) return;
  if (c1 < 0) c1 = 0;
  if (c2 > bitmap.width) c2 = bitmap.width;
  if (c2 <= c1) return;

  std::uint8_t* row = bitmap.bits.get() + static_cast<std::size_t>(r) * bitmap.bytesPerLine;
  const std::size_t first = static_cast<std::size_t>(c1);
  const std::size_t end = static_cast<std::size_t>(c2);  // one past the last column
  std::size_t firstByte = first / 8;
  const std::size_t lastByte = (end - 1) / 8;
  // Most significant bit is the leftmost column: column c is bit 7 - c % 8.
  const std::uint8_t headMask = static_cast<std::uint8_t>(0xFFu >> (first % 8));
  const std::uint8_t tailMask = static_cast<std::uint8_t>(0xFFu << (7 - (end - 1) % 8));
  if (firstByte == lastByte) {
    row[firstByte] &= static_cast<std::uint8_t>(~(headMask & tailMask));
    return;
  }
  row[firstByte] &= static_cast<std::uint8_t>(~headMask);
  ++firstByte;
  if (lastByte > firstByte) std::memset(row + firstByte, 0, lastByte - firstByte);
  row[lastByte] &= static_cast<std::uint8_t>(~tailMask);
}

int PixelIndex(const PageBitmap& bitmap, std::int32_t column, std::int32_t row) {
  assert(column >= 0 && column < bitmap.width && row >= 0 && row < bitmap.height);
  const std::uint8_t byte =
      bitmap.bits[static_cast<std::size_t>(row) * bitmap.bytesPerLine + static_cast<std::size_t>(column) / 8];
  return (byte >> (7 - column % 8)) & 1;
}
