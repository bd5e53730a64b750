// Sheet rows: white paper with the bitmap at any offset, cut at the edges,
// against a pixel-by-pixel reference.
#include "export/raster/sheet_raster.h"

#include <gtest/gtest.h>

#include <random>

namespace {

int ReferencePixel(const Sheet& sheet, int column, int row) {
  for (const PlacedBitmap& p : sheet.bitmaps) {
    const int c = column - p.x, r = row - p.y;
    if (c >= 0 && r >= 0 && c < p.bitmap->width && r < p.bitmap->height && PixelIndex(*p.bitmap, c, r) == 0)
      return 0;
  }
  return 1;
}

TEST(SheetRow, BitmapAtAnyOffsetIsCutAtTheSheetEdges) {
  std::mt19937 random(12345);
  auto bitmap = CreatePageBitmap(45, 13);
  for (int r = 0; r < bitmap->height; ++r) {
    const int c1 = static_cast<int>(random() % 45);
    PaintSpan(*bitmap, r, c1, c1 + static_cast<int>(random() % 20));
  }
  PaintSpan(*bitmap, 0, 0, 45);  // the corners and the last column hold ink too
  PaintSpan(*bitmap, 12, 0, 45);
  const std::int32_t offsets[] = {-50, -9, -8, -1, 0, 1, 3, 7, 8, 9, 17, 30, 39, 40, 100};
  for (std::int32_t x : offsets) {
    for (std::int32_t y : {-5, 0, 2, 30}) {
      SCOPED_TRACE(testing::Message() << "offset " << x << "," << y);
      Sheet sheet;
      sheet.widthPx = 43;  // not a whole byte, so the last byte's unused bits show
      sheet.heightPx = 31;
      sheet.bitmaps.push_back({bitmap.get(), x, y});
      std::vector<std::uint8_t> row(6);
      for (int r = 0; r < sheet.heightPx; ++r) {
        SheetRow(sheet, r, row.data());
        for (int c = 0; c < 48; ++c) {
          const int bit = (row[c / 8] >> (7 - c % 8)) & 1;
          ASSERT_EQ(bit, c < sheet.widthPx ? ReferencePixel(sheet, c, r) : 1) << "pixel " << c << "," << r;
        }
      }
    }
  }
}

}  // namespace
