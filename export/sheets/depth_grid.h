// How deep inside a region each point of a grid lies: a grid of square cells
// over some rings (even-odd), each cell holding a lower bound of the distance
// from its centre to the rings' edges (0 where the centre is not certainly
// inside). Numbers and alignment holes are placed where it is largest.
#pragma once

#include <cstdint>
#include <vector>

#include "export/sheets/section_pieces.h"

struct DepthGrid {
  double left = 0, top = 0, cell = 1;  // the centre of cell (c, r) is left + (c + 0.5) cell, ...
  std::int32_t columns = 0, rows = 0;
  std::vector<double> depth;  // row by row

  PointMm Centre(std::int32_t column, std::int32_t row) const {
    return {left + (column + 0.5) * cell, top + (row + 0.5) * cell};
  }
  double At(std::int32_t column, std::int32_t row) const {
    return depth[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + column];
  }
};

// Each cell of a grid (`left`, `top` its corner, row by row) over the rings:
// kCellEdge where an edge passes through the cell's square, else kCellInside
// where its centre is inside (even-odd), else kCellOutside. Inside and edge
// cells together cover every point of the region.
enum : std::uint8_t { kCellOutside = 0, kCellInside = 1, kCellEdge = 2 };
std::vector<std::uint8_t> ClassifyCells(const std::vector<const Ring*>& rings, double left, double top,
                                        double cell, std::int32_t columns, std::int32_t rows);

// The grid over `area` (plus one cell around it) for the rings, cells
// `cell` wide. A cell whose square the rings' edges cross counts as outside,
// so the bound holds for every centre: the true distance is never smaller.
DepthGrid MakeDepthGrid(const std::vector<const Ring*>& rings, const MmRect& area, double cell);

// The cell size for a grid over `area` of at most `maxCells` cells, each
// grid of `copies` kept at once: `cell` itself where that fits, else the
// smallest larger size that does (at most one that spans the area). A coarser grid only makes the depths
// more cautious; without the bound a model in the wrong unit (metres
// read as millimetres) would ask for gigabytes.
double CellWithin(const MmRect& area, double cell, double maxCells, double copies = 1);
