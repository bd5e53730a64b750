#include "export/option_sheets.h"

#include <utility>

namespace {

Sheet ToSheet(ComposedSheet& composed, const SheetLayout& layout) {
  Sheet sheet;
  sheet.title = composed.title;
  sheet.sliceNumber = composed.firstSlice;
  sheet.sliceCount = layout.sliceCount;
  sheet.sliceZ = composed.firstZ;
  sheet.widthPx = layout.widthPx;
  sheet.heightPx = layout.heightPx;
  sheet.dpiX = layout.dpiX;
  sheet.dpiY = layout.dpiY;
  sheet.widthMm = layout.widthMm;
  sheet.heightMm = layout.heightMm;
  sheet.fileName = std::move(composed.fileName);
  // A composed bitmap lives as long as the sheet; a borrowed one is the
  // slice's, which the caller keeps.
  if (composed.owned) sheet.composed = std::shared_ptr<const PageBitmap>(std::move(composed.owned));
  if (composed.bitmap != nullptr) sheet.bitmaps.push_back({composed.bitmap, composed.x, composed.y});
  return sheet;
}

}  // namespace

std::vector<Sheet> ComposeOptionSheets(const SliceResult& slice, const SheetLayout& layout) {
  std::vector<Sheet> sheets;
  const EmitSheet keep = [&](ComposedSheet& composed) { sheets.push_back(ToSheet(composed, layout)); };
  // The slice's own bitmap may take the label and marks in place.
  layout.composer->AddSlice({slice.sliceNumber, slice.sliceZ, slice.title, slice.bitmap.get()},
                            slice.bitmap.get(), keep);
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
