// Sheet geometry: footprints, free places for labels and marks, tile and
// cell grids, with values worked out by hand.
#include "export/sheets/sheet_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ModelFootprint, CoversEveryColumnAndRowTheFillCanReach) {
  struct Case {
    std::int32_t dpi;
    Float3 min, max;
    PixelRect expected;
  };
  const Case cases[] = {
      // 20 mm at 100 dpi: 20 / 0.254 = 78.74 pixels, truncated 78, last column 78 => 79 wide.
      {100, {0, 0, 0}, {20, 10, 1}, {0, 0, 79, 40}},  // 10 / 0.254 = 39.37 => 40
      // 25.4 as a float is 25.3999996: just under one inch, 599 + 1.
      {600, {0, 0, 0}, {25.4f, 25.4f, 1}, {0, 0, 600, 600}},
      // Only the extent counts, not where the model lies.
      {300, {-47.95f, -4.908f, 0}, {-27.95f, 15.092f, 1}, {0, 0, 237, 237}},  // 20 mm x 300 / 25.4 = 236.2
      // A flat model still has one column.
      {600, {5, 5, 0}, {5, 5, 1}, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    const PrinterMetrics m{c.dpi, c.dpi, 5000, 7000};
    EXPECT_EQ(ModelFootprintInBitmap(m, c.min, c.max), c.expected);
    const PixelRect moved{c.expected.x + 12, c.expected.y + 34, c.expected.width, c.expected.height};
    EXPECT_EQ(ModelFootprintOnSheet(m, c.min, c.max, 12, 34), moved);
  }
}

TEST(Mirror, PutsColumnCAtWidthMinusOneMinusC) {
  // Columns 10..19 of a 100-wide sheet go to 99-19 .. 99-10 = 80..89.
  EXPECT_EQ(MirroredLeftRight({10, 5, 10, 3}, 100), (PixelRect{80, 5, 10, 3}));
  EXPECT_EQ(MirroredLeftRight({0, 0, 100, 1}, 100), (PixelRect{0, 0, 100, 1}));
}

