/*
 * Turns what the layout's composer produces into writer Sheets. Each slice goes to the composer,
 * which calls back once for every sheet it completes. Finishing flushes the last sheet, then the
 * overview sheets, which are marked to be listed first.
 */
#include "export/sheets/option_sheets.h"

#include <utility>

namespace {

Sheet ToSheet(ComposedSheet& composed, const SheetLayout& layout) {
  Sheet sheet = BlankSheet(layout);
  sheet.title = composed.title;
  sheet.sliceNumber = composed.firstSlice;
  sheet.sliceZ = composed.firstZ;
  sheet.fileName = std::move(composed.fileName);
  // Bitmaps drawn for the sheet live as long as it; the slice's own is the
  // caller's to keep.
  for (SheetPart& part : composed.parts) {
    sheet.bitmaps.push_back({part.bitmap, part.x, part.y});
    if (part.owned) sheet.composed.push_back(std::move(part.owned));
  }
  return sheet;
}

}  // namespace

std::vector<Sheet> ComposeOptionSheets(const SliceResult& slice, const SheetLayout& layout) {
  std::vector<Sheet> sheets;
  // The callback can run any number of times for one slice, and the sheets are appended in the
  // order they are emitted.
  const EmitSheet keep = [&](ComposedSheet& composed) { sheets.push_back(ToSheet(composed, layout)); };
  layout.composer->AddSlice({slice.sliceNumber, slice.sliceZ, slice.title, slice.bitmap.get()}, keep);
  return sheets;
}

std::vector<Sheet> FinishOptionSheets(const SheetLayout& layout) {
  std::vector<Sheet> sheets;
  const EmitSheet keep = [&](ComposedSheet& composed) { sheets.push_back(ToSheet(composed, layout)); };
  layout.composer->Finish(keep);
  for (ComposedSheet& overview : layout.composer->TakeOverviewSheets()) {
    sheets.push_back(ToSheet(overview, layout));
    sheets.back().listFirst = true;
  }
  return sheets;
}
