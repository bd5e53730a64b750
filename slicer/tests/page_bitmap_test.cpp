#include "slicer/page_bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "slicer/tests/bitmap_text.h"

namespace {

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

TEST(CreatePageBitmap, RowsArePaddedToWholeWordsAndEveryPixelIsWhite) {
  struct Case {
    std::int32_t width, height;
    std::size_t bytesPerLine;  // ceil(width / 32) words of 4 bytes
  } cases[] = {{1, 1, 4}, {32, 2, 4}, {33, 3, 8}, {64, 1, 8}, {65, 2, 12}, {4958, 3, 620}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const auto bitmap = CreatePageBitmap(c.width, c.height);
    EXPECT_EQ(bitmap->width, c.width);
    EXPECT_EQ(bitmap->height, c.height);
    EXPECT_EQ(bitmap->bytesPerLine, c.bytesPerLine);
    ASSERT_NE(bitmap->bits, nullptr);
    // Every byte, padding included, is all ones: index 1 everywhere.
    for (std::size_t i = 0; i < c.bytesPerLine * static_cast<std::size_t>(c.height); ++i)
      ASSERT_EQ(bitmap->bits[i], 0xFF) << "byte " << i;
    EXPECT_EQ(bitmap->colorTable[0], 0x000000u);  // black
    EXPECT_EQ(bitmap->colorTable[1], 0xFFFFFFu);  // white
  }
}

TEST(CreatePageBitmap, SizesBelowOneGiveAnEmptyBitmapWithoutStorage) {
  struct Case {
    std::int32_t width, height;
  } cases[] = {{0, 5}, {5, 0}, {-1, 5}, {5, -1}, {kMin32, 1}, {1, kMin32}, {kMin32, kMin32}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const auto bitmap = CreatePageBitmap(c.width, c.height);
    EXPECT_EQ(bitmap->width, 0);
    EXPECT_EQ(bitmap->height, 0);
    EXPECT_EQ(bitmap->bytesPerLine, 0u);
    EXPECT_EQ(bitmap->bits, nullptr);
    PaintSpan(*bitmap, 0, 0, 10);  // clipped away: nothing to write to
  }
}

TEST(CreatePageBitmap, AFullPageAtSixHundredDpiHasItsCornersWhite) {
  // A4 printable area at 600 dpi: 4958 columns need 155 words per row.
  const auto bitmap = CreatePageBitmap(4958, 7017);
  EXPECT_EQ(bitmap->bytesPerLine, 620u);
  EXPECT_EQ(PixelIndex(*bitmap, 0, 0), 1);
  EXPECT_EQ(PixelIndex(*bitmap, 4957, 7016), 1);
}

TEST(SetPrintColor, SwapsRedAndBlueIntoTheTableOrder) {
  // The user's value holds red in its low byte; the table entry's bytes in
  // memory are blue, green, red, 0.
  struct Case {
    std::uint32_t printColor;
    std::uint32_t entry;
    std::uint8_t bytes[4];
  } cases[] = {
      {0x000000FFu, 0x00FF0000u, {0, 0, 255, 0}},         // red
      {0x0000FF00u, 0x0000FF00u, {0, 255, 0, 0}},         // green
      {0x00FF0000u, 0x000000FFu, {255, 0, 0, 0}},         // blue
      {0x00563412u, 0x00123456u, {0x56, 0x34, 0x12, 0}},  // blue 56, green 34, red 12
      {0xAB563412u, 0x00123456u, {0x56, 0x34, 0x12, 0}},  // a stray top byte does not reach the table
      {0x00FFFFFFu, 0x00FFFFFFu, {255, 255, 255, 0}},     // white
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printColor);
    const auto bitmap = CreatePageBitmap(8, 1);
    SetPrintColor(*bitmap, c.printColor);
    EXPECT_EQ(bitmap->colorTable[0], c.entry);
    EXPECT_EQ(bitmap->colorTable[1], 0xFFFFFFu);
    std::uint8_t bytes[4];
    std::memcpy(bytes, &bitmap->colorTable[0], 4);  // the build is little-endian, as Qt's QRgb tables are
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 4), std::vector<std::uint8_t>(c.bytes, c.bytes + 4));
  }
}

TEST(PaintSpan, PaintsColumnsFromFirstUpToButNotIncludingLastClippedToTheRow) {
  // A 20-column bitmap of three rows; every case paints row 1 only.
  struct Case {
    std::int32_t c1, c2;
    const char* row1;
  } cases[] = {
      {3, 7, "...####............."},      {0, 20, "####################"},
      {0, 1, "#..................."},      {19, 20, "...................#"},
      {8, 16, "........########...."},   // exactly the second byte
      {7, 9, ".......##..........."},    // across a byte boundary
      {5, 5, "...................."},    // empty
      {7, 3, "...................."},    // reversed: nothing
      {-10, 2, "##.................."},  // clipped on the left
      {18, 100, "..................##"},   {kMin32, kMax32, "####################"},
      {kMin32, 0, "...................."}, {20, kMax32, "...................."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.c1) + ".." + std::to_string(c.c2));
    const auto bitmap = CreatePageBitmap(20, 3);
    PaintSpan(*bitmap, 1, c.c1, c.c2);
    const std::vector<std::string> expected = {"....................", c.row1, "...................."};
    EXPECT_EQ(BitmapRows(*bitmap), expected);
  }
}

TEST(PaintSpan, RowsOutsideTheBitmapPaintNothing) {
  for (const std::int32_t r : {-1, 3, 4, kMin32, kMax32}) {
    SCOPED_TRACE(r);
    const auto bitmap = CreatePageBitmap(40, 3);
    PaintSpan(*bitmap, r, 0, 40);
    for (std::size_t i = 0; i < bitmap->bytesPerLine * 3; ++i)
      ASSERT_EQ(bitmap->bits[i], 0xFF) << "byte " << i;
  }
}

TEST(PaintSpan, LeftmostColumnIsTheMostSignificantBit) {
  // Format_Mono order: column 0 is bit 7 of byte 0, column 7 bit 0, column 8
  // bit 7 of byte 1; cleared bits are index 0.
  struct Case {
    std::int32_t column;
    std::size_t byte;
    std::uint8_t value;
  } cases[] = {{0, 0, 0x7F}, {7, 0, 0xFE}, {8, 1, 0x7F}, {33, 4, 0xBF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    const auto bitmap = CreatePageBitmap(40, 1);
    PaintSpan(*bitmap, 0, c.column, c.column + 1);
    for (std::size_t i = 0; i < bitmap->bytesPerLine; ++i)
      EXPECT_EQ(bitmap->bits[i], i == c.byte ? c.value : 0xFF);
  }
}

TEST(PaintSpan, SecondRowStartsOneRowOfBytesLater) {
  const auto bitmap = CreatePageBitmap(33, 2);  // 8 bytes per row
  PaintSpan(*bitmap, 1, 0, 33);
  const std::uint8_t expected[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                     0x00, 0x00, 0x00, 0x00, 0x7F, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(bitmap->bits.get(), expected, 16), 0);
}

}  // namespace
