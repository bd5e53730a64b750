#include "export/sheets/depth_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kFar = 1e20;

// std::floor without the library call a baseline x86-64 build makes of it:
// the edge walk below takes four per step, which was most of its time.
// The same value for every finite argument in range; others go to std::floor.
inline double Floor(double v) {
  if (!(v > -1e15 && v < 1e15)) return std::floor(v);
  const auto whole = static_cast<double>(static_cast<std::int64_t>(v));
  return whole > v ? whole - 1 : whole;
}

// Squared distance transform along one line (Felzenszwalb and Huttenlocher):
// d[q] = min over p of (q - p)^2 + f[p].
void DistanceAlong(const double* f, std::int32_t n, double* d, std::int32_t* v, double* z) {
  std::int32_t k = 0;
  v[0] = 0;
  z[0] = -kFar;
  z[1] = kFar;
  for (std::int32_t q = 1; q < n; ++q) {
    auto meet = [&](std::int32_t p) {
      return ((f[q] + static_cast<double>(q) * q) - (f[p] + static_cast<double>(p) * p)) / (2.0 * (q - p));
    };
    double s = meet(v[k]);
    while (k > 0 && s <= z[k]) s = meet(v[--k]);
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = kFar;
  }
  k = 0;
  for (std::int32_t q = 0; q < n; ++q) {
    while (z[k + 1] < q) ++k;
    const double dq = q - v[k];
    d[q] = dq * dq + f[v[k]];
  }
}

}  // namespace

std::vector<std::uint8_t> ClassifyCells(const std::vector<const Ring*>& rings, double left, double top,
                                        double cell, std::int32_t columnCount, std::int32_t rowCount) {
  const std::size_t columns = static_cast<std::size_t>(columnCount);
  std::vector<std::uint8_t> kind(columns * static_cast<std::size_t>(rowCount), kCellOutside);

  // Inside at the centres, by scan rows. Each edge is tested only on the
  // rows near its own height: a piece's rings may have thousands of edges
  // and its grid hundreds of rows.
  struct Edge {
    const PointMm* a;
    const PointMm* b;
    std::int32_t lastRow;
  };
  std::vector<std::vector<Edge>> startingAt(static_cast<std::size_t>(rowCount));
  for (const Ring* ring : rings)
    for (std::size_t i = 0, j = ring->size() - 1; i < ring->size(); j = i++) {
      const PointMm& a = (*ring)[i];
      const PointMm& b = (*ring)[j];
      if (a.y == b.y) continue;
      // A row or so either way: the exact test below decides.
      const double low = std::floor((std::min(a.y, b.y) - top) / cell - 0.5) - 1;
      const double high = std::ceil((std::max(a.y, b.y) - top) / cell - 0.5) + 1;
      if (!(high >= 0 && low < rowCount)) continue;
      const auto first = static_cast<std::int32_t>(std::max(low, 0.0));
      const auto last = static_cast<std::int32_t>(std::min(high, rowCount - 1.0));
      startingAt[static_cast<std::size_t>(first)].push_back({&a, &b, last});
    }
  std::vector<Edge> active;
  std::vector<double> crossings;
  for (std::int32_t r = 0; r < rowCount; ++r) {
    const double y = top + (r + 0.5) * cell;
    std::vector<Edge>& starting = startingAt[static_cast<std::size_t>(r)];
    active.insert(active.end(), starting.begin(), starting.end());
    std::vector<Edge>().swap(starting);
    crossings.clear();
    std::size_t kept = 0;
    for (const Edge& edge : active) {
      const PointMm& a = *edge.a;
      const PointMm& b = *edge.b;
      if ((a.y > y) != (b.y > y)) crossings.push_back((b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x);
      if (edge.lastRow > r) active[kept++] = edge;
    }
    active.resize(kept);
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const double first = std::ceil((crossings[i] - left) / cell - 0.5);
      const double last = std::floor((crossings[i + 1] - left) / cell - 0.5);
      for (double c = std::max(first, 0.0); c <= last && c < columnCount; ++c)
        kind[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)] = kCellInside;
    }
  }
  // Cells the edges pass through: each edge in steps no longer than a cell,
  // every cell that a step's bounding box touches.
  auto touch = [&](double x0, double y0, double x1, double y1) {
    const double c0 = Floor((std::min(x0, x1) - left) / cell);
    const double c1 = Floor((std::max(x0, x1) - left) / cell);
    const double r0 = Floor((std::min(y0, y1) - top) / cell);
    const double r1 = Floor((std::max(y0, y1) - top) / cell);
    for (double r = std::max(r0, 0.0); r <= r1 && r < rowCount; ++r)
      for (double c = std::max(c0, 0.0); c <= c1 && c < columnCount; ++c)
        kind[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)] = kCellEdge;
  };
  for (const Ring* ring : rings)
    for (std::size_t i = 0, j = ring->size() - 1; i < ring->size(); j = i++) {
      const PointMm& a = (*ring)[j];
      const PointMm& b = (*ring)[i];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      const auto steps = static_cast<std::int64_t>(std::ceil(length / cell)) + 1;
      double px = a.x, py = a.y;
      for (std::int64_t s = 1; s <= steps; ++s) {
        const double t = static_cast<double>(s) / static_cast<double>(steps);
        const double x = a.x + t * (b.x - a.x), y = a.y + t * (b.y - a.y);
        touch(px, py, x, y);
        px = x;
        py = y;
      }
    }
  return kind;
}

