/*
 * Decides the sheets each slice produces. ComposeSheets first paints the slice's piece marks into
 * its bitmap. It then uses the bitmap composer, else the outline composer, else one plain sheet.
 * Afterwards it adds the marks as vector aids to the outlines that show the slice unchanged.
 * FinishSheets asks the same composer, in the same order of priority, for the sheets it still
 * holds.
 */
#include "export/sheets/sheet.h"

#include "export/sheets/option_sheets.h"
#include "export/sheets/outline_sheets.h"
#include "export/sheets/piece_sheets.h"
#include "slicer/scan_row_arithmetic.h"

// Copies only the layout's size, resolution and colour; title, slice number and contents are left
// for the caller.
Sheet BlankSheet(const SheetLayout& layout) {
  Sheet sheet;
  sheet.sliceCount = layout.sliceCount;
  sheet.widthPx = layout.widthPx;
  sheet.heightPx = layout.heightPx;
  sheet.dpiX = layout.dpiX;
  sheet.dpiY = layout.dpiY;
  sheet.widthMm = layout.widthMm;
  sheet.heightMm = layout.heightMm;
  sheet.colour = layout.colour;
  return sheet;
}

namespace {

std::vector<Sheet> ComposeSliceSheets(const SliceResult& slice, const SheetLayout& layout) {
  if (layout.composer != nullptr) return ComposeOptionSheets(slice, layout);
  if (layout.outlineComposer != nullptr) return layout.outlineComposer->AddSlice(slice);
  Sheet sheet = BlankSheet(layout);
  sheet.title = slice.title;
  sheet.sliceNumber = slice.sliceNumber;
  sheet.sliceZ = slice.sliceZ;
  if (slice.bitmap) sheet.bitmaps.push_back({slice.bitmap.get(), slice.x, slice.y, true});
  // The outline is added only for a slice with content and a dpi of at least 1, since the origin
  // divides by the dpi; x = 600 px at 300 dpi puts it at 50.8 mm.
  if (!slice.empty && layout.dpiX >= 1 && layout.dpiY >= 1) {
    // Column 0 of the bitmap lies at ModelMin.x, row 0 at ModelMin.y.
    OutlinePlacement place;
    place.originXmm = slice.x * kMillimetresPerInch / layout.dpiX;
    place.originYmm = slice.y * kMillimetresPerInch / layout.dpiY;
    place.ModelMinX = layout.ModelMinX;
    place.ModelMinY = layout.ModelMinY;
    sheet.outlines.push_back({&slice.segments, place, nullptr});
  }
  std::vector<Sheet> sheets;
  sheets.push_back(std::move(sheet));
  return sheets;
}

}  // namespace

std::vector<Sheet> ComposeSheets(const SliceResult& slice, const SheetLayout& layout) {
  // No marks without a RunMarks or without an entry for this slice number.
  const SliceMarks* marks = layout.marks != nullptr ? layout.marks->Find(slice.sliceNumber) : nullptr;
  if (marks == nullptr) return ComposeSliceSheets(slice, layout);
  // Into the slice's own pixels before any sheet copies them.
  if (slice.bitmap && layout.dpiX >= 1 && layout.dpiY >= 1)
    PaintSliceMarks(*slice.bitmap, *marks, layout.ModelMinX, layout.ModelMinY, layout.dpiX, layout.dpiY);
  std::vector<Sheet> sheets = ComposeSliceSheets(slice, layout);
  // Marks are added only to outlines of this slice's own segments that are neither mirrored nor
  // shrunk, because AddSliceMarks only shifts them.
  for (Sheet& sheet : sheets)
    for (const PlacedOutline& outline : sheet.outlines)
      if (outline.segments == &slice.segments && !outline.placement.mirrored && outline.placement.shrink == 1)
        AddSliceMarks(sheet.aids, *marks, outline.placement);
  return sheets;
}

std::vector<Sheet> FinishSheets(const SheetLayout& layout) {
  if (layout.composer != nullptr) return FinishOptionSheets(layout);
  if (layout.outlineComposer != nullptr) return layout.outlineComposer->Finish();
  return {};
}
