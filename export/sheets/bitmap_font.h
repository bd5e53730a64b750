// A small built-in type for the aids printed beside the sections: labels,
// tile positions and thumbnail numbers in one-bit pages.
//
// Why not the platform's fonts: the pages must come out the same bits on
// every machine and Qt version, the sheet code must run without a
// QGuiApplication (the core stays window-free and its tests plain), and a
// handful of glyphs drawn as spans costs microseconds per page. The type is a
// 5 x 7 cell on a 6-pixel advance, scaled by whole pixels; characters without
// a glyph advance as a space.
#pragma once

#include <cstdint>
#include <string_view>

#include "slicer/page_bitmap.h"

inline constexpr std::int32_t kGlyphColumns = 5;
inline constexpr std::int32_t kGlyphRows = 7;
inline constexpr std::int32_t kGlyphAdvance = 6;  // one blank column between characters

// Width and height in pixels of `text` drawn at `scale` pixels per type dot
// (the last character's trailing blank column is not counted).
std::int32_t TextWidthPx(std::string_view text, std::int32_t scale);
inline std::int32_t TextHeightPx(std::int32_t scale) { return kGlyphRows * scale; }

// Whether every character of `text` has a glyph.
bool HasGlyphs(std::string_view text);

// Paints `text` in colour index 0 with its top-left corner at (x, y),
// clipped to the bitmap.
void DrawText(PageBitmap& bitmap, std::int32_t x, std::int32_t y, std::string_view text, std::int32_t scale);
