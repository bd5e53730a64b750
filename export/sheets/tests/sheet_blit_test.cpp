// One-bit drawing against plain pixel-by-pixel references on awkward sizes
// and positions (bit offsets 0..7 on both sides, clipping on every edge).
#include "export/sheets/sheet_blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "export/sheets/bitmap_font.h"

namespace {

std::unique_ptr<PageBitmap> RandomBitmap(std::int32_t w, std::int32_t h, std::mt19937& random) {
  std::unique_ptr<PageBitmap> b = CreatePageBitmap(w, h);
  for (std::int32_t r = 0; r < h; ++r)
    for (std::int32_t c = 0; c < w; ++c)
      if (random() % 3 == 0) PaintSpan(*b, r, c, c + 1);
  return b;
}

bool Inside(const PageBitmap& b, std::int64_t c, std::int64_t r) {
  return c >= 0 && r >= 0 && c < b.width && r < b.height;
}

// Every pixel of both bitmaps, with the padding bits of the target untouched.
void ExpectSamePixels(const PageBitmap& actual, const PageBitmap& expected) {
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);
  for (std::int32_t r = 0; r < actual.height; ++r)
    for (std::int32_t c = 0; c < actual.width; ++c)
      ASSERT_EQ(PixelIndex(actual, c, r), PixelIndex(expected, c, r)) << "column " << c << " row " << r;
}

TEST(CopyPixels, EqualsPixelByPixelCopyForEveryBitOffsetClippedAndMirrored) {
  std::mt19937 random(20261215);
  const std::unique_ptr<PageBitmap> source = RandomBitmap(77, 23, random);
  struct Case {
    PixelRect from;
    std::int32_t x, y;
  };
  std::vector<Case> cases = {
      {{0, 0, 77, 23}, 0, 0},      // whole, aligned
      {{3, 2, 40, 10}, 13, 5},     // both misaligned
      {{8, 0, 64, 5}, 16, 0},      // both aligned, whole bytes
      {{-5, -3, 30, 10}, 2, 2},    // source clipped top-left
      {{60, 15, 30, 20}, 50, 40},  // source clipped bottom-right
      {{0, 0, 77, 23}, -9, -4},    // target clipped top-left
      {{0, 0, 77, 23}, 80, 50},    // target clipped bottom-right
      {{1, 1, 1, 1}, 99, 61},      // one pixel at the last column and row
  };
  for (int i = 0; i < 200; ++i)
    cases.push_back(
        {{static_cast<std::int32_t>(random() % 90) - 6, static_cast<std::int32_t>(random() % 30) - 4,
          static_cast<std::int32_t>(random() % 90), static_cast<std::int32_t>(random() % 30)},
         static_cast<std::int32_t>(random() % 120) - 10,
         static_cast<std::int32_t>(random() % 70) - 5});
  for (const bool mirrored : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.from.x) + "," + std::to_string(c.from.y) + " " +
                   std::to_string(c.from.width) + "x" + std::to_string(c.from.height) + " to " +
                   std::to_string(c.x) + "," + std::to_string(c.y) + (mirrored ? " mirrored" : ""));
      const std::unique_ptr<PageBitmap> target = RandomBitmap(100, 62, random);
      std::unique_ptr<PageBitmap> expected = CreatePageBitmap(100, 62);
      std::copy_n(target->bits.get(), target->bytesPerLine * 62, expected->bits.get());
      // Reference: target pixel (x + i, y + j) gets source pixel
      // (from.x + i, from.y + j), or (from.Right() - 1 - i, ...) mirrored,
      // wherever both lie inside their bitmaps.
      for (std::int32_t j = 0; j < c.from.height; ++j)
        for (std::int32_t i = 0; i < c.from.width; ++i) {
          const std::int64_t sc = mirrored ? c.from.Right() - 1 - i : c.from.x + i, sr = c.from.y + j;
          const std::int64_t tc = c.x + i, tr = c.y + j;
          if (!Inside(*source, sc, sr) || !Inside(*expected, tc, tr)) continue;
          const std::int32_t col = static_cast<std::int32_t>(tc), row = static_cast<std::int32_t>(tr);
          std::uint8_t& byte = expected->bits[row * expected->bytesPerLine + col / 8];
          const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (col % 8));
          byte = PixelIndex(*source, static_cast<std::int32_t>(sc), static_cast<std::int32_t>(sr))
                     ? (byte | mask)
                     : (byte & ~mask);
        }
      CopyPixels(*source, c.from, *target, c.x, c.y, mirrored);
      ExpectSamePixels(*target, *expected);
      // Padding bits past the last column stay as they were.
      for (std::int32_t r = 0; r < 62; ++r)
        EXPECT_EQ(target->bits[r * target->bytesPerLine + 12] & 0x0F,
                  expected->bits[r * expected->bytesPerLine + 12] & 0x0F);
    }
}

