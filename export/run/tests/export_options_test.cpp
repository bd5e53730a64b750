// The option values with a syntax of their own, and the sheet's pixel size.
#include "export/run/export_options.h"

#include <gtest/gtest.h>

namespace {

TEST(SheetPixels, PaperTimesResolutionTruncated) {
  struct Case {
    std::int64_t um;
    std::int32_t dpi;
    std::int32_t pixels;
  } const cases[] = {
      {210000, 600, 4960},  // 210 / 25.4 x 600 = 4960.63
      {297000, 600, 7015},  // 7015.75: truncated, not rounded
      {215900, 600, 5100},  // Letter's 8.5 inches exactly
      {279400, 300, 3300},  // 11 inches exactly
      {254000, 100, 1000},  // exactly 10 inches: no floating-point shortfall
      {25399, 1000, 999},   // a micrometre short of an inch
      {210000, 0, 0},       // resolution below 1: the page-fit test reports it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.um);
    EXPECT_EQ(SheetPixels(c.um, c.dpi), c.pixels);
  }
}

TEST(ReadPaper, NamesAndMillimetres) {
  struct Case {
    const char* text;
    bool ok;
    std::int64_t w, h;
  } const cases[] = {
      {"A4", true, 210000, 297000},
      {"a4", true, 210000, 297000},
      {"Letter", true, 215900, 279400},
      {"254x254", true, 254000, 254000},
      {"100.5X20.125", true, 100500, 20125},
      {"0x10", false, 0, 0},
      {"10x", false, 0, 0},
      {"x10", false, 0, 0},
      {"10.1234x5", false, 0, 0},
      {"-10x5", false, 0, 0},
      // ISO 216 and the ANSI sizes, in millimetres as their standards give them.
      {"A3", true, 297000, 420000},
      {"a5", true, 148000, 210000},
      {"Legal", true, 215900, 355600},
      {"TABLOID", true, 279400, 431800},
      {"A6", false, 0, 0},
      {"10.x5", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<PaperSize> paper = ReadPaper(c.text);
    ASSERT_EQ(paper.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(paper->widthUm, c.w);
      EXPECT_EQ(paper->heightUm, c.h);
    }
  }
}

// The window's number reading (TextToReal) takes the longest leading number:
// "2abc" is 2 there, "abc" nothing at all.
TEST(HasLeadingNumber, AsTheWindowReadsANumber) {
  for (const char* text : {"1", "2abc", " 0.5", "-3", "+.5", "5.", "1e-9", "\t7"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(HasLeadingNumber(text));
  }
  for (const char* text : {"", "abc", "-", ".", "+.", "e5", "nan", "inf", "x1"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(HasLeadingNumber(text));
  }
}

TEST(ReadColour, RedLandsInTheLowestByte) {
  EXPECT_EQ(ReadColour("000000"), 0u);
  EXPECT_EQ(ReadColour("FF0000"), 0x0000FFu);
  EXPECT_EQ(ReadColour("#00ff00"), 0x00FF00u);
  EXPECT_EQ(ReadColour("123456"), 0x563412u);
  EXPECT_FALSE(ReadColour("12345"));
  EXPECT_FALSE(ReadColour("12345G"));
  EXPECT_FALSE(ReadColour("-12345"));
}

TEST(ReadDpiAndOffset, WholeNumbers) {
  std::int32_t x = -1, y = -1;
  EXPECT_TRUE(ReadDpi("300", x, y));
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 300);
  EXPECT_TRUE(ReadDpi("600,300", x, y));
  EXPECT_EQ(x, 600);
  EXPECT_EQ(y, 300);
  EXPECT_TRUE(ReadDpi("0", x, y));  // the page-fit test's resolution message, not a syntax error
  EXPECT_FALSE(ReadDpi("6OO", x, y));
  EXPECT_FALSE(ReadDpi("600,", x, y));
  EXPECT_FALSE(ReadDpi("", x, y));

  EXPECT_TRUE(ReadOffset("10,2", x, y));
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 2);
  EXPECT_FALSE(ReadOffset("-1,2", x, y));  // the window's fields take digits only
  EXPECT_FALSE(ReadOffset("1.5,2", x, y));
  EXPECT_FALSE(ReadOffset("10", x, y));
  EXPECT_FALSE(ReadOffset("1234567890,1", x, y));
}

TEST(ReadTransformStep, AxisPicksTheButton) {
  const std::optional<TransformStep> scaleY = ReadTransformStep("y:2.5", false);
  ASSERT_TRUE(scaleY);
  EXPECT_EQ(scaleY->tag, kScaleY);
  EXPECT_EQ(scaleY->valueText, "2.5");
  const std::optional<TransformStep> rotateZ = ReadTransformStep("Z:-90", true);
  ASSERT_TRUE(rotateZ);
  EXPECT_EQ(rotateZ->tag, kRotateZ);
  EXPECT_EQ(rotateZ->valueText, "-90");
  EXPECT_FALSE(ReadTransformStep("w:1", false));
  EXPECT_FALSE(ReadTransformStep("x2", true));
}

}  // namespace
