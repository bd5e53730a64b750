/*
 * Turns each slice into output sheets as the plan says: AddSlice adds a thumbnail to the current
 * contact sheet when overviews are on, then builds tile sheets, one nested cell, or one plain
 * sheet. A part either points at the caller's slice bitmap without owning it or holds a bitmap
 * made here in a shared pointer. Nested and contact sheets build up across calls in member state.
 * Finish must follow the last AddSlice to emit a partly filled nested sheet, and
 * TakeOverviewSheets then hands over the contact sheets.
 */
#include "export/sheets/sheet_composer.h"

#include <utility>

#include "export/sheets/bitmap_font.h"
#include "export/sheets/sheet_blit.h"

namespace {

// A part drawn here, owned by the sheets that show it.
SheetPart OwnedPart(std::shared_ptr<const PageBitmap> bitmap, std::int32_t x, std::int32_t y) {
  // The raw pointer is read before the shared pointer is moved into `owned`; afterwards both name
  // the same bitmap.
  const PageBitmap* raw = bitmap.get();
  return {raw, x, y, std::move(bitmap)};
}

}  // namespace

// The mark is drawn once, sized from the first mark place alone: a cross, with a ring over it when
// dowels are on. Without mark places mark_ stays null, and no sheet refers to it.
SheetComposer::SheetComposer(const SheetPlan& plan) : plan_(plan) {
  if (!plan_.marks.empty()) {
    const PixelRect& place = plan_.marks.front();
    std::unique_ptr<PageBitmap> mark = BlankBitmap(place.width, place.height);
    const PixelRect box{0, 0, place.width, place.height};
    PaintCross(*mark, box, plan_.lineThickness);
    if (plan_.options.dowels) PaintRing(*mark, box, plan_.lineThickness);
    mark_ = std::move(mark);
  }
}

// Each bitmap made here starts blank with the run's print colour set; callers then paint ink into
// it.
std::unique_ptr<PageBitmap> SheetComposer::BlankBitmap(std::int32_t width, std::int32_t height) const {
  std::unique_ptr<PageBitmap> bitmap = CreatePageBitmap(width, height);
  SetPrintColor(*bitmap, plan_.run.printColor);
  return bitmap;
}

void SheetComposer::AddSlice(const SheetSlice& slice, const EmitSheet& emit) {
  // The thumbnail is added for every slice, empty ones included, before any sheet is emitted; a
  // tile grid wins over a cell grid when the plan has both.
  if (plan_.options.overview) AddThumbnail(slice);
  if (plan_.tiles)
    AddTiles(slice, emit);
  else if (plan_.cells)
    AddNested(slice, emit);
  else
    AddPlain(slice, emit);
}

void SheetComposer::AddPlain(const SheetSlice& slice, const EmitSheet& emit) {
  ComposedSheet sheet;
  sheet.title = slice.title;
  sheet.firstSlice = sheet.lastSlice = slice.number;
  sheet.firstZ = slice.z;
  const std::int32_t offsetX = plan_.run.PageOffsetX, offsetY = plan_.run.PageOffsetY;
  // Unmirrored, the caller's bitmap is referenced with no owner, so it must outlive the emitted
  // sheet. A null bitmap gets no page part but still gets its marks and label.
  if (slice.bitmap != nullptr && !plan_.options.mirror) {
    // The page exactly as without options.
    sheet.parts.push_back({slice.bitmap, offsetX, offsetY, nullptr});
  } else if (slice.bitmap != nullptr) {
    // Only the footprint can hold ink, so only it is copied, reversed, to
    // where the mirror of the whole sheet puts it: column c of the page goes
    // to sheet width - 1 - c.
    const PixelRect from =
        Intersection(plan_.footprintInSlice, {0, 0, slice.bitmap->width, slice.bitmap->height});
    if (!from.Empty()) {
      std::unique_ptr<PageBitmap> mirrored = CreatePageBitmap(from.width, from.height);
      mirrored->colorTable[0] = slice.bitmap->colorTable[0];
      mirrored->colorTable[1] = slice.bitmap->colorTable[1];
      CopyPixels(*slice.bitmap, from, *mirrored, 0, 0, true);
      // Example: a sheet 1000 wide, offset 100 and footprint columns 0..199 give a part at 1000 -
      // 300 = 700, so page column 0 (sheet column 100) lands on 899.
      sheet.parts.push_back(
          OwnedPart(std::move(mirrored), plan_.sheet.width - (offsetX + from.Right()), offsetY + from.y));
    }
  }
  // Every place shares the one mark_ bitmap and owner; only the position differs.
  for (const PixelRect& place : plan_.marks) sheet.parts.push_back({mark_.get(), place.x, place.y, mark_});
  if (plan_.labelBox) {
    std::unique_ptr<PageBitmap> label = BlankBitmap(plan_.labelBox->width, plan_.labelBox->height);
    DrawText(*label, 0, 0, SliceLabelText(slice.number, plan_.run.SliceCount, slice.z), plan_.typeScale);
    sheet.parts.push_back(OwnedPart(std::move(label), plan_.labelBox->x, plan_.labelBox->y));
  }
  emit(sheet);
}

