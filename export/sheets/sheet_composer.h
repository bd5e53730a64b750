// Turns the slices of a run into the sheets handed to the writers, as the
// plan says: one plain sheet per slice (with label, marks, mirror), a grid of
// tiles per slice, or several slices per sheet; plus the contact sheets.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/sheets/sheet_plan.h"
#include "slicer/page_bitmap.h"

// One slice as the run produces it. `bitmap` was filled at the plan's fill
// size with the model's minimum at its top-left; null for an empty slice.
struct SheetSlice {
  std::uint32_t number = 0;
  double z = 0;
  std::string title;  // "Slice 12" or "Slice 13 (empty)"
  const PageBitmap* bitmap = nullptr;
};

// One bitmap of a sheet, its top-left at (x, y) sheet pixels, clipped to
// the sheet; `owned` keeps a bitmap made here alive (none: the slice's own).
struct SheetPart {
  const PageBitmap* bitmap = nullptr;
  std::int32_t x = 0, y = 0;
  std::shared_ptr<const PageBitmap> owned;
};

// One output sheet of the plan's size: ink wherever any part has ink. The
// aids of a plain sheet are small parts of their own beside the untouched
// slice bitmap, so a writer that stores only inked areas keeps its speed.
struct ComposedSheet {
  std::string title;
  std::vector<SheetPart> parts;
  std::uint32_t firstSlice = 0, lastSlice = 0;  // the slices it shows
  double firstZ = 0;                            // height of the first
  // For folder outputs, when the slice number alone does not name it:
  // "slice-0012-r1-c2", "slices-0001-0020", "overview", "overview-2".
  std::string fileName;
};

using EmitSheet = std::function<void(ComposedSheet&)>;

class SheetComposer {
 public:
  explicit SheetComposer(const SheetPlan& plan);

  // Emits the sheets this slice completes, in output order (none while a
  // nested sheet still has free cells). The sheets may point into
  // `slice.bitmap`, which must outlive them.
  void AddSlice(const SheetSlice& slice, const EmitSheet& emit);

  // Emits the last, partly filled nested sheet.
  void Finish(const EmitSheet& emit);

  // The contact sheets, after Finish; empty without --overview.
  std::vector<ComposedSheet> TakeOverviewSheets();

 private:
  void AddPlain(const SheetSlice& slice, const EmitSheet& emit);
  void AddTiles(const SheetSlice& slice, const EmitSheet& emit);
  void AddNested(const SheetSlice& slice, const EmitSheet& emit);
  // The crop marks around `rect`, one part per line.
  void AddCropMarks(const PixelRect& rect, ComposedSheet& sheet) const;
  void AddThumbnail(const SheetSlice& slice);
  std::unique_ptr<PageBitmap> BlankBitmap(std::int32_t width, std::int32_t height) const;

  const SheetPlan plan_;
  std::shared_ptr<const PageBitmap> mark_;  // one registration mark, the same on every sheet
  ComposedSheet nestSheet_;
  std::int32_t nestUsed_ = 0;
  std::vector<ComposedSheet> overview_;
  std::vector<PageBitmap*> overviewBitmaps_;
  std::int32_t thumbnailsPlaced_ = 0;
};