TEST(PlaceBox, TakesTheFirstFreePlaceAroundTheAnchor) {
  const PixelRect usable{10, 10, 980, 980};
  struct Case {
    const char* what;
    PixelRect anchor;
    std::vector<PixelRect> extraKeepOut;
    std::optional<PixelRect> expected;
  };
  const Case cases[] = {
      // Below, 5 pixels of clearance, left edges aligned.
      {"below", {100, 100, 200, 200}, {}, PixelRect{100, 305, 50, 20}},
      // Touching the bottom of the usable area: above instead (100 - 5 - 20 = 75... at y 775).
      {"above", {100, 800, 200, 190}, {}, PixelRect{100, 775, 50, 20}},
      // Full height: to the right, top edges aligned.
      {"right", {100, 10, 200, 980}, {}, PixelRect{305, 10, 50, 20}},
      // Full height against the right side: to the left.
      {"left", {600, 10, 390, 980}, {}, PixelRect{545, 10, 50, 20}},
      // Below is taken by something else: above.
      {"around a mark", {100, 100, 200, 200}, {{100, 300, 60, 40}}, PixelRect{100, 75, 50, 20}},
      // An anchor at the left edge of the sheet slides the label inside.
      {"slid inside", {-40, 100, 200, 200}, {}, PixelRect{10, 305, 50, 20}},
      // The whole usable area taken: nowhere.
      {"no room", {10, 10, 980, 980}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PixelRect> keepOut = c.extraKeepOut;
    keepOut.push_back(c.anchor);
    const std::optional<PixelRect> box = PlaceBox(usable, c.anchor, keepOut, 50, 20, 5);
    EXPECT_EQ(box, c.expected);
    if (box) {
      for (const PixelRect& k : keepOut) EXPECT_FALSE(Overlaps(Grown(k, 5), *box));
      EXPECT_TRUE(Contains(usable, *box));
    }
  }
}

TEST(RegistrationMarks, InTheCornersAwayFromTheModel) {
  const PixelRect usable{0, 0, 1000, 1000};
  struct Case {
    const char* what;
    PixelRect footprint;
    std::vector<PixelRect> expected;
  };
  const Case cases[] = {
      {"centred model: four corners",
       {300, 300, 400, 400},
       {{0, 0, 50, 50}, {950, 0, 50, 50}, {0, 950, 50, 50}, {950, 950, 50, 50}}},
      {"wide low model across the middle: four corners",
       {0, 400, 1000, 200},
       {{0, 0, 50, 50}, {950, 0, 50, 50}, {0, 950, 50, 50}, {950, 950, 50, 50}}},
      {"top half taken: the two bottom corners", {0, 0, 1000, 500}, {{0, 950, 50, 50}, {950, 950, 50, 50}}},
      // Grown by the clearance the model reaches x 910, short of 950.
      {"all but a strip on the right: the right corners",
       {0, 0, 900, 1000},
       {{950, 0, 50, 50}, {950, 950, 50, 50}}},
      // Grown it reaches x 950 and would touch the marks.
      {"the strip too narrow for the clearance: none", {0, 0, 941, 1000}, {}},
      {"everything taken", {0, 0, 1000, 1000}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<PixelRect> marks = PlaceRegistrationMarks(usable, c.footprint, 50, 10);
    EXPECT_EQ(marks, c.expected);
    for (const PixelRect& m : marks) EXPECT_FALSE(Overlaps(Grown(c.footprint, 10), m));
  }
}

TEST(CropMarks, EightLinesOutsideTheRectangleBeyondTheGapOnItsEdges) {
  const PixelRect rect{50, 60, 100, 80};
  const std::vector<PixelRect> lines = CropMarkLines(rect, 20, 5, 2);
  // Above the top-left corner: 2 wide, centred on column 50, rows 35..54.
  const std::vector<PixelRect> expected = {
      {49, 35, 2, 20}, {49, 145, 2, 20}, {149, 35, 2, 20}, {149, 145, 2, 20},  // vertical, x = 50 and 150
      {25, 59, 20, 2}, {155, 59, 20, 2}, {25, 139, 20, 2}, {155, 139, 20, 2},  // horizontal, y = 60 and 140
  };
  EXPECT_EQ(lines, expected);
  for (const PixelRect& line : lines) EXPECT_FALSE(Overlaps(Grown(rect, 4), line));
}

TEST(TileGrid, CoversTheFootprintWithTheOverlapSharedByNeighbours) {
  struct Case {
    std::int32_t extent, tile, overlap, expectedTiles;
    std::vector<std::int32_t> starts, widths;
  };
  const Case cases[] = {
      {400, 400, 100, 1, {0}, {400}},                       // exactly one tile
      {401, 400, 100, 2, {0, 300}, {400, 101}},             // one pixel more: a second tile from 300
      {1000, 400, 100, 3, {0, 300, 600}, {400, 400, 400}},  // 300-pixel steps end exactly at 1000
      {1001, 400, 0, 3, {0, 400, 800}, {400, 400, 201}},    // no overlap
      {10, 400, 100, 1, {0}, {10}},                         // smaller than a tile
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extent);
    const std::optional<TileGrid> grid = PlanTileGrid(c.extent, c.extent, c.tile, c.tile, c.overlap);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->columns, c.expectedTiles);
    EXPECT_EQ(grid->rows, c.expectedTiles);
    EXPECT_EQ(grid->SheetsPerSlice(), c.expectedTiles * c.expectedTiles);
    for (std::int32_t i = 0; i < grid->columns; ++i) {
      EXPECT_EQ(grid->Source(0, i).x, c.starts[i]);
      EXPECT_EQ(grid->Source(0, i).width, c.widths[i]);
      EXPECT_EQ(grid->Source(i, 0).y, c.starts[i]);
      EXPECT_EQ(grid->Source(i, 0).height, c.widths[i]);
    }
  }
  EXPECT_FALSE(PlanTileGrid(1000, 1000, 100, 400, 100));  // the overlap leaves no step
}

TEST(CellGrid, CellsRunLeftToRightThenTopToBottom) {
  // n cells fit when n x (30 + 5) <= length + 5: 105 / 35 = 3 across, 75 / 35 = 2 down.
  const std::optional<CellGrid> grid = PlanCellGrid({10, 20, 100, 70}, 30, 30, 5);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->columns, 3);
  EXPECT_EQ(grid->rows, 2);
  EXPECT_EQ(grid->Cell(0), (PixelRect{10, 20, 30, 30}));
  EXPECT_EQ(grid->Cell(2), (PixelRect{80, 20, 30, 30}));
  EXPECT_EQ(grid->Cell(3), (PixelRect{10, 55, 30, 30}));
  EXPECT_FALSE(PlanCellGrid({0, 0, 29, 100}, 30, 30, 5));  // not even one cell
}

}  // namespace
