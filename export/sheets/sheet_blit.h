// One-bit drawing for composed sheets: exact pixel copies (optionally
// mirrored left-right), shrunk thumbnails, and the printed aids (filled
// boxes, crosses, rings, crop marks). Everything is clipped to the
// destination; ink is colour index 0, as the fill paints it.
#pragma once

#include <cstdint>

#include "export/sheets/sheet_layout.h"
#include "slicer/page_bitmap.h"

// Copies the pixels of `sourceRect` (both indexes, ink and paper) so that its
// top-left lands at (x, y); with `mirrored`, the rectangle's columns come in
// reverse order. Parts outside either bitmap are skipped, the rest keeps its
// place.
void CopyPixels(const PageBitmap& source, const PixelRect& sourceRect, PageBitmap& target, std::int32_t x,
                std::int32_t y, bool mirrored);

// Whether any pixel of `rect` (clipped to the bitmap) is ink.
bool HasInk(const PageBitmap& bitmap, const PixelRect& rect);

// Thumbnail of `sourceRect`: each `factor` x `factor` block becomes one pixel,
// ink when any pixel of the block is ink (thin walls stay visible), painted
// with its top-left at (x, y). factor >= 1.
void PaintShrunk(const PageBitmap& source, const PixelRect& sourceRect, std::int32_t factor,
                 PageBitmap& target, std::int32_t x, std::int32_t y);

void PaintRect(PageBitmap& bitmap, const PixelRect& rect);

// A cross filling `box`, arms `thickness` pixels wide through its centre.
void PaintCross(PageBitmap& bitmap, const PixelRect& box, std::int32_t thickness);

// A circle line inscribed in `box`, `thickness` pixels wide inwards.
void PaintRing(PageBitmap& bitmap, const PixelRect& box, std::int32_t thickness);
