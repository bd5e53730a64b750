// Where things go on an output sheet: the model's footprint, the label box,
// registration marks, the tile grid and the cells of nested or thumbnail
// sheets. Pure geometry in whole sheet pixels (x right, y down, rectangles
// half-open), decided once per run from the model's bounds, so every slice
// of the run gets the same places.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/stl_image.h"
#include "print/page_metrics.h"

struct PixelRect {
  std::int32_t x = 0, y = 0, width = 0, height = 0;

  std::int32_t Right() const { return x + width; }
  std::int32_t Bottom() const { return y + height; }
  bool Empty() const { return width <= 0 || height <= 0; }
  bool operator==(const PixelRect&) const = default;
};

// Whether the two share at least one pixel.
bool Overlaps(const PixelRect& a, const PixelRect& b);
// Whether every pixel of `inner` lies in `outer`.
bool Contains(const PixelRect& outer, const PixelRect& inner);
// `r` widened by `by` pixels on every side.
PixelRect Grown(const PixelRect& r, std::int32_t by);
PixelRect Intersection(const PixelRect& a, const PixelRect& b);

// Millimetres as whole pixels at `dpi`, truncated; at least `atLeast`.
std::int32_t MillimetresToPx(double mm, std::int32_t dpi, std::int32_t atLeast = 1);

// The pixels the fill can ink for any slice, relative to the slice bitmap's
// top-left corner: columns 0 .. ModelWidthPx and rows 0 .. ModelHeightPx,
// both ends included (a crossing on the far bound truncates to the last
// column, never past it).
PixelRect ModelFootprintInBitmap(const PrinterMetrics& metrics, const Float3& ModelMin,
                                 const Float3& ModelMax);

// The same footprint on a sheet whose slice bitmap sits at the page offset.
PixelRect ModelFootprintOnSheet(const PrinterMetrics& metrics, const Float3& ModelMin, const Float3& ModelMax,
                                std::int32_t PageOffsetX, std::int32_t PageOffsetY);

// `r` after a left-right mirror of a sheet `sheetWidth` pixels wide: column
// c goes to sheetWidth - 1 - c.
PixelRect MirroredLeftRight(const PixelRect& r, std::int32_t sheetWidth);

// The first place for a `width` x `height` box inside `usable` that keeps
// `clearance` pixels from every rectangle of `keepOut`, trying in turn below,
// above, right of and left of `anchor` (aligned with its left or top edge),
// then the corners of `usable`. None when no place is free.
std::optional<PixelRect> PlaceBox(const PixelRect& usable, const PixelRect& anchor,
                                  const std::vector<PixelRect>& keepOut, std::int32_t width,
                                  std::int32_t height, std::int32_t clearance);

// Registration marks: square boxes of `size` pixels, their centres the marks'
// centres, in the corners of `usable` that are free of the footprint (with
// `clearance`). A rectangle that takes three corners takes the fourth too, so
// the answer is four, two (the side away from the model) or none.
std::vector<PixelRect> PlaceRegistrationMarks(const PixelRect& usable, const PixelRect& footprint,
                                              std::int32_t size, std::int32_t clearance);

// Crop marks for cutting along the edges of `rect`: at each corner two lines
// `length` long and `thickness` wide, continuing its edges outwards from
// `gap` pixels away.
std::vector<PixelRect> CropMarkLines(const PixelRect& rect, std::int32_t length, std::int32_t gap,
                                     std::int32_t thickness);

// A grid fixed for the whole model: tile (row, column) shows the footprint's
// pixels `Source(row, column)` (relative to the footprint's top-left), each
// tile at most `tileWidth` x `tileHeight`, neighbours sharing `overlap`
// pixels.
struct TileGrid {
  std::int32_t columns = 0, rows = 0;
  std::int32_t tileWidth = 0, tileHeight = 0;
  std::int32_t overlap = 0;
  std::int32_t footprintWidth = 0, footprintHeight = 0;

  std::int32_t SheetsPerSlice() const { return columns * rows; }
  PixelRect Source(std::int32_t row, std::int32_t column) const;
};

// None when the tile has no room for more than the overlap.
std::optional<TileGrid> PlanTileGrid(std::int32_t footprintWidth, std::int32_t footprintHeight,
                                     std::int32_t tileWidth, std::int32_t tileHeight, std::int32_t overlap);

// Equal cells in rows across `usable`, `gap` pixels apart; cell i runs left
// to right, then top to bottom.
struct CellGrid {
  PixelRect usable;
  std::int32_t cellWidth = 0, cellHeight = 0, gap = 0;
  std::int32_t columns = 0, rows = 0;

  std::int32_t CellsPerSheet() const { return columns * rows; }
  PixelRect Cell(std::int32_t index) const;
};

// None when not even one cell fits.
std::optional<CellGrid> PlanCellGrid(const PixelRect& usable, std::int32_t cellWidth, std::int32_t cellHeight,
                                     std::int32_t gap);
