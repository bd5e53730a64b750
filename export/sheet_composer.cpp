/*
 * Turns each slice's page bitmap into the sheets handed to the emit callback, in one of three
 * layouts chosen from the plan: tiles that cut one slice across several sheets, cells that gather
 * consecutive slices on one sheet, or a plain page with marks and a label added. Overview
 * thumbnails are collected alongside when the plan holds a thumbnail grid. A nested sheet stays
 * open between calls in nestSheet_ and nestUsed_, so the caller must call Finish after the last
 * slice to emit a partly filled sheet. TakeOverviewSheets moves the overview sheets out at the
 * end.
 */
#include "export/sheet_composer.h"

#include <utility>

#include "export/bitmap_font.h"
#include "export/sheet_blit.h"

// Makes a sheet of the plan's size in the run's print colour. When `like` is given, its first two
// colour table entries replace the sheet's, so the copied pixels keep the slice's colours.
std::unique_ptr<PageBitmap> SheetComposer::BlankSheet(const PageBitmap* like) const {
  std::unique_ptr<PageBitmap> sheet = CreatePageBitmap(plan_.sheet.width, plan_.sheet.height);
  SetPrintColor(*sheet, plan_.run.printColor);
  if (like != nullptr) {
    sheet->colorTable[0] = like->colorTable[0];
    sheet->colorTable[1] = like->colorTable[1];
  }
  return sheet;
}

void SheetComposer::AddSlice(const SheetSlice& slice, PageBitmap* writable, const EmitSheet& emit) {
  if (plan_.options.overview) AddThumbnail(slice);
  if (plan_.tiles)
    AddTiles(slice, emit);
  else if (plan_.cells)
    AddNested(slice, emit);
  else
    AddPlain(slice, writable, emit);
}

void SheetComposer::AddPlain(const SheetSlice& slice, PageBitmap* writable, const EmitSheet& emit) {
  ComposedSheet sheet;
  sheet.title = slice.title;
  sheet.firstSlice = sheet.lastSlice = slice.number;
  sheet.firstZ = slice.z;
  // Mirroring, a label box or any mark means the page must change; otherwise the slice bitmap is
  // passed on unowned, at the run's offsets.
  const bool adds = plan_.options.mirror || plan_.labelBox || !plan_.marks.empty();
  if (!adds && slice.bitmap != nullptr) {
    // Nothing to add: the page exactly as without options.
    sheet.bitmap = slice.bitmap;
    sheet.x = plan_.run.PageOffsetX;
    sheet.y = plan_.run.PageOffsetY;
    emit(sheet);
    return;
  }
  PageBitmap* target = nullptr;
  // Drawing straight into the slice bitmap is allowed only when the caller offers it as writable
  // and it already is the sheet: same size, no offset and no mirroring. Any other case copies the
  // slice onto a new sheet.
  const bool inPlace = writable != nullptr && writable == slice.bitmap && !plan_.options.mirror &&
                       plan_.run.PageOffsetX == 0 && plan_.run.PageOffsetY == 0 &&
                       writable->width == plan_.sheet.width && writable->height == plan_.sheet.height;
  if (inPlace) {
    target = writable;
    sheet.bitmap = writable;
  } else {
    sheet.owned = BlankSheet(slice.bitmap);
    target = sheet.owned.get();
    sheet.bitmap = target;
    if (slice.bitmap != nullptr) {
      // The whole slice bitmap, so that no ink can be lost whatever it holds.
      const PixelRect all{0, 0, slice.bitmap->width, slice.bitmap->height};
      // Mirrored, the left offset becomes the right margin: a 1000-pixel sheet with offset 50 and
      // an 800-pixel slice takes x = 1000 - 850 = 150.
      const std::int32_t x = plan_.options.mirror
                                 ? plan_.sheet.width - (plan_.run.PageOffsetX + slice.bitmap->width)
                                 : plan_.run.PageOffsetX;
      CopyPixels(*slice.bitmap, all, *target, x, plan_.run.PageOffsetY, plan_.options.mirror);
    }
  }
  // Marks are painted after the copy so the slice's pixels cannot cover them; dowels add a ring at
  // each mark.
  for (const PixelRect& mark : plan_.marks) {
    PaintCross(*target, mark, plan_.lineThickness);
    if (plan_.options.dowels) PaintRing(*target, mark, plan_.lineThickness);
  }
  if (plan_.labelBox)
    DrawText(*target, plan_.labelBox->x, plan_.labelBox->y,
             SliceLabelText(slice.number, plan_.run.SliceCount, slice.z), plan_.typeScale);
  emit(sheet);
}

