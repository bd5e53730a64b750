/*
 * Works out once per export run where everything printed around a slice goes on a sheet, from the
 * printer metrics and the model's bounds. PlanSheets resets the plan and derives the shared
 * values: the sheet, the usable area inside the margin, the footprint in the slice bitmap, the
 * type scales, the clearance and the line thickness. It then hands the plan to one of the tile,
 * nest or plain planners, which read those values and add their own placements; the overview grid
 * is planned last. Warnings go to the sink and leave the result true, while clashing options or a
 * tile or cell that cannot fit give false.
 */
#include "export/sheets/sheet_plan.h"

#include <algorithm>
#include <charconv>

#include "export/sheets/bitmap_font.h"

namespace {

// Messages starting with Warning leave the run going with that feature dropped; the last two are
// errors, after which PlanSheets returns false.
constexpr const char* kNoRoomForLabel =
    "Warning: no room for the label outside the model on this sheet; the pages have no label.";
constexpr const char* kNoRoomForMarks =
    "Warning: no room for registration marks outside the model on this sheet; the pages have no marks.";
constexpr const char* kNoRoomForTileLabel =
    "Warning: the margin is too narrow for the tile labels; the tiles have no label.";
constexpr const char* kMarksNotWithTiles =
    "Warning: tiles are registered by their crop marks; --marks is not used with --tile.";
constexpr const char* kMarksNotWithNest =
    "Warning: nested sections are cut apart; --marks is not used with --nest.";
constexpr const char* kTileAndNest = "--tile and --nest cannot be used together.";
constexpr const char* kNoRoomForTile = "The margin and the overlap leave no room for a tile on this sheet.";

// Thumbnails are not shrunk below this; more contact sheets are used instead.
constexpr double kSmallestThumbnailMm = 6.0;
// Overview numbers are smaller than labels: there are many of them.
constexpr double kSmallTypeHeightMm = 1.8;
constexpr double kLineThicknessMm = 0.3;
constexpr double kCropMarkLengthMm = 5.0;
// Aids are parts of their own beside the sections; a writer may store a
// part's ink widened to whole bytes (7 pixels each way) as an opaque image,
// so parts keep more than twice that apart and never cover each other.
constexpr std::int32_t kPartSeparationPx = 16;

// Whole-number glyph scale: the height in pixels divided by the font's rows, rounded down, and
// never below 1, so a tiny type height still prints at one pixel per dot.
std::int32_t TypeScaleFor(double heightMm, std::int32_t dpi) {
  return std::max(1, MillimetresToPx(heightMm, dpi) / kGlyphRows);
}

std::string Digits(std::uint32_t n) { return std::to_string(n); }

// The widest label of the run: the type has one advance for every character,
// and the longest height text is that of one of the bounds.
std::int32_t WidestLabelPx(const SheetRun& run, std::int32_t scale, bool tile, std::int32_t rows,
                           std::int32_t columns) {
  std::int32_t widest = 0;
  // SliceCount is passed as both number and count, so the number part has as many digits as any
  // label of the run.
  for (const float z : {run.ModelMin.z, run.ModelMax.z}) {
    const std::string text = tile ? TileLabelText(run.SliceCount, run.SliceCount, z, rows, columns)
                                  : SliceLabelText(run.SliceCount, run.SliceCount, z);
    widest = std::max(widest, TextWidthPx(text, scale));
  }
  return widest;
}

void PlanPlainSheet(SheetPlan& plan, MessageSink& sink) {
  const SheetRun& run = plan.run;
  // The footprint keeps its size from the slice bitmap and is placed at the run's page offset on
  // the sheet.
  plan.footprint = plan.footprintInSlice;
  plan.footprint.x = run.PageOffsetX;
  plan.footprint.y = run.PageOffsetY;
  // Mirroring after placement flips the placed rectangle across the sheet width, so marks and
  // label avoid where the section actually prints.
  if (plan.options.mirror) plan.footprint = MirroredLeftRight(plan.footprint, plan.sheet.width);

  const std::int32_t dpi = std::max(run.metrics.PrinterDpiX, run.metrics.PrinterDpiY);
  if (plan.options.marks) {
    // Marks go inside the margin and away from the footprint; an empty result means none fit, and
    // the pages then have no marks.
    plan.marks = PlaceRegistrationMarks(plan.usable, plan.footprint,
                                        MillimetresToPx(plan.options.markSizeMm, dpi), plan.clearance);
    if (plan.marks.empty()) sink.ShowError(kNoRoomForMarks);
  }
  if (plan.options.label) {
    // The label must avoid both the marks just placed and the footprint, which is why marks are
    // planned first.
    std::vector<PixelRect> keepOut = plan.marks;
    keepOut.push_back(plan.footprint);
    plan.labelBox =
        PlaceBox(plan.usable, plan.footprint, keepOut, WidestLabelPx(run, plan.typeScale, false, 0, 0),
                 TextHeightPx(plan.typeScale), plan.clearance);
    if (!plan.labelBox) sink.ShowError(kNoRoomForLabel);
  }
}

bool PlanTiles(SheetPlan& plan, MessageSink& sink) {
  const SheetRun& run = plan.run;
  // The overlap is converted at both resolutions and the smaller pixel count is kept, so the band
  // is no wider than asked on either axis.
  const std::int32_t overlap = std::min(MillimetresToPx(plan.options.overlapMm, run.metrics.PrinterDpiX, 0),
                                        MillimetresToPx(plan.options.overlapMm, run.metrics.PrinterDpiY, 0));
  plan.tiles = PlanTileGrid(plan.footprintInSlice.width, plan.footprintInSlice.height, plan.usable.width,
                            plan.usable.height, overlap);
  // If the grid cannot be made, or the margin leaves no usable area, that is an error. The grid is
  // cleared so that FillWidth and FillHeight fall back to the sheet.
  if (!plan.tiles || plan.usable.Empty()) {
    plan.tiles.reset();
    sink.ShowError(kNoRoomForTile);
    return false;
  }
  // This is only a warning: plan.marks stays empty in tile mode, so nothing is drawn for the
  // marks.
  if (plan.options.marks) sink.ShowError(kMarksNotWithTiles);
  if (plan.options.label) {
    // In the bottom margin, clear of the crop marks at the left corner.
    const std::int32_t width =
        WidestLabelPx(run, plan.typeScale, true, plan.tiles->rows, plan.tiles->columns);
    // Starts past the crop mark at the usable area's bottom-left corner (line thickness plus
    // clearance) and a clearance below the usable area.
    const PixelRect box{plan.usable.x + plan.lineThickness + plan.clearance,
                        plan.usable.Bottom() + plan.clearance, width, TextHeightPx(plan.typeScale)};
    // The box is kept only when it lies on the sheet and ends a clearance short of the usable
    // area's right edge; otherwise the tiles are unlabelled.
    if (Contains(plan.sheet, box) && box.Right() + plan.clearance <= plan.usable.Right())
      plan.labelBox = box;
    else
      sink.ShowError(kNoRoomForTileLabel);
  }
  return true;
}

bool PlanNest(SheetPlan& plan, MessageSink& sink) {
  if (plan.options.marks) sink.ShowError(kMarksNotWithNest);
  // Every cell has its label under the section.
  const std::int32_t labelWidth = WidestLabelPx(plan.run, plan.typeScale, false, 0, 0);
  // For example, a 500 x 300 footprint with clearance 24 and text height 20 gives a 500 x 344 cell
  // when the label is narrower than 500.
  const std::int32_t width = std::max(plan.footprintInSlice.width, labelWidth);
  const std::int32_t height = plan.footprintInSlice.height + plan.clearance + TextHeightPx(plan.typeScale);
  const std::int32_t dpi = std::max(plan.run.metrics.PrinterDpiX, plan.run.metrics.PrinterDpiY);
  // The gap between cells never drops below kPartSeparationPx, whatever gapMm asks for.
  const std::int32_t gap = std::max(kPartSeparationPx, MillimetresToPx(plan.options.gapMm, dpi, 0));
  plan.cells = PlanCellGrid(plan.usable, width, height, gap);
  // No grid means not even one cell fits inside the margin; the message gives both sizes in
  // pixels.
  if (!plan.cells) {
    sink.ShowError("A nested cell of " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels does not fit on the sheet (" + std::to_string(plan.usable.width) + " x " +
                   std::to_string(plan.usable.height) + " pixels inside the margin).");
    return false;
  }
  return true;
}

void PlanOverview(SheetPlan& plan) {
  const std::int32_t dpi = std::max(plan.run.metrics.PrinterDpiX, plan.run.metrics.PrinterDpiY);
  const std::int32_t gap = MillimetresToPx(plan.options.gapMm, dpi, 0);
  // Thumbnails are at least as wide as the slice count's number. A count of zero is measured as 1.
  const std::int32_t numberWidth =
      TextWidthPx(Digits(std::max(1u, plan.run.SliceCount)), plan.smallTypeScale);
  const std::int32_t numberHeight = TextHeightPx(plan.smallTypeScale);
  const std::int32_t smallest = MillimetresToPx(kSmallestThumbnailMm, dpi);
  // At least one cell is wanted, even when the run exports no pages.
  const std::int32_t wanted = static_cast<std::int32_t>(std::max(1u, plan.run.pagesInRun));
  const PixelRect& f = plan.footprintInSlice;
  // The least shrinking that puts every slice on one sheet, unless that makes
  // thumbnails too small to check: then they stay at that size over more sheets.
  for (std::int32_t factor = 1;; ++factor) {
    // Ceiling division keeps every source pixel: a 1000-pixel footprint at factor 3 gives 334
    // pixels. Each cell also holds half a clearance and a line of small numbers.
    const std::int32_t w = (f.width + factor - 1) / factor, h = (f.height + factor - 1) / factor;
    const auto grid =
        PlanCellGrid(plan.usable, std::max(w, numberWidth), h + plan.clearance / 2 + numberHeight, gap);
    const bool tooSmall = std::max(w, h) <= smallest;
    // Stops at the first factor whose grid holds every page, or at the smallest thumbnail size
    // once any grid fits. The 1 << 20 cap ends the loop even when no grid ever fits, and
    // thumbnails are then left empty.
    if ((grid && grid->CellsPerSheet() >= wanted) || (grid && tooSmall) || factor >= (1 << 20)) {
      plan.thumbnails = grid;
      plan.thumbnailFactor = factor;
      return;
    }
  }
}

}  // namespace

bool PlanSheets(const SheetOptions& options, const SheetRun& run, SheetPlan& plan, MessageSink& sink) {
  // Resetting first keeps values from an earlier plan out of the optional members that this mode
  // does not set.
  plan = SheetPlan{};
  plan.options = options;
  plan.run = run;
  const PrinterMetrics& m = run.metrics;
  plan.sheet = {0, 0, m.PageWidthPx, m.PageHeightPx};
  const std::int32_t marginX = MillimetresToPx(options.marginMm, m.PrinterDpiX, 0);
  const std::int32_t marginY = MillimetresToPx(options.marginMm, m.PrinterDpiY, 0);
  // Sizes are clamped at zero, so a margin wider than half the page gives an empty usable area
  // rather than a negative size.
  plan.usable = {marginX, marginY, std::max(0, m.PageWidthPx - 2 * marginX),
                 std::max(0, m.PageHeightPx - 2 * marginY)};
  plan.footprintInSlice = ModelFootprintInBitmap(m, run.ModelMin, run.ModelMax);
  plan.typeScale = TypeScaleFor(options.typeHeightMm, m.PrinterDpiY);
  plan.smallTypeScale = TypeScaleFor(kSmallTypeHeightMm, m.PrinterDpiY);
  const std::int32_t dpi = std::max(m.PrinterDpiX, m.PrinterDpiY);
  // Used as the distance around the footprint and between label, marks and cells, in pixels at the
  // larger resolution.
  plan.clearance = std::max(kPartSeparationPx, MillimetresToPx(options.clearanceMm, dpi));
  plan.lineThickness = MillimetresToPx(kLineThicknessMm, dpi);

  // The shared fields above are already filled even when this returns false.
  if (options.tile && options.nest) {
    sink.ShowError(kTileAndNest);
    return false;
  }
  if (options.tile) {
    if (!PlanTiles(plan, sink)) return false;
  } else if (options.nest) {
    if (!PlanNest(plan, sink)) return false;
  } else {
    PlanPlainSheet(plan, sink);
  }
  // The overview uses only the shared values set above, so it is planned the same way after any of
  // the three modes.
  if (options.overview) PlanOverview(plan);
  return true;
}

namespace {

// Two decimals with a period whatever the locale (the program may run under
// one with a comma).
std::string HeightText(double z) {
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, z, std::chars_format::fixed, 2);
  // result.ptr is the end of the written characters; to_chars writes no terminator.
  return std::string(text, result.ptr);
}

}  // namespace

