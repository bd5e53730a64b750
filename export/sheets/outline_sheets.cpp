/*
 * Builds vector Sheets for outline output from a SheetPlan. Every position is worked out in the
 * plan's sheet pixels and converted to millimetres by a per-axis pixel size taken from the run's
 * printer resolution. AddSlice sends each slice to one of three layouts: tiles, nested cells or a
 * plain page. When the plan has thumbnails it first adds the slice to the overview sheets. The
 * nested sheet and the overview sheets persist across calls (nestSheet_, nestUsed_, nestLast_,
 * overview_, thumbnailsPlaced_), so slices arrive one after another and Finish emits whatever is
 * still pending at the end.
 */
#include "export/sheets/outline_sheets.h"

#include <algorithm>
#include <string>
#include <utility>

#include "export/sheets/bitmap_font.h"
#include "slicer/scan_row_arithmetic.h"

OutlineSheetComposer::OutlineSheetComposer(const SheetPlan& plan, const SheetLayout& layout)
    : plan_(plan),
      widthMm_(layout.widthMm),
      heightMm_(layout.heightMm),
      ModelMinX_(layout.ModelMinX),
      ModelMinY_(layout.ModelMinY),
      colour_(layout.colour),
      mmPerPxX_(kMillimetresPerInch / std::max(1, plan.run.metrics.PrinterDpiX)),
      mmPerPxY_(kMillimetresPerInch / std::max(1, plan.run.metrics.PrinterDpiY)) {}

// Every sheet starts with the plan's full pixel size, resolution, millimetre size and colour.
// Callers fill in the file name and the contents.
Sheet OutlineSheetComposer::BlankSheet(const std::string& title, std::uint32_t number, double z) const {
  Sheet sheet;
  sheet.title = title;
  sheet.sliceNumber = number;
  sheet.sliceCount = plan_.run.SliceCount;
  sheet.sliceZ = z;
  sheet.widthPx = plan_.sheet.width;
  sheet.heightPx = plan_.sheet.height;
  sheet.dpiX = plan_.run.metrics.PrinterDpiX;
  sheet.dpiY = plan_.run.metrics.PrinterDpiY;
  sheet.widthMm = widthMm_;
  sheet.heightMm = heightMm_;
  sheet.colour = colour_;
  return sheet;
}

// The model's minimum at sheet pixel (originXpx, originYpx): column 0 of the
// slice bitmap starts there. Mirrored, the origin is the right edge of that
// column's mirror, and model x grows leftwards from it.
OutlinePlacement OutlineSheetComposer::Place(double originXpx, double originYpx, bool mirrored) const {
  OutlinePlacement place;
  place.originXmm = originXpx * mmPerPxX_;
  place.originYmm = originYpx * mmPerPxY_;
  place.ModelMinX = ModelMinX_;
  place.ModelMinY = ModelMinY_;
  place.mirrored = mirrored;
  return place;
}

// The raster type's box: top-left (x, y), `scale` pixels per dot.
SheetText OutlineSheetComposer::Text(const std::string& text, std::int32_t x, std::int32_t y,
                                     std::int32_t scale) const {
  // The y passed on is the bottom of the text box (top plus the type's height), followed by the
  // height and the width. For example, y = 100 px with type 14 px high gives 114 px times the
  // pixel size.
  return {text, x * mmPerPxX_, (y + TextHeightPx(scale)) * mmPerPxY_, TextHeightPx(scale) * mmPerPxY_,
          TextWidthPx(text, scale) * mmPerPxX_};
}

// A painted rectangle as one stroke along its longer side.
StrokedLine OutlineSheetComposer::LineAlong(const PixelRect& r) const {
  // A square or wide rectangle becomes a horizontal stroke through its vertical middle, as thick
  // as the rectangle is high. For example, 100 x 4 px at (10, 20) becomes a line at y = 22 px from
  // x = 10 to 110, 4 px wide.
  if (r.width >= r.height) {
    const double y = (r.y + r.height / 2.0) * mmPerPxY_;
    return {r.x * mmPerPxX_, y, r.Right() * mmPerPxX_, y, r.height * mmPerPxY_};
  }
  const double x = (r.x + r.width / 2.0) * mmPerPxX_;
  return {x, r.y * mmPerPxY_, x, r.Bottom() * mmPerPxY_, r.width * mmPerPxX_};
}

std::vector<Sheet> OutlineSheetComposer::AddSlice(const SliceResult& slice) {
  std::vector<Sheet> sheets;
  if (plan_.options.overview) AddThumbnail(slice);
  if (plan_.tiles)
    AddTiles(slice, sheets);
  else if (plan_.cells)
    AddNested(slice, sheets);
  else
    AddPlain(slice, sheets);
  return sheets;
}

