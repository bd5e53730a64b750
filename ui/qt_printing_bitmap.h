// Drawing a one-bit page onto a print device so that its bits and its print
// colour arrive exactly.
#pragma once

#include <cstdint>

#include "slicer/page_bitmap.h"

class QPainter;

// Rows per image strip of a coloured page: small enough that each strip's
// 32-bit copy stays in a few megabytes of reused memory.
inline constexpr std::int32_t kColourStripRows = 128;

// True when the page's colour table is exactly black, white: Qt's PDF engine
// then embeds the page as one 1-bit image, straight from the bitmap's bits.
bool IsBlackOnWhite(const PageBitmap& bitmap);

// Draws the bitmap unscaled with its top-left corner at (x, y) device pixels.
// Black pages go out as one 1-bit image. Other colours as lossless 32-bit
// strips of kColourStripRows rows, each cut into the column ranges that hold
// print colour (white paper between them is left out): Qt would otherwise
// turn the whole page into a lossy JPEG, or into a 140 MB 32-bit image when
// asked for lossless output.
void DrawPageBitmap(QPainter& painter, const PageBitmap& bitmap, std::int32_t x, std::int32_t y);
