// The sheet options for outline (SVG) output: the same plan, the same
// places and the same sheets as the raster composer makes, but each sheet
// holds placed outlines and its aids as text and strokes instead of bitmaps.
// Places are the plan's sheet pixels times the pixel size in millimetres, so
// a document rasterised at the run's resolution lines up with the page.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "export/sheets/sheet.h"
#include "export/sheets/sheet_plan.h"

class OutlineSheetComposer {
 public:
  // `layout` gives the sheet's size in millimetres, the model's minimum and
  // the colour.
  OutlineSheetComposer(const SheetPlan& plan, const SheetLayout& layout);

  // The sheets this slice completes, in output order (none while a nested
  // sheet still has free cells). They may point into `slice`, which must
  // outlive them.
  std::vector<Sheet> AddSlice(const SliceResult& slice);

  // The last, partly filled nested sheet, then the contact sheets.
  std::vector<Sheet> Finish();

 private:
  Sheet BlankSheet(const std::string& title, std::uint32_t number, double z) const;
  OutlinePlacement Place(double originXpx, double originYpx, bool mirrored) const;
  SheetText Text(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t scale) const;
  StrokedLine LineAlong(const PixelRect& rect) const;
  void AddPlain(const SliceResult& slice, std::vector<Sheet>& sheets) const;
  void AddTiles(const SliceResult& slice, std::vector<Sheet>& sheets) const;
  void AddNested(const SliceResult& slice, std::vector<Sheet>& sheets);
  void FinishNested(std::vector<Sheet>& sheets);
  void AddThumbnail(const SliceResult& slice);

  const SheetPlan plan_;
  double widthMm_, heightMm_;
  float ModelMinX_, ModelMinY_;
  std::uint32_t colour_;
  double mmPerPxX_, mmPerPxY_;
  Sheet nestSheet_;
  std::int32_t nestUsed_ = 0;
  std::uint32_t nestLast_ = 0;
  std::vector<Sheet> overview_;
  std::int32_t thumbnailsPlaced_ = 0;
};
