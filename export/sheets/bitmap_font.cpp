/*
 * Holds a small table of 5 × 7 glyphs and uses it to measure and paint text into one-bit pages.
 * FindGlyph looks a character up by linear search. TextWidthPx and DrawText share the same 6-dot
 * advance, so a measured width matches what is drawn. Each row of dots is painted as horizontal
 * spans.
 */
#include "export/sheets/bitmap_font.h"

#include <array>

namespace {

struct Glyph {
  char character;
  // One row per entry, top first; bit 4 is the leftmost dot.
  std::array<std::uint8_t, kGlyphRows> rows;
};

// Only what labels, tile positions and numbers need.
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'z', {0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F}},
    {'m', {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11}}, {'r', {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10}},
    {'c', {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E}},
};

// Returns null for any character not in the table, including the space.
const Glyph* FindGlyph(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.character == c) return &g;
  return nullptr;
}

}  // namespace

std::int32_t TextWidthPx(std::string_view text, std::int32_t scale) {
  if (text.empty()) return 0;
  // Counts n advances less the final blank column, then scales. For example, "12" at scale 2 gives
  // (2 × 6 − 1) × 2 = 22 pixels.
  return (static_cast<std::int32_t>(text.size()) * kGlyphAdvance - (kGlyphAdvance - kGlyphColumns)) * scale;
}

bool HasGlyphs(std::string_view text) {
  for (const char c : text)
    if (c != ' ' && FindGlyph(c) == nullptr) return false;
  return true;
}

void DrawText(PageBitmap& bitmap, std::int32_t x, std::int32_t y, std::string_view text, std::int32_t scale) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph* glyph = FindGlyph(text[i]);
    // A character without a glyph is skipped, but the next one still moves on, because `left` is
    // computed from i.
    if (glyph == nullptr) continue;
    const std::int32_t left = x + static_cast<std::int32_t>(i) * kGlyphAdvance * scale;
    for (std::int32_t row = 0; row < kGlyphRows; ++row) {
      const std::uint8_t dots = glyph->rows[row];
      // Runs of dots become one span each, `scale` pixel rows high.
      for (std::int32_t col = 0; col < kGlyphColumns;) {
        // The mask 0x10 >> col makes col 0 bit 4, the leftmost dot.
        if (!(dots & (0x10 >> col))) {
          ++col;
          continue;
        }
        std::int32_t end = col;
        while (end < kGlyphColumns && (dots & (0x10 >> end))) ++end;
        // Each dot row becomes `scale` pixel rows, and each run of dots becomes one span `scale`
        // pixels per dot wide.
        for (std::int32_t r = 0; r < scale; ++r)
          PaintSpan(bitmap, y + row * scale + r, left + col * scale, left + end * scale);
        col = end;
      }
    }
  }
}