// Emits one sheet per tile, row by row, with the tile's pixels at the usable area's top-left, crop
// marks and a label. An empty slice still gets every tile sheet, just without pixels.
void SheetComposer::AddTiles(const SheetSlice& slice, const EmitSheet& emit) {
  const TileGrid& grid = *plan_.tiles;
  const PixelRect& content = plan_.usable;
  for (std::int32_t row = 0; row < grid.rows; ++row)
    for (std::int32_t column = 0; column < grid.columns; ++column) {
      ComposedSheet sheet;
      sheet.title = slice.title + " r" + std::to_string(row + 1) + " c" + std::to_string(column + 1);
      sheet.firstSlice = sheet.lastSlice = slice.number;
      sheet.firstZ = slice.z;
      sheet.fileName = "slice-" + PaddedNumber(slice.number, plan_.run.nameDigits) + "-r" +
                       std::to_string(row + 1) + "-c" + std::to_string(column + 1);
      const PixelRect source = grid.Source(row, column);
      if (slice.bitmap != nullptr) {
        std::unique_ptr<PageBitmap> tile = CreatePageBitmap(source.width, source.height);
        tile->colorTable[0] = slice.bitmap->colorTable[0];
        tile->colorTable[1] = slice.bitmap->colorTable[1];
        // Mirrored, the grid cuts the mirrored footprint: its columns x come
        // from the footprint's columns width - 1 - x.
        PixelRect from = source;
        // Example: footprint 500 wide, first tile 300 wide gives from.x = 500 - 300 = 200, so
        // columns 200..499 are copied reversed.
        if (plan_.options.mirror) from.x = grid.footprintWidth - source.Right();
        CopyPixels(*slice.bitmap, from, *tile, 0, 0, plan_.options.mirror);
        sheet.parts.push_back(OwnedPart(std::move(tile), content.x, content.y));
      }
      // The marks follow the tile's real size, so a narrower edge tile is cut at its own edge.
      AddCropMarks({content.x, content.y, source.width, source.height}, sheet);
      if (plan_.labelBox) {
        std::unique_ptr<PageBitmap> label = BlankBitmap(plan_.labelBox->width, plan_.labelBox->height);
        DrawText(*label, 0, 0,
                 TileLabelText(slice.number, plan_.run.SliceCount, slice.z, row + 1, column + 1),
                 plan_.typeScale);
        sheet.parts.push_back(OwnedPart(std::move(label), plan_.labelBox->x, plan_.labelBox->y));
      }
      emit(sheet);
    }
}

void SheetComposer::AddCropMarks(const PixelRect& rect, ComposedSheet& sheet) const {
  // One part per line: a part's stored box never reaches into the tile.
  const std::vector<PixelRect> lines =
      CropMarkLines(rect, CropMarkLengthPx(plan_), plan_.clearance, plan_.lineThickness);
  for (const PixelRect& line : lines) {
    std::unique_ptr<PageBitmap> bitmap = BlankBitmap(line.width, line.height);
    PaintRect(*bitmap, {0, 0, line.width, line.height});
    sheet.parts.push_back(OwnedPart(std::move(bitmap), line.x, line.y));
  }
}

// Fills one cell per call on the pending nested sheet. The first slice of a sheet resets it, and
// the call that fills the last cell emits it through Finish.
void SheetComposer::AddNested(const SheetSlice& slice, const EmitSheet& emit) {
  const CellGrid& grid = *plan_.cells;
  if (nestUsed_ == 0) {
    nestSheet_ = ComposedSheet{};
    nestSheet_.firstSlice = slice.number;
    nestSheet_.firstZ = slice.z;
  }
  // Each cell is a part of its own (the footprint's pixels and the label
  // under them), so the sheet is never a whole page to store.
  const PixelRect cell = grid.Cell(nestUsed_++);
  const PixelRect& footprint = plan_.footprintInSlice;
  if (slice.bitmap != nullptr) {
    std::unique_ptr<PageBitmap> section = CreatePageBitmap(footprint.width, footprint.height);
    section->colorTable[0] = slice.bitmap->colorTable[0];
    section->colorTable[1] = slice.bitmap->colorTable[1];
    CopyPixels(*slice.bitmap, footprint, *section, 0, 0, plan_.options.mirror);
    nestSheet_.parts.push_back(OwnedPart(std::move(section), cell.x, cell.y));
  }
  const std::string text = SliceLabelText(slice.number, plan_.run.SliceCount, slice.z);
  std::unique_ptr<PageBitmap> label =
      BlankBitmap(TextWidthPx(text, plan_.typeScale), TextHeightPx(plan_.typeScale));
  DrawText(*label, 0, 0, text, plan_.typeScale);
  nestSheet_.parts.push_back(
      OwnedPart(std::move(label), cell.x, cell.y + footprint.height + plan_.clearance));
  nestSheet_.lastSlice = slice.number;
  if (nestUsed_ == grid.CellsPerSheet()) Finish(emit);
}

