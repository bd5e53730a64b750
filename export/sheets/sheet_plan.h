// The sheet options of an export run and the places they give, decided once
// from the model's bounds before the first slice: the same footprint, label
// box, marks, tile grid and cells serve every slice of the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/sheets/sheet_layout.h"
#include "model/message_sink.h"
#include "model/stl_image.h"
#include "print/page_metrics.h"

struct SheetOptions {
  bool label = false;         // "12/87  z 14.30 mm" beside the section
  bool marks = false;         // registration crosses at fixed sheet places
  bool dowels = false;        // with marks: a circle to punch around each cross
  bool mirror = false;        // the section mirrored left-right
  bool tile = false;          // sections larger than the sheet over a grid of sheets
  bool nest = false;          // several consecutive sections per sheet
  bool overview = false;      // contact sheet(s) of every slice
  double marginMm = 8.0;      // sheet edge kept free; holds marks, crop marks and tile labels
  double overlapMm = 10.0;    // tiles: band printed on both neighbours
  double gapMm = 4.0;         // nesting and overview: space between cells
  double typeHeightMm = 2.5;  // labels
  double markSizeMm = 8.0;    // cross (and dowel circle) diameter
  // Free space kept between the section's footprint and anything printed.
  double clearanceMm = 2.0;

  bool Any() const { return label || marks || mirror || tile || nest || overview; }
};

// What the run fixes: the sheet (the page metrics' area, in pixels at their
// resolution), the model's bounds, the page offset and the slice count.
struct SheetRun {
  PrinterMetrics metrics;
  Float3 ModelMin, ModelMax;
  std::int32_t PageOffsetX = 0, PageOffsetY = 0;
  std::uint32_t SliceCount = 0;  // the count the labels show ("12/87")
  std::uint32_t pagesInRun = 0;  // slices this run will export, for the overview's grid
  std::uint32_t printColor = 0;  // red in the lowest byte, for sheets with no slice ink
  int nameDigits = 4;            // width of slice numbers in file names
};

struct SheetPlan {
  SheetOptions options;
  SheetRun run;
  PixelRect sheet;             // 0, 0, PageWidthPx, PageHeightPx
  PixelRect usable;            // the sheet inside its margin
  PixelRect footprintInSlice;  // inkable pixels of a slice bitmap
  std::int32_t typeScale = 1, smallTypeScale = 1, clearance = 0, lineThickness = 1;

  // Plain sheets (one slice each): where the section lies on the sheet
  // (mirrored when asked), the label box and the marks.
  PixelRect footprint;
  std::optional<PixelRect> labelBox;
  std::vector<PixelRect> marks;

  std::optional<TileGrid> tiles;  // --tile: content at `usable`'s top-left
  std::optional<CellGrid> cells;  // --nest
  std::optional<CellGrid> thumbnails;
  std::int32_t thumbnailFactor = 1;

  // The size the slice bitmap is filled at: the sheet, or with tiling the
  // footprint (every tile is a cut of that one bitmap).
  std::int32_t FillWidth() const { return tiles ? footprintInSlice.width : sheet.width; }
  std::int32_t FillHeight() const { return tiles ? footprintInSlice.height : sheet.height; }
};

// Fills `plan`. Warnings (no room for a label or for marks, so they are left
// out) go to `sink` and the run goes on; an error (a nested cell or a tile
// larger than the sheet allows) goes to `sink` and the result is false.
bool PlanSheets(const SheetOptions& options, const SheetRun& run, SheetPlan& plan, MessageSink& sink);

// "12/87  z 14.30 mm": number, count, height with two decimals and a period.
std::string SliceLabelText(std::uint32_t number, std::uint32_t count, double z);
// "12/87  r1 c2  z 14.30 mm": the tile's row and column counted from 1.
std::string TileLabelText(std::uint32_t number, std::uint32_t count, double z, std::int32_t row,
                          std::int32_t column);

// Length of the crop marks' lines.
std::int32_t CropMarkLengthPx(const SheetPlan& plan);

// "0012": the number zero-padded to `digits`.
std::string PaddedNumber(std::uint32_t number, int digits);

// "N sheets per slice" (singular for 1), what a tiled run reports instead of
// the size message.
std::string SheetsPerSliceText(std::int32_t sheets);