void SheetComposer::AddTiles(const SheetSlice& slice, const EmitSheet& emit) {
  const TileGrid& grid = *plan_.tiles;
  const PixelRect& content = plan_.usable;
  const std::int32_t length = CropMarkLengthPx(plan_);
  // One sheet per tile, row by row; row and column numbers in titles and file names start at 1.
  for (std::int32_t row = 0; row < grid.rows; ++row)
    for (std::int32_t column = 0; column < grid.columns; ++column) {
      ComposedSheet sheet;
      sheet.title = slice.title + " r" + std::to_string(row + 1) + " c" + std::to_string(column + 1);
      sheet.firstSlice = sheet.lastSlice = slice.number;
      sheet.firstZ = slice.z;
      sheet.fileName = "slice-" + PaddedNumber(slice.number, plan_.run.nameDigits) + "-r" +
                       std::to_string(row + 1) + "-c" + std::to_string(column + 1);
      sheet.owned = BlankSheet(slice.bitmap);
      sheet.bitmap = sheet.owned.get();
      PageBitmap& target = *sheet.owned;
      PixelRect source = grid.Source(row, column);
      if (slice.bitmap != nullptr) {
        // Mirrored, the grid cuts the mirrored footprint: its columns x come
        // from the footprint's columns width - 1 - x.
        PixelRect from = source;
        if (plan_.options.mirror) from.x = grid.footprintWidth - source.Right();
        CopyPixels(*slice.bitmap, from, target, content.x, content.y, plan_.options.mirror);
      }
      // Crop marks frame the tile's own size, so a smaller tile at the grid's edge gets marks at
      // its real edge.
      const PixelRect placed{content.x, content.y, source.width, source.height};
      PaintCropMarks(target, placed, length, plan_.clearance, plan_.lineThickness);
      if (plan_.labelBox)
        DrawText(target, plan_.labelBox->x, plan_.labelBox->y,
                 TileLabelText(slice.number, plan_.run.SliceCount, slice.z, row + 1, column + 1),
                 plan_.typeScale);
      emit(sheet);
    }
}

void SheetComposer::AddNested(const SheetSlice& slice, const EmitSheet& emit) {
  const CellGrid& grid = *plan_.cells;
  // A sheet opens on the first slice after construction or after Finish, and records that slice as
  // its first.
  if (!nestSheet_.owned) {
    nestSheet_ = ComposedSheet{};
    nestSheet_.owned = BlankSheet(slice.bitmap);
    nestSheet_.bitmap = nestSheet_.owned.get();
    nestSheet_.firstSlice = slice.number;
    nestSheet_.firstZ = slice.z;
    nestUsed_ = 0;
  }
  // Each slice overwrites entry 0 of the colour table, so the sheet ends with the last slice's
  // entry.
  if (slice.bitmap != nullptr) nestSheet_.owned->colorTable[0] = slice.bitmap->colorTable[0];
  const PixelRect cell = grid.Cell(nestUsed_++);
  const PixelRect& footprint = plan_.footprintInSlice;
  if (slice.bitmap != nullptr)
    CopyPixels(*slice.bitmap, footprint, *nestSheet_.owned, cell.x, cell.y, plan_.options.mirror);
  // The label goes below the footprint, one clearance under its bottom row.
  DrawText(*nestSheet_.owned, cell.x, cell.y + footprint.height + plan_.clearance,
           SliceLabelText(slice.number, plan_.run.SliceCount, slice.z), plan_.typeScale);
  nestSheet_.lastSlice = slice.number;
  // A full sheet is emitted at once; a partly filled one waits for Finish.
  if (nestUsed_ == grid.CellsPerSheet()) Finish(emit);
}

