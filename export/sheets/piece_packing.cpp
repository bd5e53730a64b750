/*
 * Packs pieces onto sheets. Each piece, in each of four quarter turns, is rasterised into a mask
 * of grid cells grown by half the gap, and the masks are placed on per-sheet occupancy grids.
 * Pieces go largest area first, and each tries the open sheets in order. On a sheet, the turn
 * whose placement ends highest, then leftmost, wins, and a new sheet opens only when no open one
 * fits. SheetCells keeps per-row counts of free cells to the right, so each run of a mask is
 * tested with one lookup.
 */
#include "export/sheets/piece_packing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "export/sheets/depth_grid.h"

namespace {

// The occupied cells of one turned, grown piece: per row its runs of cells,
// as [first, last] columns from the mask's left.
struct Span {
  std::int32_t row, first, last;
};
struct Mask {
  std::int32_t columns = 0, rows = 0;
  double left = 0, top = 0;  // the mask's top-left corner in the turned piece's frame
  std::vector<Span> spans;   // by row
};

MmRect TurnedBounds(const MmRect& b, int turns) {
  // Starting from inverted infinities lets the first turned corner set every side.
  MmRect r{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
           -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (PointMm corner : {PointMm{b.left, b.top}, PointMm{b.right, b.top}, PointMm{b.left, b.bottom},
                         PointMm{b.right, b.bottom}}) {
    const PointMm p = QuarterTurn(corner, turns);
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
  }
  return r;
}

Mask MakeMask(const PackShape& shape, int turns, double cell, std::int32_t grow) {
  std::vector<Ring> turned;
  for (const Ring* ring : shape.rings) {
    Ring t;
    t.reserve(ring->size());
    for (const PointMm& p : *ring) t.push_back(QuarterTurn(p, turns));
    turned.push_back(std::move(t));
  }
  const MmRect b = TurnedBounds(shape.bounds, turns);
  MmRect all = b;
  const bool beside = shape.besideWidthMm > 0;
  // The beside box sits one gap right of the turned bounds and is centred on them vertically.
  const double besideLeft = b.right + shape.besideGapMm,
               besideTop = (b.top + b.bottom - shape.besideHeightMm) / 2;
  if (beside) {
    all.right = besideLeft + shape.besideWidthMm;
    all.top = std::min(all.top, besideTop);
    all.bottom = std::max(all.bottom, besideTop + shape.besideHeightMm);
  }
  // The piece's own cells, one cell of slack on each side, then room to grow.
  Mask mask;
  // For example, a 10 mm wide piece with 0.5 mm cells and grow 2: the mask starts 1.5 mm to its
  // left and has 20 + 4 + 3 = 27 columns.
  mask.left = all.left - (grow + 1) * cell;
  mask.top = all.top - (grow + 1) * cell;
  mask.columns = static_cast<std::int32_t>(std::ceil((all.right - all.left) / cell)) + 2 * grow + 3;
  mask.rows = static_cast<std::int32_t>(std::ceil((all.bottom - all.top) / cell)) + 2 * grow + 3;
  std::vector<const Ring*> rings;
  for (const Ring& ring : turned) rings.push_back(&ring);
  std::vector<std::uint8_t> kind = ClassifyCells(rings, mask.left, mask.top, cell, mask.columns, mask.rows);
  const auto columns = static_cast<std::size_t>(mask.columns);
  if (beside) {
    const auto c0 = static_cast<std::int32_t>(std::floor((besideLeft - mask.left) / cell));
    const auto c1 =
        static_cast<std::int32_t>(std::floor((besideLeft + shape.besideWidthMm - mask.left) / cell));
    const auto r0 = static_cast<std::int32_t>(std::floor((besideTop - mask.top) / cell));
    const auto r1 =
        static_cast<std::int32_t>(std::floor((besideTop + shape.besideHeightMm - mask.top) / cell));
    for (std::int32_t r = r0; r <= r1; ++r)
      for (std::int32_t c = c0; c <= c1; ++c) kind[static_cast<std::size_t>(r) * columns + c] = kCellEdge;
  }
  // Grown by `grow` cells each way: a square holds the disc of half the gap.
  std::vector<std::uint8_t> across(kind.size(), 0), grown(kind.size(), 0);
  for (std::int32_t r = 0; r < mask.rows; ++r) {
    // Sentinels at half the limits keep c - lastSet from overflowing, and they exceed grow until a
    // set cell is seen.
    std::int32_t lastSet = std::numeric_limits<std::int32_t>::min() / 2;
    for (std::int32_t c = 0; c < mask.columns; ++c) {
      if (kind[static_cast<std::size_t>(r) * columns + c] != kCellOutside) lastSet = c;
      // The left and right passes mark each cell within grow columns of an occupied one.
      if (c - lastSet <= grow) across[static_cast<std::size_t>(r) * columns + c] = 1;
    }
    lastSet = std::numeric_limits<std::int32_t>::max() / 2;
    for (std::int32_t c = mask.columns - 1; c >= 0; --c) {
      if (kind[static_cast<std::size_t>(r) * columns + c] != kCellOutside) lastSet = c;
      if (lastSet - c <= grow) across[static_cast<std::size_t>(r) * columns + c] = 1;
    }
  }
  for (std::int32_t r = 0; r < mask.rows; ++r)
    for (std::int32_t c = 0; c < mask.columns; ++c) {
      bool set = false;
      // The vertical pass ORs across over grow rows each way, so together the passes grow each
      // cell into a (2·grow + 1) square.
      for (std::int32_t q = std::max(0, r - grow); q <= std::min(mask.rows - 1, r + grow) && !set; ++q)
        set = across[static_cast<std::size_t>(q) * columns + c] != 0;
      grown[static_cast<std::size_t>(r) * columns + c] = set;
    }
  // Trimmed to the rows and columns that hold cells.
  std::int32_t top = mask.rows, bottom = -1, left = mask.columns, right = -1;
  for (std::int32_t r = 0; r < mask.rows; ++r)
    for (std::int32_t c = 0; c < mask.columns; ++c)
      if (grown[static_cast<std::size_t>(r) * columns + c]) {
        top = std::min(top, r);
        bottom = std::max(bottom, r);
        left = std::min(left, c);
        right = std::max(right, c);
      }
  Mask trimmed;
  // A piece with no cells gives an empty mask, which PackPieces skips because it has no spans.
  if (bottom < 0) return trimmed;
  trimmed.columns = right - left + 1;
  trimmed.rows = bottom - top + 1;
  trimmed.left = mask.left + left * cell;
  trimmed.top = mask.top + top * cell;
  for (std::int32_t r = top; r <= bottom; ++r)
    for (std::int32_t c = left; c <= right; ++c) {
      if (!grown[static_cast<std::size_t>(r) * columns + c]) continue;
      std::int32_t end = c;
      while (end + 1 <= right && grown[static_cast<std::size_t>(r) * columns + end + 1]) ++end;
      trimmed.spans.push_back({r - top, c - left, end - left});
      c = end;
    }
  return trimmed;
}

// One sheet's cells, each row with the count of free cells from each cell
// rightwards, so a run of the mask is tested with one look.
class SheetCells {
 public:
  SheetCells(std::int32_t columns, std::int32_t rows)
      : columns_(columns),
        rows_(rows),
        taken_(static_cast<std::size_t>(columns) * rows, 0),
        freeRun_(static_cast<std::size_t>(columns) * rows) {
    for (std::int32_t r = 0; r < rows; ++r) UpdateRow(r);
  }

  // The top-left-most place of `mask` whose bottom lies above `bottomLimit`
  // (rows); false when there is none.
  bool Find(const Mask& mask, std::int32_t bottomLimit, std::int32_t& x, std::int32_t& y) const {
    for (std::int32_t top = 0; top + mask.rows <= rows_ && top + mask.rows < bottomLimit; ++top)
      for (std::int32_t left = 0; left + mask.columns <= columns_;) {
        std::int32_t next = left;
        for (const Span& span : mask.spans) {
          const std::int32_t free = FreeRun(top + span.row, left + span.first);
          if (free < span.last - span.first + 1) {
            // The shift of free + 1 moves the span's first column just past the taken cell. With
            // first 2 and free 3, the cell at left + 5 is taken, and the next try puts the span at
            // left + 6.
            next = left + span.first + free - span.first + 1;
            break;
          }
        }
        if (next == left) {
          x = left;
          y = top;
          return true;
        }
        left = next;
      }
    return false;
  }

  void Take(const Mask& mask, std::int32_t x, std::int32_t y) {
    for (const Span& span : mask.spans)
      for (std::int32_t c = span.first; c <= span.last; ++c)
        taken_[static_cast<std::size_t>(y + span.row) * columns_ + x + c] = 1;
    // Only the mask's rows change, so only they are recounted.
    for (std::int32_t r = 0; r < mask.rows; ++r) UpdateRow(y + r);
  }

 private:
  std::int32_t FreeRun(std::int32_t row, std::int32_t column) const {
    return freeRun_[static_cast<std::size_t>(row) * columns_ + column];
  }
  void UpdateRow(std::int32_t r) {
    std::int32_t run = 0;
    for (std::int32_t c = columns_ - 1; c >= 0; --c) {
      const std::size_t i = static_cast<std::size_t>(r) * columns_ + c;
      // Counted from the right, each cell holds the free cells up to the next taken one, and 0 on
      // a taken cell.
      run = taken_[i] ? 0 : run + 1;
      freeRun_[i] = run;
    }
  }
  std::int32_t columns_, rows_;
  std::vector<std::uint8_t> taken_;
  std::vector<std::int32_t> freeRun_;
};

}  // namespace

// A quarter of the gap, clamped to 0.25–1 mm: a 2 mm gap gives 0.5 mm cells.
double PackCell(double gapMm) { return std::clamp(gapMm / 4, 0.25, 1.0); }

PointMm QuarterTurn(PointMm p, int turns) {
  // The double modulo also maps negative turns, so -1 acts as 3.
  switch (((turns % 4) + 4) % 4) {
    case 1:
      return {-p.y, p.x};
    case 2:
      return {-p.x, -p.y};
    case 3:
      return {p.y, -p.x};
    default:
      return p;
  }
}

std::int64_t SheetAreaBound(double totalAreaMm2, double usableWidthMm, double usableHeightMm) {
  // A lower bound on the number of sheets: 1500 mm² on a 20 × 30 mm area gives ceil(2.5) = 3.
  return static_cast<std::int64_t>(std::ceil(totalAreaMm2 / (usableWidthMm * usableHeightMm)));
}

PackResult PackPieces(const std::vector<PackShape>& shapes, const PackSettings& settings) {
  PackResult result;
  result.placements.resize(shapes.size());
  const double cell = settings.cellMm;
  // Half the gap, rounded up to whole cells: a 3 mm gap with 0.75 mm cells gives grow 2.
  const auto grow = static_cast<std::int32_t>(std::ceil(settings.gapMm / 2 / cell));
  // The grid covers the usable area and the grown border around it: a
  // piece's own cells then stay inside the usable area.
  const std::int32_t columns =
      static_cast<std::int32_t>(std::floor(settings.usableWidthMm / cell)) + 2 * grow;
  const std::int32_t rows = static_cast<std::int32_t>(std::floor(settings.usableHeightMm / cell)) + 2 * grow;
  // Grid cell 0 lies grow cells left of and above the usable area's corner, which is why the
  // offsets start from gridLeft.
  const double gridLeft = -grow * cell, gridTop = -grow * cell;

  std::vector<std::size_t> order(shapes.size());
  std::iota(order.begin(), order.end(), 0);
  // The stable sort keeps the input order among equal areas, so the results repeat.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return shapes[a].area > shapes[b].area; });
  std::vector<SheetCells> sheets;
  // A piece more than a cell larger than the usable area, in both turns,
  // fits on no sheet: its masks, cells over its whole size, are not made
  // (a model in the wrong unit would ask for gigabytes of them).
  auto tooLarge = [&](const MmRect& b) {
    const double w = b.right - b.left, h = b.bottom - b.top;
    const double width = settings.usableWidthMm + 2 * cell, height = settings.usableHeightMm + 2 * cell;
    return !(w <= width && h <= height) && !(h <= width && w <= height);
  };
  for (std::size_t index : order) {
    if (tooLarge(shapes[index].bounds)) continue;
    Mask masks[4];
    for (int turns = 0; turns < 4; ++turns) masks[turns] = MakeMask(shapes[index], turns, cell, grow);
    PackPlacement& placement = result.placements[index];
    // s reaches sheets.size() once, to try a fresh sheet, and the loop stops as soon as the piece
    // is placed.
    for (std::size_t s = 0; s <= sheets.size() && placement.sheet < 0; ++s) {
      if (s == sheets.size()) {
        bool fitsEmpty = false;
        for (const Mask& mask : masks)
          fitsEmpty = fitsEmpty || (mask.columns <= columns && mask.rows <= rows);
        // When no turn fits even an empty sheet, the piece stays unplaced rather than opening a
        // sheet it cannot use.
        if (!fitsEmpty) break;
        sheets.emplace_back(columns, rows);
      }
      std::int32_t bestBottom = rows + 1, bestX = 0, bestY = 0;
      int bestTurns = -1;
      for (int turns = 0; turns < 4; ++turns) {
        const Mask& mask = masks[turns];
        if (mask.spans.empty() || mask.columns > columns || mask.rows > rows) continue;
        std::int32_t x = 0, y = 0;
        if (sheets[s].Find(mask, bestBottom, x, y) &&
            (y + mask.rows < bestBottom || (y + mask.rows == bestBottom && x < bestX))) {
          bestBottom = y + mask.rows;
          bestX = x;
          bestY = y;
          bestTurns = turns;
        }
      }
      if (bestTurns < 0) continue;
      const Mask& mask = masks[bestTurns];
      sheets[s].Take(mask, bestX, bestY);
      placement.sheet = static_cast<std::int32_t>(s);
      placement.quarterTurns = bestTurns;
      // dx and dy move the turned piece so the mask's corner lands on its grid cell, measured in
      // usable-area millimetres.
      placement.dx = gridLeft + bestX * cell - mask.left;
      placement.dy = gridTop + bestY * cell - mask.top;
    }
  }
  result.sheets = static_cast<std::int32_t>(sheets.size());
  return result;
}
