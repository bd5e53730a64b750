/*
 * Checks the preview geometry helpers against exact float results: the zoom of each list index,
 * the preview size of a page at that zoom, the pixels-per-millimetre factor of a resolution, and
 * the slice offsets on preview and page. Expected values are truncated products, so a product one
 * ulp below a whole number must land on the lower integer.
 */
#include "print/preview_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// One row: a zoom list index and the exact float PreviewZoomForIndex must return; index -1 gives
// zero.
struct ZoomCase {
  int index;
  float expected;
};

// (index + 1) x 0.05 rounded to float: the quarters are exact, 35% and 45%
// are the floats just below 0.35 and 0.45.
const ZoomCase kZoomCases[] = {
    {-1, 0.0f},  {0, 0.0500000007450580596923828125f}, {4, 0.25f}, {6, 0.3499999940395355224609375f},
    {8, 0.449999988079071044921875f}, {9, 0.5f}, {19, 1.0f},
};

TEST(PreviewZoomForIndex, Table) {
  for (const ZoomCase& c : kZoomCases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(PreviewZoomForIndex(c.index), c.expected);
  }
}

struct SizeCase {
  std::int32_t page;
  int zoomIndex;
  std::int32_t expected;
};

// Square pages, so one expected value covers width and height; the rows at items 6 and 8 fail if
// the product is rounded instead of truncated.
const SizeCase kSizeCases[] = {
    {4960, 6, 1735},  // 1735.99997, not 1736
    {4960, 8, 2231},  // 2231.99994, not 2232
    {1000, 6, 349},   // 349.99999
    {4960, 19, 4960},
    {4960, -1, 0},
    {0, 19, 0},
};

TEST(SizePreviewFor, TruncatedProducts) {
  for (const SizeCase& c : kSizeCases) {
    SCOPED_TRACE(testing::Message() << c.page << " at item " << c.zoomIndex);
    const PreviewSize size = SizePreviewFor(c.page, c.page, PreviewZoomForIndex(c.zoomIndex));
    EXPECT_EQ(size.width, c.expected);
    EXPECT_EQ(size.height, c.expected);
  }
  // Width and height get different products from the one zoom, each truncated on its own.
  const PreviewSize a4 = SizePreviewFor(4958, 7017, PreviewZoomForIndex(6));
  EXPECT_EQ(a4.width, 1735);   // 1735.29997
  EXPECT_EQ(a4.height, 2455);  // 2455.94996
}

TEST(MillimetreFactor, IsTheFloatOfDpiOver254Tenths) {
  EXPECT_EQ(MillimetreFactor(600), 23.62204742431640625f);  // 23.6220472440944882 rounded to float
  EXPECT_EQ(MillimetreFactor(254), 10.0f);
  EXPECT_EQ(MillimetreFactor(0), 0.0f);
}

// preview and page are the expected offsets on both axes, since every row passes the same offset
// and 600 dpi for x and y.
struct OffsetCase {
  const char* name;
  std::int32_t offset;
  int zoomIndex;
  bool millimetres;
  std::int32_t preview, page;
};

// 600 dpi; the factor is 23.62204742431640625.
const OffsetCase kOffsetCases[] = {
    {"10 mm", 10, 0, true, 11, 236},         // 10 x 0.05000000075 x 23.622 = 11.81; 236.22
    {"1 mm", 1, 0, true, 1, 23},             // 1.18; 23.62
    {"10 mm at 100%", 10, 19, true, 236, 236},
    {"0 mm", 0, 6, true, 0, 0},
    {"100 px at 5%", 100, 0, false, 5, 100},  // 5.0000000745
    {"20 px at 35%", 20, 6, false, 6, 20},    // 6.99999988, not 7
    {"pixels at 100%", 123, 19, false, 123, 123},
    // Beyond the design, but clipped rather than undefined.
    {"huge millimetres", 2147483647, 19, true, 2147483647, 2147483647},
};

TEST(ComputeSliceOffsets, BothUnits) {
  for (const OffsetCase& c : kOffsetCases) {
    SCOPED_TRACE(c.name);
    const SliceOffsets offsets =
        ComputeSliceOffsets(c.offset, c.offset, PreviewZoomForIndex(c.zoomIndex), c.millimetres, 600, 600);
    EXPECT_EQ(offsets.PreviewOffsetX, c.preview);
    EXPECT_EQ(offsets.PreviewOffsetY, c.preview);
    EXPECT_EQ(offsets.PageOffsetX, c.page);
    EXPECT_EQ(offsets.PageOffsetY, c.page);
  }
}

TEST(ComputeSliceOffsets, EachAxisUsesItsOwnResolution) {
  // At zoom 1 with 300 dpi on y, the y factor is half the x one, so only the y page offset drops
  // to 118.
  const SliceOffsets offsets = ComputeSliceOffsets(10, 10, 1.0f, true, 600, 300);
  EXPECT_EQ(offsets.PageOffsetX, 236);
  EXPECT_EQ(offsets.PageOffsetY, 118);  // 10 x 11.811023712158203125
}

}  // namespace