void SheetComposer::Finish(const EmitSheet& emit) {
  // Nothing is pending right after a full sheet was emitted, so calling it then adds no sheet.
  if (nestUsed_ == 0) return;
  nestSheet_.title =
      nestSheet_.firstSlice == nestSheet_.lastSlice
          ? "Slice " + std::to_string(nestSheet_.firstSlice)
          : "Slices " + std::to_string(nestSheet_.firstSlice) + " to " + std::to_string(nestSheet_.lastSlice);
  nestSheet_.fileName = "slices-" + PaddedNumber(nestSheet_.firstSlice, plan_.run.nameDigits) + "-" +
                        PaddedNumber(nestSheet_.lastSlice, plan_.run.nameDigits);
  // The sheet is moved out and reassigned, and nestUsed_ is zeroed before emitting, so the next
  // AddNested starts afresh.
  ComposedSheet done = std::move(nestSheet_);
  nestSheet_ = ComposedSheet{};
  nestUsed_ = 0;
  emit(done);
}

void SheetComposer::AddThumbnail(const SheetSlice& slice) {
  if (!plan_.thumbnails) return;
  const CellGrid& grid = *plan_.thumbnails;
  // thumbnailsPlaced_ counts all slices and wraps at the cells per sheet, and cell 0 opens a new
  // sheet with a full-size blank canvas. Example: with 12 cells, the 13th slice gets 12 % 12 = 0
  // and opens "Overview 2".
  const std::int32_t index = thumbnailsPlaced_++ % grid.CellsPerSheet();
  if (index == 0) {
    ComposedSheet sheet;
    std::unique_ptr<PageBitmap> bitmap = BlankBitmap(plan_.sheet.width, plan_.sheet.height);
    // The part holds its bitmap as const, so a mutable pointer is kept for later slices to paint
    // into; the part's shared pointer keeps it alive.
    overviewBitmaps_.push_back(bitmap.get());
    sheet.parts.push_back(OwnedPart(std::move(bitmap), 0, 0));
    sheet.firstSlice = slice.number;
    sheet.firstZ = slice.z;
    sheet.title = overview_.empty() ? "Overview" : "Overview " + std::to_string(overview_.size() + 1);
    sheet.fileName = overview_.empty() ? "overview" : "overview-" + std::to_string(overview_.size() + 1);
    overview_.push_back(std::move(sheet));
  }
  PageBitmap& target = *overviewBitmaps_.back();
  // Only index 0 is copied, so the canvas's ink colour follows the latest non-empty slice.
  if (slice.bitmap != nullptr) target.colorTable[0] = slice.bitmap->colorTable[0];
  overview_.back().lastSlice = slice.number;
  const PixelRect cell = grid.Cell(index);
  const PixelRect& footprint = plan_.footprintInSlice;
  const std::int32_t factor = plan_.thumbnailFactor;
  // The shrunk rows, rounded up: height 101 at factor 4 gives 26; the number goes half the
  // clearance below them.
  const std::int32_t thumbHeight = (footprint.height + factor - 1) / factor;
  if (slice.bitmap != nullptr) {
    if (plan_.options.mirror) {
      // Thumbnails show the sheets as printed.
      std::unique_ptr<PageBitmap> flipped = CreatePageBitmap(footprint.width, footprint.height);
      CopyPixels(*slice.bitmap, footprint, *flipped, 0, 0, true);
      PaintShrunk(*flipped, {0, 0, footprint.width, footprint.height}, factor, target, cell.x, cell.y);
    } else {
      PaintShrunk(*slice.bitmap, footprint, factor, target, cell.x, cell.y);
    }
  }
  DrawText(target, cell.x, cell.y + thumbHeight + plan_.clearance / 2, std::to_string(slice.number),
           plan_.smallTypeScale);
}

std::vector<ComposedSheet> SheetComposer::TakeOverviewSheets() {
  // The canvas pointers are dropped with the sheets they point into, which move to the caller.
  overviewBitmaps_.clear();
  return std::move(overview_);
}