std::string SliceLabelText(std::uint32_t number, std::uint32_t count, double z) {
  // WidestLabelPx measures these same strings, so the reserved boxes match the printed labels in
  // width.
  return Digits(number) + "/" + Digits(count) + "  z " + HeightText(z) + " mm";
}

std::string TileLabelText(std::uint32_t number, std::uint32_t count, double z, std::int32_t row,
                          std::int32_t column) {
  return Digits(number) + "/" + Digits(count) + "  r" + std::to_string(row) + " c" + std::to_string(column) +
         "  z " + HeightText(z) + " mm";
}

std::string PaddedNumber(std::uint32_t number, int digits) {
  std::string text = std::to_string(number);
  // Pads only when the number is shorter: 12 with 4 digits gives 0012, and 12345 stays 12345, not
  // truncated.
  if (static_cast<int>(text.size()) < digits)
    text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
  return text;
}

std::string SheetsPerSliceText(std::int32_t sheets) {
  return std::to_string(sheets) + (sheets == 1 ? " sheet per slice" : " sheets per slice");
}

// Uses the larger resolution, as the clearance and line thickness do.
std::int32_t CropMarkLengthPx(const SheetPlan& plan) {
  return MillimetresToPx(kCropMarkLengthMm,
                         std::max(plan.run.metrics.PrinterDpiX, plan.run.metrics.PrinterDpiY));
}