void OutlineSheetComposer::AddPlain(const SliceResult& slice, std::vector<Sheet>& sheets) const {
  Sheet sheet = BlankSheet(slice.title, slice.sliceNumber, slice.sliceZ);
  const std::int32_t offsetX = plan_.run.PageOffsetX, offsetY = plan_.run.PageOffsetY;
  if (!slice.empty) {
    // Mirrored as the page is: column c goes to sheet width - 1 - c.
    const double x = plan_.options.mirror ? plan_.sheet.width - offsetX : offsetX;
    sheet.outlines.push_back({&slice.segments, Place(x, offsetY, plan_.options.mirror), nullptr});
  }
  // As PaintCross and PaintRing draw them: two bars `t` wide through the
  // box's centre, and a ring `t` wide inside the box's inscribed circle.
  const std::int32_t t = plan_.lineThickness;
  for (const PixelRect& box : plan_.marks) {
    // cx and cy are the left and top of bars t thick, centred in the box. Integer division rounds
    // towards the top-left: width 21 with t = 4 gives cx = x + 8.
    const std::int32_t cx = box.x + (box.width - t) / 2, cy = box.y + (box.height - t) / 2;
    sheet.aids.crosses.push_back(LineAlong({box.x, cy, box.width, t}));
    sheet.aids.crosses.push_back(LineAlong({cx, box.y, t, box.height}));
    if (plan_.options.dowels) {
      // The ring's middle radius is the inscribed radius less half the width, so its outer edge
      // meets the box. Each radius uses its own axis's pixel size, and the width uses the smaller
      // one.
      const double middle = std::min(box.width, box.height) / 2.0 - t / 2.0;
      sheet.aids.dowels.push_back({(box.x + box.width / 2.0) * mmPerPxX_,
                                   (box.y + box.height / 2.0) * mmPerPxY_, middle * mmPerPxX_,
                                   middle * mmPerPxY_, t * std::min(mmPerPxX_, mmPerPxY_)});
    }
  }
  if (plan_.labelBox)
    sheet.aids.labels.push_back(Text(SliceLabelText(slice.sliceNumber, plan_.run.SliceCount, slice.sliceZ),
                                     plan_.labelBox->x, plan_.labelBox->y, plan_.typeScale));
  sheets.push_back(std::move(sheet));
}

void OutlineSheetComposer::AddTiles(const SliceResult& slice, std::vector<Sheet>& sheets) const {
  const TileGrid& grid = *plan_.tiles;
  const PixelRect& content = plan_.usable;
  for (std::int32_t row = 0; row < grid.rows; ++row)
    for (std::int32_t column = 0; column < grid.columns; ++column) {
      std::string title = slice.title;
      title.append(" r").append(std::to_string(row + 1)).append(" c").append(std::to_string(column + 1));
      Sheet sheet = BlankSheet(title, slice.sliceNumber, slice.sliceZ);
      sheet.fileName = "slice-" + PaddedNumber(slice.sliceNumber, plan_.run.nameDigits) + "-r" +
                       std::to_string(row + 1) + "-c" + std::to_string(column + 1);
      const PixelRect source = grid.Source(row, column);
      // Each tile's content sits at the usable area's corner; only its size comes from the source
      // rectangle.
      const PixelRect onSheet{content.x, content.y, source.width, source.height};
      if (!slice.empty) {
        // The tile shows footprint pixels `source` at the content's corner;
        // mirrored, the mirrored footprint's (column c from width - 1 - c).
        const double x =
            plan_.options.mirror ? content.x - source.x + grid.footprintWidth : content.x - source.x;
        OutlinePlacement placement = Place(x, content.y - source.y, plan_.options.mirror);
        placement.clipped = true;
        placement.clip = {onSheet.x * mmPerPxX_, onSheet.y * mmPerPxY_, onSheet.Right() * mmPerPxX_,
                          onSheet.Bottom() * mmPerPxY_};
        sheet.outlines.push_back({&slice.segments, placement, nullptr});
      }
      for (const PixelRect& line :
           CropMarkLines(onSheet, CropMarkLengthPx(plan_), plan_.clearance, plan_.lineThickness))
        sheet.aids.cropMarks.push_back(LineAlong(line));
      if (plan_.labelBox)
        sheet.aids.labels.push_back(
            Text(TileLabelText(slice.sliceNumber, plan_.run.SliceCount, slice.sliceZ, row + 1, column + 1),
                 plan_.labelBox->x, plan_.labelBox->y, plan_.typeScale));
      sheets.push_back(std::move(sheet));
    }
}

