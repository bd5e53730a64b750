// What goes on one output sheet, and the one step that decides it.
//
// The run makes slices; ComposeSheets turns one slice into the sheets the
// writers receive. Today a slice is one sheet with its bitmap at the page
// offset, exactly the window's page. Anything that changes what a sheet
// holds (labels, marks, tiles, several slices to a sheet) belongs here, so
// the writers never see the run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/sheets/slice_result.h"
#include "export/sheets/vector_sheet.h"
#include "slicer/page_bitmap.h"
#include "slicer/segment.h"

// A one-bit bitmap (with its colour table) whose top-left corner lies at
// (x, y) sheet pixels; whatever falls outside the sheet is cut off.
struct PlacedBitmap {
  const PageBitmap* bitmap = nullptr;
  std::int32_t x = 0, y = 0;
  // The window's own page: a black bitmap goes into a PDF whole, as the
  // window hands it to the printer, not cut to its ink.
  bool whole = false;
};

// A slice outline at true scale, placed on the sheet as `placement` says
// (export/sheets/vector_sheet.h).
struct OutlineChains;
struct Piece;  // export/polygons/polygons.h

struct PlacedOutline {
  const std::vector<Segment>* segments = nullptr;
  OutlinePlacement placement;
  // The segments chained, when a writer did it on the run's thread
  // (SheetWriter::PrepareSheet); none: the writer chains them itself.
  std::shared_ptr<const OutlineChains> chains;
  // The slice the outline comes from, for messages; 0: the sheet's own.
  std::uint32_t sliceNumber = 0;
  // The closed loops offset for kerf (export/vector/kerf_outline.h), set
  // with the chains when the run has a kerf; none: the loops as cut.
  std::shared_ptr<const std::vector<Piece>> kerfPieces = nullptr;
};

struct Sheet {
  std::string title;  // the job title of the window's page
  std::uint32_t sliceNumber = 0, sliceCount = 0;
  double sliceZ = 0;
  std::int32_t widthPx = 0, heightPx = 0;
  std::int32_t dpiX = 0, dpiY = 0;
  double widthMm = 0, heightMm = 0;
  std::vector<PlacedBitmap> bitmaps;
  std::vector<PlacedOutline> outlines;
  std::uint32_t colour = 0;  // the print colour, red in the lowest byte
  // Set by the sheet options: bitmaps drawn for this sheet (placed bitmaps
  // point into them), the file name without extension for folder
  // outputs when the slice number alone does not name it, and whether a
  // document lists this sheet before the others (the contact sheet, which
  // is complete only after the last slice).
  std::vector<std::shared_ptr<const PageBitmap>> composed;
  std::string fileName;
  bool listFirst = false;
  // The same options for outline outputs: the aids as text and strokes, and
  // the segments of slices kept for this sheet (outlines point into them).
  VectorAids aids;
  std::vector<std::shared_ptr<const std::vector<Segment>>> keptSegments;
};

class SheetComposer;
class OutlineSheetComposer;
struct RunMarks;

// The sheet as the run's settings make it, the same for every slice.
struct SheetLayout {
  std::int32_t widthPx = 0, heightPx = 0;
  std::int32_t dpiX = 0, dpiY = 0;
  double widthMm = 0, heightMm = 0;
  std::uint32_t sliceCount = 0;
  float ModelMinX = 0, ModelMinY = 0;
  std::uint32_t colour = 0;
  // The sheet options' composition (labels, marks, mirror, tiles, nesting,
  // contact sheets); none: one sheet per slice as above.
  SheetComposer* composer = nullptr;
  // The same for outline outputs (SVG), which have segments, not bitmaps.
  OutlineSheetComposer* outlineComposer = nullptr;
  // The piece options' numbers and holes on each slice's pieces
  // (export/sheets/piece_sheets.h); none without them.
  const RunMarks* marks = nullptr;
};

// A sheet of the layout's size, resolution and colour, holding nothing yet.
Sheet BlankSheet(const SheetLayout& layout);

// The sheets of one slice. They point into `slice`, which must outlive them.
std::vector<Sheet> ComposeSheets(const SliceResult& slice, const SheetLayout& layout);

// The sheets still held after the last slice (a partly filled nested sheet,
// the contact sheets); none without a composer.
std::vector<Sheet> FinishSheets(const SheetLayout& layout);
