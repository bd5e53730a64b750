// Composed sheets on real models: the section's pixels are the plain page's
// (moved by whole pixels where an option moves them), the aids never touch
// the model's footprint, tiles put back together are the slice, nesting and
// contact sheets hold every slice in run order.
#include "export/sheets/sheet_composer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/sheets/sheet_blit.h"
#include "export/sheets/tests/slice_pages.h"

namespace {

// Pixel (c, r) of a sheet as the writers produce it: ink where any part
// has ink at its place, paper elsewhere.
int SheetPixel(const ComposedSheet& sheet, std::int32_t c, std::int32_t r) {
  for (const SheetPart& part : sheet.parts) {
    const std::int32_t bc = c - part.x, br = r - part.y;
    if (bc < 0 || br < 0 || bc >= part.bitmap->width || br >= part.bitmap->height) continue;
    if (PixelIndex(*part.bitmap, bc, br) == 0) return 0;
  }
  return 1;
}

bool SheetHasInk(const ComposedSheet& sheet, const PixelRect& rect) {
  for (std::int32_t r = rect.y; r < rect.Bottom(); ++r)
    for (std::int32_t c = rect.x; c < rect.Right(); ++c)
      if (SheetPixel(sheet, c, r) == 0) return true;
  return false;
}

int BitmapPixel(const PageBitmap* b, std::int64_t c, std::int64_t r) {
  if (b == nullptr || c < 0 || r < 0 || c >= b->width || r >= b->height) return 1;
  return PixelIndex(*b, static_cast<std::int32_t>(c), static_cast<std::int32_t>(r));
}

std::vector<ComposedSheet> Compose(const SheetPlan& plan, const std::vector<TestSlice>& slices) {
  std::vector<ComposedSheet> sheets;
  SheetComposer composer(plan);
  const EmitSheet keep = [&](ComposedSheet& s) { sheets.push_back(std::move(s)); };
  for (const TestSlice& slice : slices)
    composer.AddSlice({slice.number, slice.z, "Slice " + std::to_string(slice.number), slice.bitmap.get()},
                      keep);
  composer.Finish(keep);
  for (ComposedSheet& s : composer.TakeOverviewSheets()) sheets.push_back(std::move(s));
  return sheets;
}

// 100 dpi A4: 210 / 25.4 x 100 = 826.8 and 297 / 25.4 x 100 = 1169.3 pixels.
constexpr PrinterMetrics kA4At100{100, 100, 826, 1169};
// 600 dpi A4: 4960.6 by 7015.7.
constexpr PrinterMetrics kA4At600{600, 600, 4960, 7015};

struct PlainCase {
  const char* what;
  SheetOptions options;
  std::int32_t offsetX, offsetY;
  std::size_t marks;
};

SheetOptions With(bool label, bool marks, bool dowels, bool mirror) {
  SheetOptions o;
  o.label = label;
  o.marks = marks;
  o.dowels = dowels;
  o.mirror = mirror;
  return o;
}

TEST(PlainSheets, SectionPixelsAsThePlainPageAidsClearOfTheFootprint) {
  REQUIRE_MODEL_FILE("xyz-cube-20mm.stl");
  const TestModel cube = LoadTestModel("xyz-cube-20mm.stl");
  const std::vector<TestSlice> slices = FillTestSlices(cube, 1.0f, 1, 20, 100, 826, 1169);
  const PlainCase cases[] = {
      {"nothing", With(false, false, false, false), 0, 0, 0},
      {"nothing, offset", With(false, false, false, false), 37, 91, 0},
      {"label", With(true, false, false, false), 0, 0, 0},
      {"label, offset", With(true, false, false, false), 401, 650, 0},
      {"marks", With(false, true, false, false), 37, 91, 4},
      {"marks and dowels", With(false, true, true, false), 300, 500, 4},
      {"mirror", With(false, false, false, true), 0, 0, 0},
      {"mirror, offset", With(false, false, false, true), 37, 91, 0},
      {"everything, offset", With(true, true, true, true), 123, 45, 4},
  };
  for (const PlainCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingSink sink;
    SheetPlan plan;
    ASSERT_TRUE(
        PlanSheets(c.options, {kA4At100, cube.min, cube.max, c.offsetX, c.offsetY, 20, 20}, plan, sink));
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(plan.marks.size(), c.marks);
    EXPECT_EQ(plan.labelBox.has_value(), c.options.label);
    // 20 mm at 100 dpi: 78.7 pixels, so columns and rows 0..78 can hold ink.
    const std::int32_t x = c.options.mirror ? 826 - (c.offsetX + 79) : c.offsetX;
    const PixelRect footprint{x, c.offsetY, 79, 79};
    EXPECT_EQ(plan.footprint, footprint);

    const std::vector<ComposedSheet> sheets = Compose(plan, slices);
    ASSERT_EQ(sheets.size(), slices.size());
    for (std::size_t i = 0; i < slices.size(); i += 3) {
      SCOPED_TRACE(i);
      const ComposedSheet& sheet = sheets[i];
      const PageBitmap* page = slices[i].bitmap.get();
      if (!c.options.mirror && page != nullptr) {
        ASSERT_FALSE(sheet.parts.empty());
        EXPECT_EQ(sheet.parts[0].bitmap, page);  // untouched, at the page offset
        EXPECT_EQ(sheet.parts[0].x, c.offsetX);
        EXPECT_EQ(sheet.parts[0].y, c.offsetY);
        if (!c.options.Any()) {
          EXPECT_EQ(sheet.parts.size(), 1u);
        }
      }
      bool sectionInk = false;
      for (std::int32_t r = 0; r < 1169; ++r)
        for (std::int32_t col = 0; col < 826; ++col) {
          // The plain page: the bitmap at the offset; mirrored, column col
          // shows the plain page's column 825 - col.
          const std::int32_t plainCol = c.options.mirror ? 825 - col : col;
          const int plain = BitmapPixel(page, plainCol - c.offsetX, r - c.offsetY);
          const int composed = SheetPixel(sheet, col, r);
          const bool inFootprint = Contains(footprint, {col, r, 1, 1});
          if (inFootprint) {
            ASSERT_EQ(composed, plain) << col << "," << r;
            sectionInk |= plain == 0;
          } else {
            ASSERT_EQ(plain, 1) << "plain ink outside the footprint at " << col << "," << r;
            if (Contains(Grown(footprint, plan.clearance), {col, r, 1, 1})) {
              ASSERT_EQ(composed, 1) << "an aid touches the footprint at " << col << "," << r;
            }
          }
        }
      EXPECT_EQ(sectionInk, page != nullptr);
      if (plan.labelBox) {
        EXPECT_TRUE(SheetHasInk(sheet, *plan.labelBox));
      }
      for (const PixelRect& m : plan.marks) EXPECT_TRUE(SheetHasInk(sheet, m));
    }
  }
}

TEST(PlainSheets, NoRoomOutsideTheModelGivesAWarningAndThePlainPage) {
  REQUIRE_MODEL_FILE("xyz-cube-20mm.stl");
  const TestModel cube = LoadTestModel("xyz-cube-20mm.stl");
  // A sheet just larger than the 79-pixel footprint.
  const PrinterMetrics tight{100, 100, 90, 90};
  const std::vector<TestSlice> slices = FillTestSlices(cube, 1.0f, 5, 5, 100, 90, 90);
  RecordingSink sink;
  SheetPlan plan;
  ASSERT_TRUE(
      PlanSheets(With(true, true, false, false), {tight, cube.min, cube.max, 0, 0, 20, 1}, plan, sink));
  EXPECT_EQ(
      sink.messages,
      (std::vector<std::string>{
          "Warning: no room for registration marks outside the model on this sheet; the pages have no marks.",
          "Warning: no room for the label outside the model on this sheet; the pages have no label."}));
  const std::vector<ComposedSheet> sheets = Compose(plan, slices);
  ASSERT_EQ(sheets.size(), 1u);
  for (std::int32_t r = 0; r < 90; ++r)
    for (std::int32_t c = 0; c < 90; ++c)
      ASSERT_EQ(SheetPixel(sheets[0], c, r), BitmapPixel(slices[0].bitmap.get(), c, r));
}

TEST(Tiles, SameGridForEverySliceAndTilesPutBackTogetherAreTheSlice) {
  REQUIRE_MODEL_FILE("plate-with-holes.stl");
  const TestModel plate = LoadTestModel("plate-with-holes.stl");
  // 203.2 x 304.8 mm (as floats 203.19999 and 304.80002) at 100 dpi: 799.99999
  // and 1200.00007 pixels, so 800 x 1201 inkable. Inside the 31-pixel margin (8 mm) an A4 sheet holds 764 x
  // 1107; with a 39-pixel overlap (10 mm) the steps are 725 and 1068: 2 x 2 tiles.
  const std::int32_t kWidth = 800, kHeight = 1201, kMargin = 31, kStepX = 725, kStepY = 1068;
  const std::int32_t kTileW = 764, kTileH = 1107;
  for (const bool mirror : {false, true}) {
    SCOPED_TRACE(mirror ? "mirrored" : "as is");
    SheetOptions options;
    options.tile = true;
    options.label = true;
    options.mirror = mirror;
    RecordingSink sink;
    SheetPlan plan;
    ASSERT_TRUE(PlanSheets(options, {kA4At100, plate.min, plate.max, 0, 0, 13, 13}, plan, sink));
    EXPECT_TRUE(sink.messages.empty());
    ASSERT_TRUE(plan.tiles);
    EXPECT_EQ(plan.tiles->SheetsPerSlice(), 4);
    EXPECT_EQ(SheetsPerSliceText(plan.tiles->SheetsPerSlice()), "4 sheets per slice");
    EXPECT_EQ(plan.FillWidth(), kWidth);
    EXPECT_EQ(plan.FillHeight(), kHeight);

    const std::vector<TestSlice> slices = FillTestSlices(plate, 1.0f, 1, 13, 100, kWidth, kHeight);
    // The same slices on a page larger than the footprint hold no ink beyond it.
    const std::vector<TestSlice> large = FillTestSlices(plate, 1.0f, 1, 13, 100, kWidth + 40, kHeight + 40);
    const std::vector<ComposedSheet> sheets = Compose(plan, slices);
    ASSERT_EQ(sheets.size(), 4 * slices.size());
    for (std::size_t i = 0; i < slices.size(); i += 4) {
      SCOPED_TRACE(i);
      std::unique_ptr<PageBitmap> canvas = CreatePageBitmap(kWidth, kHeight);
      std::vector<std::vector<int>> seen(kHeight, std::vector<int>(kWidth, -1));
      for (std::int32_t t = 0; t < 4; ++t) {
        const ComposedSheet& sheet = sheets[4 * i + t];
        const std::int32_t row = t / 2, column = t % 2;
        EXPECT_EQ(sheet.title, "Slice " + std::to_string(slices[i].number) + " r" + std::to_string(row + 1) +
                                   " c" + std::to_string(column + 1));
        const std::int32_t x0 = column * kStepX, y0 = row * kStepY;
        const std::int32_t w = std::min(kTileW, kWidth - x0), h = std::min(kTileH, kHeight - y0);
        const PixelRect content{kMargin, kMargin, w, h};
        for (std::int32_t r = 0; r < 1169; ++r)
          for (std::int32_t c = 0; c < 826; ++c) {
            const int v = SheetPixel(sheet, c, r);
            if (Contains(content, {c, r, 1, 1})) {
              int& s = seen[y0 + r - kMargin][x0 + c - kMargin];
              if (s != -1) {
                ASSERT_EQ(s, v) << "overlap bands disagree";
              }
              s = v;
            } else if (Contains(Grown(content, plan.clearance), {c, r, 1, 1})) {
              ASSERT_EQ(v, 1) << "crop marks or label touch the tile at " << c << "," << r;
            }
          }
      }
      for (std::int32_t r = 0; r < kHeight; ++r)
        for (std::int32_t c = 0; c < kWidth; ++c) {
          ASSERT_NE(seen[r][c], -1) << "not covered by any tile: " << c << "," << r;
          const std::int32_t from = mirror ? kWidth - 1 - c : c;
          ASSERT_EQ(seen[r][c], BitmapPixel(slices[i].bitmap.get(), from, r)) << c << "," << r;
          ASSERT_EQ(seen[r][c], BitmapPixel(large[i].bitmap.get(), from, r)) << c << "," << r;
        }
      for (std::int32_t r = 0; r < kHeight + 40; ++r)
        for (std::int32_t c = 0; c < kWidth + 40; ++c)
          if (r >= kHeight || c >= kWidth) {
            ASSERT_EQ(BitmapPixel(large[i].bitmap.get(), c, r), 1);
          }
    }
  }
}

struct NestCase {
  const char* file;
  float increment;
  std::uint32_t slices;
  std::size_t sheets;
  // Cell pitch and columns on a 600 dpi A4 sheet, worked out in the rows below.
  std::int32_t pitchX, pitchY, columns;
  std::int32_t footprintW, footprintH;
};

// 600 dpi: margin 8 mm = 188, gap 4 mm = 94, clearance 2 mm = 47, type
// 2.5 mm = 59 pixels => scale 8, 56 high; inside the margin 4584 x 6639.
const NestCase kNestCases[] = {
    // 20 x 20 mm: 472.4 => 473 pixels. Widest label "20/20  z -30.98 mm",
    // (18 x 6 - 1) x 8 = 856 wide; cell 856 x (473 + 47 + 56 = 576).
    // (4584 + 94) / 950 = 4 across, (6639 + 94) / 670 = 10 down: 40 cells,
    // so the 20 slices of the cube need one sheet.
    {"xyz-cube-20mm.stl", 1.0f, 20, 1, 950, 670, 4, 473, 473},
    // 24 x 20 mm: 566.9 => 567 by 473. Label "96/96  z 24.00 mm", 808 wide;
    // cell 808 x 576; 4678 / 902 = 5 across, 10 down: 50 cells, so 96
    // slices need two sheets.
    {"stepped-part.stl", 0.25f, 96, 2, 902, 670, 5, 567, 473},
};

TEST(Nesting, ConsecutiveSlicesInRunOrderWithTheirPixels) {
  for (const NestCase& c : kNestCases) {
    SCOPED_TRACE(c.file);
    REQUIRE_MODEL_FILE(c.file);
    const TestModel model = LoadTestModel(c.file);
    EXPECT_EQ(CountSlices(model.min.z, model.max.z, c.increment), c.slices);
    SheetOptions options;
    options.nest = true;
    RecordingSink sink;
    SheetPlan plan;
    ASSERT_TRUE(PlanSheets(options, {kA4At600, model.min, model.max, 0, 0, c.slices, c.slices}, plan, sink));
    const std::vector<TestSlice> slices = FillTestSlices(model, c.increment, 1, c.slices, 600, 4960, 7015);
    const std::vector<ComposedSheet> sheets = Compose(plan, slices);
    ASSERT_EQ(sheets.size(), c.sheets);
    const std::int32_t perSheet = c.columns * 10;
    EXPECT_EQ(sheets[0].title, "Slices 1 to " + std::to_string(std::min<std::uint32_t>(perSheet, c.slices)));
    for (std::size_t i = 0; i < slices.size(); i += 7) {
      SCOPED_TRACE(i);
      const ComposedSheet& sheet = sheets[i / perSheet];
      const std::int32_t cell = static_cast<std::int32_t>(i % perSheet);
      const std::int32_t x = 188 + (cell % c.columns) * c.pitchX, y = 188 + (cell / c.columns) * c.pitchY;
      bool ink = false;
      for (std::int32_t r = -1; r <= c.footprintH; ++r)
        for (std::int32_t col = -1; col <= c.footprintW; ++col) {
          const int expected = BitmapPixel(slices[i].bitmap.get(), col, r);
          if (r < 0 || col < 0 || r == c.footprintH || col == c.footprintW) {
            ASSERT_EQ(expected, 1);  // nothing inked beyond the footprint
            continue;
          }
          ASSERT_EQ(SheetPixel(sheet, x + col, y + r), expected) << col << "," << r;
          ink |= expected == 0;
        }
      EXPECT_TRUE(ink);
      // The label sits under the section, one clearance below.
      EXPECT_TRUE(SheetHasInk(sheet, {x, y + c.footprintH + 47, 808, 56}));
    }
  }
}

TEST(Overview, EveryThumbnailWithItsNumberInRunOrder) {
  REQUIRE_MODEL_FILE("plate-with-holes.stl");
  const TestModel plate = LoadTestModel("plate-with-holes.stl");
  // 100 dpi: footprint 800 x 1201; numbers 7 pixels high (scale 1) under
  // half the 16-pixel clearance, gap 15 (4 mm). Shrunk by 4 the cells are
  // 200 x (301 + 8 + 7): (764 + 15) / 215 = 3 across, (1107 + 15) / 331 = 3
  // down, 9 < 13 slices; by 5, 160 x (241 + 8 + 7): 779 / 175 = 4 across,
  // 1122 / 271 = 4 down, 16 cells.
  SheetOptions options;
  options.overview = true;
  RecordingSink sink;
  SheetPlan plan;
  ASSERT_TRUE(PlanSheets(options, {kA4At100, plate.min, plate.max, 0, 0, 13, 13}, plan, sink));
  EXPECT_EQ(plan.thumbnailFactor, 5);
  const std::vector<TestSlice> slices = FillTestSlices(plate, 1.0f, 1, 13, 100, 826, 1169);
  const std::vector<ComposedSheet> sheets = Compose(plan, slices);
  ASSERT_EQ(sheets.size(), 14u);  // 13 pages, then the contact sheet
  const ComposedSheet& overview = sheets.back();
  EXPECT_EQ(overview.title, "Overview");
  for (std::size_t i = 0; i < slices.size(); ++i) {
    SCOPED_TRACE(i);
    const std::int32_t x = 31 + (i % 4) * 175, y = 31 + (i / 4) * 271;
    for (std::int32_t r = 0; r < 241; ++r)
      for (std::int32_t c = 0; c < 160; ++c) {
        bool ink = false;
        for (std::int32_t j = 0; j < 5 && !ink; ++j)
          for (std::int32_t k = 0; k < 5 && !ink; ++k)
            ink = BitmapPixel(slices[i].bitmap.get(), 5 * c + k, 5 * r + j) == 0;
        ASSERT_EQ(SheetPixel(overview, x + c, y + r), ink ? 0 : 1) << c << "," << r;
      }
    EXPECT_TRUE(SheetHasInk(overview, {x, y + 241 + 8, 160, 7}));  // its number
  }
}

}  // namespace