TEST(PaintShrunk, InkWhereAnyPixelOfTheBlockIsInk) {
  std::mt19937 random(7);
  // Sparse ink so that blocks of both kinds occur.
  std::unique_ptr<PageBitmap> source = CreatePageBitmap(83, 41);
  for (int k = 0; k < 40; ++k) {
    const std::int32_t c = random() % 83, r = random() % 41;
    PaintSpan(*source, r, c, c + 1);
  }
  for (const std::int32_t factor : {1, 2, 3, 7, 8, 100}) {
    SCOPED_TRACE(factor);
    const PixelRect from{5, 3, 70, 35};
    std::unique_ptr<PageBitmap> target = CreatePageBitmap(60, 60);
    PaintShrunk(*source, from, factor, *target, 4, 6);
    std::unique_ptr<PageBitmap> expected = CreatePageBitmap(60, 60);
    for (std::int32_t j = 0; j < from.height; ++j)
      for (std::int32_t i = 0; i < from.width; ++i)
        if (PixelIndex(*source, from.x + i, from.y + j) == 0)
          PaintSpan(*expected, 6 + j / factor, 4 + i / factor, 4 + i / factor + 1);
    ExpectSamePixels(*target, *expected);
  }
}

std::int32_t InkCount(const PageBitmap& b) {
  std::int32_t n = 0;
  for (std::int32_t r = 0; r < b.height; ++r)
    for (std::int32_t c = 0; c < b.width; ++c) n += PixelIndex(b, c, r) == 0;
  return n;
}

TEST(Marks, StayInsideTheirBoxAndMarkItsCentre) {
  const PixelRect box{10, 20, 41, 41};
  std::unique_ptr<PageBitmap> cross = CreatePageBitmap(80, 80);
  PaintCross(*cross, box, 3);
  // Two 41 x 3 bars sharing a 3 x 3 centre.
  EXPECT_EQ(InkCount(*cross), 2 * 41 * 3 - 9);
  EXPECT_FALSE(HasInk(*cross, {0, 0, 80, 20}));
  EXPECT_FALSE(HasInk(*cross, {0, 61, 80, 19}));
  EXPECT_EQ(PixelIndex(*cross, 30, 40), 0);

  std::unique_ptr<PageBitmap> ring = CreatePageBitmap(80, 80);
  PaintRing(*ring, box, 3);
  EXPECT_EQ(PixelIndex(*ring, 30, 40), 1);  // hollow centre
  EXPECT_EQ(PixelIndex(*ring, 10, 40), 0);  // left, top, right and bottom of the circle
  EXPECT_EQ(PixelIndex(*ring, 30, 20), 0);
  EXPECT_EQ(PixelIndex(*ring, 50, 40), 0);
  EXPECT_EQ(PixelIndex(*ring, 30, 60), 0);
  EXPECT_EQ(PixelIndex(*ring, 10, 20), 1);  // the box's corner is outside the circle
  EXPECT_FALSE(HasInk(*ring, {0, 0, 10, 80}));
  EXPECT_FALSE(HasInk(*ring, {51, 0, 29, 80}));
}

TEST(BitmapFont, LabelsHaveEveryGlyphAndStayInTheirBox) {
  for (const char* text : {"12/87  z 14.30 mm", "3/1000  r1 c2  z -0.25 mm", "0123456789"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(HasGlyphs(text));
    for (const std::int32_t scale : {1, 3, 8}) {
      std::unique_ptr<PageBitmap> b = CreatePageBitmap(1000, 100);
      DrawText(*b, 7, 9, text, scale);
      const PixelRect box{7, 9, TextWidthPx(text, scale), TextHeightPx(scale)};
      EXPECT_TRUE(HasInk(*b, box));
      EXPECT_FALSE(HasInk(*b, {0, 0, 1000, 9}));
      EXPECT_FALSE(HasInk(*b, {0, box.Bottom(), 1000, 100}));
      EXPECT_FALSE(HasInk(*b, {0, 0, 7, 100}));
      EXPECT_FALSE(HasInk(*b, {box.Right(), 0, 1000, 100}));
    }
  }
  // 17 characters at 6 dots each, less the last blank column, times 8.
  EXPECT_EQ(TextWidthPx("12/87  z 14.30 mm", 8), (17 * 6 - 1) * 8);
  EXPECT_FALSE(HasGlyphs("Slice"));
}

}  // namespace
