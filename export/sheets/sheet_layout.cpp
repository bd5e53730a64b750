/*
 * Implements the sheet geometry: rectangle tests, millimetre conversion, the footprint, box and
 * mark placement, crop lines, and tile and cell grids. PlaceBox and PlaceRegistrationMarks share
 * IsFree, which needs a box inside the usable area and clear of each keep-out rectangle grown by
 * the clearance. The grids are planned once, and Source and Cell then map indexes to rectangles.
 */
#include "export/sheets/sheet_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// Edges are half-open, so touching rectangles don't overlap: {0,0,10,10} and {10,0,5,5} fail 10 <
// 10.
bool Overlaps(const PixelRect& a, const PixelRect& b) {
  if (a.Empty() || b.Empty()) return false;
  return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

bool Contains(const PixelRect& outer, const PixelRect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.Right() <= outer.Right() &&
         inner.Bottom() <= outer.Bottom();
}

PixelRect Grown(const PixelRect& r, std::int32_t by) {
  return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

// Disjoint input gives a zero-size rectangle at the larger corner, which reports Empty().
PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
  const std::int32_t x = std::max(a.x, b.x), y = std::max(a.y, b.y);
  const std::int32_t right = std::min(a.Right(), b.Right()), bottom = std::min(a.Bottom(), b.Bottom());
  if (right <= x || bottom <= y) return {x, y, 0, 0};
  return {x, y, right - x, bottom - y};
}

std::int32_t MillimetresToPx(double mm, std::int32_t dpi, std::int32_t atLeast) {
  // Example: 10 mm at 300 dpi is 118.11, truncated to 118. NaN or anything from 1e9 up fails `px <
  // 1e9` and is capped instead of cast.
  const double px = mm * dpi / 25.4;
  if (!(px < 1e9)) return std::max(atLeast, 1000000000);
  return std::max(atLeast, static_cast<std::int32_t>(px));
}

PixelRect ModelFootprintInBitmap(const PrinterMetrics& metrics, const Float3& ModelMin,
                                 const Float3& ModelMax) {
  // Plus one because both end columns can be inked: ModelWidthPx 199 gives width 200. The clamp to
  // half of int32 leaves room to add an offset.
  const std::int64_t width = std::int64_t{ModelWidthPx(metrics, ModelMin, ModelMax)} + 1;
  const std::int64_t height = std::int64_t{ModelHeightPx(metrics, ModelMin, ModelMax)} + 1;
  constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max() / 2;
  return {0, 0, static_cast<std::int32_t>(std::clamp<std::int64_t>(width, 1, kLargest)),
          static_cast<std::int32_t>(std::clamp<std::int64_t>(height, 1, kLargest))};
}

PixelRect ModelFootprintOnSheet(const PrinterMetrics& metrics, const Float3& ModelMin, const Float3& ModelMax,
                                std::int32_t PageOffsetX, std::int32_t PageOffsetY) {
  PixelRect r = ModelFootprintInBitmap(metrics, ModelMin, ModelMax);
  r.x = PageOffsetX;
  r.y = PageOffsetY;
  return r;
}

PixelRect MirroredLeftRight(const PixelRect& r, std::int32_t sheetWidth) {
  // Example: sheet 1000 wide, r at x 100 and width 200 maps to x 700.
  return {sheetWidth - r.Right(), r.y, r.width, r.height};
}

namespace {

// The box is free when it lies fully within `usable` and touches no keep-out rectangle widened by
// `clearance`.
bool IsFree(const PixelRect& box, const PixelRect& usable, const std::vector<PixelRect>& keepOut,
            std::int32_t clearance) {
  if (!Contains(usable, box)) return false;
  for (const PixelRect& k : keepOut)
    if (Overlaps(Grown(k, clearance), box)) return false;
  return true;
}

}  // namespace

std::optional<PixelRect> PlaceBox(const PixelRect& usable, const PixelRect& anchor,
                                  const std::vector<PixelRect>& keepOut, std::int32_t width,
                                  std::int32_t height, std::int32_t clearance) {
  // Beside the anchor, slid back inside the usable area along the edge it
  // is aligned with, so a footprint near the sheet's edge still gets a label.
  const auto slideX = [&](std::int32_t x) {
    // The std::max keeps the upper bound at or above the lower one, as std::clamp requires, when
    // the box is wider than `usable`. Example: usable 0..1000, width 300, anchor.x 800 slides to
    // 700.
    return std::clamp(x, usable.x, std::max(usable.x, usable.Right() - width));
  };
  const auto slideY = [&](std::int32_t y) {
    return std::clamp(y, usable.y, std::max(usable.y, usable.Bottom() - height));
  };
  // Order: below, above, right, left of the anchor, then bottom-left, bottom-right, top-left and
  // top-right corners; the first free one wins.
  const PixelRect candidates[] = {
      {slideX(anchor.x), anchor.Bottom() + clearance, width, height},
      {slideX(anchor.x), anchor.y - clearance - height, width, height},
      {anchor.Right() + clearance, slideY(anchor.y), width, height},
      {anchor.x - clearance - width, slideY(anchor.y), width, height},
      {usable.x, usable.Bottom() - height, width, height},
      {usable.Right() - width, usable.Bottom() - height, width, height},
      {usable.x, usable.y, width, height},
      {usable.Right() - width, usable.y, width, height},
  };
  for (const PixelRect& c : candidates)
    if (IsFree(c, usable, keepOut, clearance)) return c;
  return std::nullopt;
}

std::vector<PixelRect> PlaceRegistrationMarks(const PixelRect& usable, const PixelRect& footprint,
                                              std::int32_t size, std::int32_t clearance) {
  const std::int32_t left = usable.x, right = usable.Right() - size;
  const std::int32_t top = usable.y, bottom = usable.Bottom() - size;
  const std::vector<PixelRect> keepOut = {footprint};
  std::vector<PixelRect> marks;
  for (const auto& [x, y] : {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom}}) {
    const PixelRect box{x, y, size, size};
    if (IsFree(box, usable, keepOut, clearance)) marks.push_back(box);
  }
  // A single free corner yields no marks at all.
  if (marks.size() < 2) marks.clear();
  return marks;
}