DepthGrid MakeDepthGrid(const std::vector<const Ring*>& rings, const MmRect& area, double cell) {
  DepthGrid grid;
  grid.cell = cell;
  grid.left = area.left - cell;
  grid.top = area.top - cell;
  grid.columns = static_cast<std::int32_t>(std::ceil((area.right - area.left) / cell)) + 2;
  grid.rows = static_cast<std::int32_t>(std::ceil((area.bottom - area.top) / cell)) + 2;
  const std::size_t columns = static_cast<std::size_t>(grid.columns);
  const std::vector<std::uint8_t> kind =
      ClassifyCells(rings, grid.left, grid.top, cell, grid.columns, grid.rows);
  // A line with no inside cell is all zeros, before and after each pass:
  // over a whole model's area most lines of a small section are such.
  std::vector<std::uint8_t> columnInside(columns, 0), rowInside(static_cast<std::size_t>(grid.rows), 0);
  for (std::size_t i = 0; i < kind.size(); ++i)
    if (kind[i] == kCellInside) {
      columnInside[i % columns] = 1;
      rowInside[i / columns] = 1;
    }

  // Distance from each centre to the nearest centre of a cell not inside.
  const std::int32_t longest = std::max(grid.columns, grid.rows);
  std::vector<double> f(static_cast<std::size_t>(longest)), d(static_cast<std::size_t>(longest)),
      z(static_cast<std::size_t>(longest) + 1);
  std::vector<std::int32_t> v(static_cast<std::size_t>(longest));
  std::vector<double> squared(kind.size());
  for (std::int32_t c = 0; c < grid.columns; ++c) {
    if (!columnInside[static_cast<std::size_t>(c)]) continue;
    for (std::int32_t r = 0; r < grid.rows; ++r)
      f[static_cast<std::size_t>(r)] =
          kind[static_cast<std::size_t>(r) * columns + c] == kCellInside ? kFar : 0;
    DistanceAlong(f.data(), grid.rows, d.data(), v.data(), z.data());
    for (std::int32_t r = 0; r < grid.rows; ++r)
      squared[static_cast<std::size_t>(r) * columns + c] = d[static_cast<std::size_t>(r)];
  }
  grid.depth.assign(kind.size(), 0);
  // A point of an edge lies in a cell counted as outside, within half a
  // diagonal of that cell's centre.
  const double halfDiagonal = cell * std::sqrt(0.5);
  for (std::int32_t r = 0; r < grid.rows; ++r) {
    if (!rowInside[static_cast<std::size_t>(r)]) continue;
    double* row = &squared[static_cast<std::size_t>(r) * columns];
    DistanceAlong(row, grid.columns, d.data(), v.data(), z.data());
    for (std::int32_t c = 0; c < grid.columns; ++c) {
      const double distance = std::sqrt(d[static_cast<std::size_t>(c)]) * cell - halfDiagonal;
      grid.depth[static_cast<std::size_t>(r) * columns + c] = std::max(distance, 0.0);
    }
  }
  return grid;
}

double CellWithin(const MmRect& area, double cell, double maxCells, double copies) {
  const double width = area.right - area.left, height = area.bottom - area.top;
  // As MakeDepthGrid counts them: the area's cells and one around it.
  auto cells = [&](double size) {
    return (std::ceil(width / size) + 2) * (std::ceil(height / size) + 2) * copies;
  };
  if (!(cells(cell) > maxCells)) return cell;
  double larger = std::max(cell, std::sqrt(width * height * copies / maxCells));
  // Once a cell spans the whole area the grid is as small as it gets.
  while (cells(larger) > maxCells && larger < std::max(width, height)) larger *= 1.0625;
  return larger;
}
