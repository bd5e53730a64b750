// A one-bit page image, laid out exactly as QImage::Format_Mono expects: rows
// from the top, most significant bit first, each row padded to 32 bits, so
// the window can show and print it without a copy. A set bit is colour index
// 1 (white); painting clears bits to index 0 (the print colour).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct PageBitmap {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::size_t bytesPerLine = 0;
  std::unique_ptr<std::uint8_t[]> bits;
  // Colour table entries as 32-bit values whose little-endian bytes are
  // blue, green, red, 0 (the same number as Qt's QRgb with alpha 0).
  std::uint32_t colorTable[2] = {0x000000u, 0xFFFFFFu};
};

// Every pixel at index 1, colour table black, white. Sizes below 1 give an
// empty bitmap with no storage. A page larger than memory allows raises
// std::bad_alloc from the allocator, as the platform's bitmap would raise its
// own exception; it is never handed back half made.
std::unique_ptr<PageBitmap> CreatePageBitmap(std::int32_t width, std::int32_t height);

// `printColor` as the user's colour value: red in the lowest byte, then green,
// then blue.
void SetPrintColor(PageBitmap& bitmap, std::uint32_t printColor);

// Paints columns c1 .. c2-1 of row r with index 0, clipped to the bitmap.
void PaintSpan(PageBitmap& bitmap, std::int32_t r, std::int32_t c1, std::int32_t c2);

// Colour index (0 or 1) of one pixel inside the bitmap.
int PixelIndex(const PageBitmap& bitmap, std::int32_t column, std::int32_t row);