void OutlineSheetComposer::AddNested(const SliceResult& slice, std::vector<Sheet>& sheets) {
  const CellGrid& grid = *plan_.cells;
  // A new nested sheet takes its slice number and z from the first slice placed on it.
  // FinishNested later reads that number back as the start of the range.
  if (nestUsed_ == 0) nestSheet_ = BlankSheet("", slice.sliceNumber, slice.sliceZ);
  const PixelRect cell = grid.Cell(nestUsed_++);
  const PixelRect& footprint = plan_.footprintInSlice;
  if (!slice.empty) {
    // The sheet outlives the slice: it keeps a copy of the segments.
    auto kept = std::make_shared<const std::vector<Segment>>(slice.segments);
    // When mirrored, the origin is the cell's right edge for the footprint, from which model x
    // grows leftwards.
    const double x = plan_.options.mirror ? cell.x + footprint.width : cell.x;
    nestSheet_.outlines.push_back(
        {kept.get(), Place(x, cell.y, plan_.options.mirror), nullptr, slice.sliceNumber});
    nestSheet_.keptSegments.push_back(std::move(kept));
  }
  // The label goes a clearance below the footprint and is added even for an empty slice, so every
  // used cell is numbered.
  nestSheet_.aids.labels.push_back(Text(SliceLabelText(slice.sliceNumber, plan_.run.SliceCount, slice.sliceZ),
                                        cell.x, cell.y + footprint.height + plan_.clearance,
                                        plan_.typeScale));
  nestLast_ = slice.sliceNumber;
  // A full sheet is emitted at once; a partly filled one waits for Finish.
  if (nestUsed_ == grid.CellsPerSheet()) FinishNested(sheets);
}

void OutlineSheetComposer::FinishNested(std::vector<Sheet>& sheets) {
  // With no cell used there is nothing to emit, so calling this after a full sheet, or twice, adds
  // nothing.
  if (nestUsed_ == 0) return;
  const std::uint32_t first = nestSheet_.sliceNumber;
  nestSheet_.title = first == nestLast_
                         ? "Slice " + std::to_string(first)
                         : "Slices " + std::to_string(first) + " to " + std::to_string(nestLast_);
  nestSheet_.fileName = "slices-" + PaddedNumber(first, plan_.run.nameDigits) + "-" +
                        PaddedNumber(nestLast_, plan_.run.nameDigits);
  sheets.push_back(std::move(nestSheet_));
  nestSheet_ = Sheet{};
  nestUsed_ = 0;
}

void OutlineSheetComposer::AddThumbnail(const SliceResult& slice) {
  if (!plan_.thumbnails) return;
  const CellGrid& grid = *plan_.thumbnails;
  // The running count modulo the cells per sheet picks the cell, and index 0 opens a new overview
  // sheet. With 20 cells, the 21st thumbnail gets index 0 and starts "Overview 2".
  const std::int32_t index = thumbnailsPlaced_++ % grid.CellsPerSheet();
  if (index == 0) {
    const std::size_t n = overview_.size() + 1;
    Sheet sheet =
        BlankSheet(n == 1 ? "Overview" : "Overview " + std::to_string(n), slice.sliceNumber, slice.sliceZ);
    sheet.fileName = n == 1 ? "overview" : "overview-" + std::to_string(n);
    sheet.listFirst = true;
    overview_.push_back(std::move(sheet));
  }
  Sheet& sheet = overview_.back();
  const PixelRect cell = grid.Cell(index);
  const PixelRect& footprint = plan_.footprintInSlice;
  const std::int32_t factor = plan_.thumbnailFactor;
  // Rounded up, so a partial row still counts: a 1001 px footprint at factor 4 is 251 px high.
  const std::int32_t thumbHeight = (footprint.height + factor - 1) / factor;
  if (!slice.empty) {
    // Each `factor` pixels of the section are one of the thumbnail's; it
    // shows the sheet as printed, mirrored when the sheets are.
    auto kept = std::make_shared<const std::vector<Segment>>(slice.segments);
    const bool mirror = plan_.options.mirror;
    OutlinePlacement placement =
        Place(mirror ? cell.x + static_cast<double>(footprint.width) / factor : cell.x, cell.y, mirror);
    placement.shrink = factor;
    sheet.outlines.push_back({kept.get(), placement, nullptr});
    sheet.keptSegments.push_back(std::move(kept));
  }
  sheet.aids.labels.push_back(Text(std::to_string(slice.sliceNumber), cell.x,
                                   cell.y + thumbHeight + plan_.clearance / 2, plan_.smallTypeScale));
}

std::vector<Sheet> OutlineSheetComposer::Finish() {
  std::vector<Sheet> sheets;
  FinishNested(sheets);
  // The overview sheets follow the last nested sheet and are then cleared, so a second Finish
  // returns nothing.
  for (Sheet& sheet : overview_) sheets.push_back(std::move(sheet));
  overview_.clear();
  return sheets;
}