std::vector<PixelRect> CropMarkLines(const PixelRect& rect, std::int32_t length, std::int32_t gap,
                                     std::int32_t thickness) {
  // Each line is centred on its edge: thickness 3 gives half 1, covering edge - 1 to edge + 1. For
  // rect y 100, gap 5 and length 20, the upper vertical lines span rows 75..94.
  const std::int32_t half = thickness / 2;
  std::vector<PixelRect> lines;
  for (const std::int32_t edgeX : {rect.x, rect.Right()}) {
    lines.push_back({edgeX - half, rect.y - gap - length, thickness, length});
    lines.push_back({edgeX - half, rect.Bottom() + gap, thickness, length});
  }
  for (const std::int32_t edgeY : {rect.y, rect.Bottom()}) {
    lines.push_back({rect.x - gap - length, edgeY - half, length, thickness});
    lines.push_back({rect.Right() + gap, edgeY - half, length, thickness});
  }
  return lines;
}

PixelRect TileGrid::Source(std::int32_t row, std::int32_t column) const {
  // Tiles step by tileWidth - overlap: footprint 500, tiles 300 and overlap 50 put column 1 at x
  // 250, only 250 wide.
  const std::int32_t x = column * (tileWidth - overlap), y = row * (tileHeight - overlap);
  return {x, y, std::min(tileWidth, footprintWidth - x), std::min(tileHeight, footprintHeight - y)};
}

namespace {

// Tiles along one axis: the first covers `tile` pixels, each further one
// `tile - overlap` new ones.
std::int32_t TilesAlong(std::int32_t extent, std::int32_t tile, std::int32_t overlap) {
  // Example: extent 500, tile 300, overlap 50 gives 1 + (200 + 249) / 250 = 2. The 64-bit sum
  // cannot overflow.
  if (extent <= tile) return 1;
  const std::int64_t step = tile - overlap;
  return static_cast<std::int32_t>(1 + (std::int64_t{extent} - tile + step - 1) / step);
}

}  // namespace

std::optional<TileGrid> PlanTileGrid(std::int32_t footprintWidth, std::int32_t footprintHeight,
                                     std::int32_t tileWidth, std::int32_t tileHeight, std::int32_t overlap) {
  // The step must be positive, or TilesAlong would divide by zero or loop backwards.
  if (overlap < 0 || tileWidth <= overlap || tileHeight <= overlap) return std::nullopt;
  TileGrid grid;
  grid.tileWidth = tileWidth;
  grid.tileHeight = tileHeight;
  grid.overlap = overlap;
  grid.footprintWidth = footprintWidth;
  grid.footprintHeight = footprintHeight;
  grid.columns = TilesAlong(footprintWidth, tileWidth, overlap);
  grid.rows = TilesAlong(footprintHeight, tileHeight, overlap);
  return grid;
}

PixelRect CellGrid::Cell(std::int32_t index) const {
  // Example: with 3 columns, index 4 is column 1 of row 1.
  const std::int32_t column = index % columns, row = index / columns;
  return {usable.x + column * (cellWidth + gap), usable.y + row * (cellHeight + gap), cellWidth, cellHeight};
}

std::optional<CellGrid> PlanCellGrid(const PixelRect& usable, std::int32_t cellWidth, std::int32_t cellHeight,
                                     std::int32_t gap) {
  if (cellWidth < 1 || cellHeight < 1 || gap < 0) return std::nullopt;
  CellGrid grid;
  grid.usable = usable;
  grid.cellWidth = cellWidth;
  grid.cellHeight = cellHeight;
  grid.gap = gap;
  // n cells and n - 1 gaps fit when n (cell + gap) <= usable + gap.
  grid.columns =
      static_cast<std::int32_t>((std::int64_t{usable.width} + gap) / (std::int64_t{cellWidth} + gap));
  grid.rows =
      static_cast<std::int32_t>((std::int64_t{usable.height} + gap) / (std::int64_t{cellHeight} + gap));
  if (grid.columns < 1 || grid.rows < 1) return std::nullopt;
  return grid;
}