void SheetComposer::Finish(const EmitSheet& emit) {
  // With no sheet open nothing is emitted, so Finish after an exact fill adds no empty sheet.
  if (!nestSheet_.owned) return;
  nestSheet_.title =
      nestSheet_.firstSlice == nestSheet_.lastSlice
          ? "Slice " + std::to_string(nestSheet_.firstSlice)
          : "Slices " + std::to_string(nestSheet_.firstSlice) + " to " + std::to_string(nestSheet_.lastSlice);
  nestSheet_.fileName = "slices-" + PaddedNumber(nestSheet_.firstSlice, plan_.run.nameDigits) + "-" +
                        PaddedNumber(nestSheet_.lastSlice, plan_.run.nameDigits);
  // Moving the sheet out and resetting the count makes the next AddNested open a new sheet.
  ComposedSheet done = std::move(nestSheet_);
  nestSheet_ = ComposedSheet{};
  nestUsed_ = 0;
  emit(done);
}

void SheetComposer::AddThumbnail(const SheetSlice& slice) {
  if (!plan_.thumbnails) return;
  const CellGrid& grid = *plan_.thumbnails;
  // The count cycles over the grid; index 0 opens a new sheet, the first named "Overview", later
  // ones "Overview 2", "Overview 3" and so on.
  const std::int32_t index = thumbnailsPlaced_++ % grid.CellsPerSheet();
  if (index == 0) {
    ComposedSheet sheet;
    sheet.owned = BlankSheet(slice.bitmap);
    sheet.bitmap = sheet.owned.get();
    sheet.firstSlice = slice.number;
    sheet.firstZ = slice.z;
    sheet.title = overview_.empty() ? "Overview" : "Overview " + std::to_string(overview_.size() + 1);
    sheet.fileName = overview_.empty() ? "overview" : "overview-" + std::to_string(overview_.size() + 1);
    overview_.push_back(std::move(sheet));
  }
  ComposedSheet& sheet = overview_.back();
  if (slice.bitmap != nullptr) sheet.owned->colorTable[0] = slice.bitmap->colorTable[0];
  sheet.lastSlice = slice.number;
  const PixelRect cell = grid.Cell(index);
  const PixelRect& footprint = plan_.footprintInSlice;
  const std::int32_t factor = plan_.thumbnailFactor;
  // Rounded up so the number sits below the shrunk image's last row: a footprint 101 pixels high
  // at factor 4 gives 26.
  const std::int32_t thumbHeight = (footprint.height + factor - 1) / factor;
  if (slice.bitmap != nullptr) {
    if (plan_.options.mirror) {
      // Thumbnails show the sheets as printed.
      std::unique_ptr<PageBitmap> flipped = CreatePageBitmap(footprint.width, footprint.height);
      CopyPixels(*slice.bitmap, footprint, *flipped, 0, 0, true);
      PaintShrunk(*flipped, {0, 0, footprint.width, footprint.height}, factor, *sheet.owned, cell.x, cell.y);
    } else {
      PaintShrunk(*slice.bitmap, footprint, factor, *sheet.owned, cell.x, cell.y);
    }
  }
  DrawText(*sheet.owned, cell.x, cell.y + thumbHeight + plan_.clearance / 2, std::to_string(slice.number),
           plan_.smallTypeScale);
}

// Leaves overview_ moved-from, so it should be called once, after the last slice.
std::vector<ComposedSheet> SheetComposer::TakeOverviewSheets() { return std::move(overview_); }
