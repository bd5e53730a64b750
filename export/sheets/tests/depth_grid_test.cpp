// The cell classes and depths the numbers and alignment holes are placed by,
// checked point by point against plain geometry on rings that stress the
// row bookkeeping: edges ending exactly on row centres, horizontal edges,
// rings reaching past the grid, holes.
#include "export/sheets/depth_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

bool InsideEvenOdd(const std::vector<const Ring*>& rings, PointMm p) {
  bool inside = false;
  for (const Ring* ring : rings)
    for (std::size_t i = 0, j = ring->size() - 1; i < ring->size(); j = i++) {
      const PointMm& a = (*ring)[i];
      const PointMm& b = (*ring)[j];
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
  return inside;
}

double DistanceToEdges(const std::vector<const Ring*>& rings, PointMm p) {
  double best = INFINITY;
  for (const Ring* ring : rings)
    for (std::size_t i = 0, j = ring->size() - 1; i < ring->size(); j = i++) {
      const PointMm& a = (*ring)[j];
      const PointMm& b = (*ring)[i];
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double length2 = dx * dx + dy * dy;
      const double t =
          length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0;
      best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
    }
  return best;
}

// A star around (cx, cy) with corners on the half-cell lattice, so that
// many edges start and end exactly on a row's centre line.
Ring LatticeStar(std::mt19937& random, double cx, double cy, double radius, int corners) {
  Ring ring;
  std::uniform_real_distribution<double> reach(0.3, 1.0);
  for (int i = 0; i < corners; ++i) {
    const double angle = 2 * M_PI * i / corners;
    const double r = radius * reach(random);
    ring.push_back(
        {std::round(2 * (cx + r * std::cos(angle))) / 2, std::round(2 * (cy + r * std::sin(angle))) / 2});
  }
  return ring;
}

TEST(DepthGrid, CellsAndDepthsAgreeWithThePlainGeometry) {
  std::mt19937 random(17);
  for (int round = 0; round < 40; ++round) {
    const Ring outer = LatticeStar(random, 10, 10, 9, 5 + round % 13);
    const Ring hole = LatticeStar(random, 10, 10, 3, 4 + round % 5);
    // Past the grid's left and bottom: the classes still hold there, the
    // depths only for rings inside the grid's area, as callers give them.
    const Ring beyond = {{-4, 2.5}, {6, 2.5}, {6, 30}, {-4, 30}};
    const bool past = round % 3 == 0;
    std::vector<const Ring*> rings = {&outer, &hole};
    if (past) rings.push_back(&beyond);
    const double cell = 0.5;
    const MmRect area{0, 0, 20, 20};
    const DepthGrid grid = MakeDepthGrid(rings, area, cell);
    const std::vector<std::uint8_t> kind =
        ClassifyCells(rings, grid.left, grid.top, cell, grid.columns, grid.rows);
    for (std::int32_t r = 0; r < grid.rows; ++r)
      for (std::int32_t c = 0; c < grid.columns; ++c) {
        const PointMm centre = grid.Centre(c, r);
        const std::uint8_t k = kind[static_cast<std::size_t>(r) * grid.columns + c];
        const double toEdge = DistanceToEdges(rings, centre);
        SCOPED_TRACE(testing::Message() << "round " << round << " cell " << c << "," << r);
        // Edges are walked in steps of at most a cell, each marking the cells
        // its box meets: no cell whose centre is farther than about a
        // diagonal. A cell no edge touches has the class of its centre.
        if (toEdge > cell * 1.5) {
          ASSERT_NE(k, kCellEdge);
        }
        if (k != kCellEdge) {
          ASSERT_EQ(k == kCellInside, InsideEvenOdd(rings, centre));
        }
        if (past) continue;
        // The depth is a lower bound of the true distance, and not a loose one.
        const double depth = grid.At(c, r);
        if (k == kCellInside) {
          ASSERT_LE(depth, toEdge + 1e-9);
          ASSERT_GE(depth, toEdge - 3 * cell);
        } else {
          ASSERT_EQ(depth, 0);
        }
      }
  }
}

}  // namespace

namespace {

TEST(DepthGrid, CellGrowsOnlyWhereTheGridWouldBeTooLarge) {
  struct Case {
    MmRect area;
    double cell, maxCells, copies;
    bool kept;
  } cases[] = {
      {{-13, -7.5, 13, 7.5}, 0.25, 1 << 24, 338, true},  // a hand-sized model at 0.1 mm
      {{0, 0, 20, 0.3}, 0.02, 1 << 20, 1, true},         // a thin wall
      {{0, 0, 1.3e6, 20}, 0.3, 1 << 20, 1, false},       // metres read as millimetres
      {{0, 0, 3000, 3000}, 0.25, 1 << 24, 1500, false},  // a large model at a fine increment
  };
  for (const Case& c : cases) {
    const double cell = CellWithin(c.area, c.cell, c.maxCells, c.copies);
    SCOPED_TRACE(testing::Message() << c.area.right << " x " << c.area.bottom);
    const double cells = (std::ceil((c.area.right - c.area.left) / cell) + 2) *
                         (std::ceil((c.area.bottom - c.area.top) / cell) + 2) * c.copies;
    if (c.kept) {
      EXPECT_EQ(cell, c.cell);
    } else {
      EXPECT_GT(cell, c.cell);
      EXPECT_GT(cells, c.maxCells / 2) << "grown far more than needed";
    }
    EXPECT_LE(cells, c.maxCells);
  }
  // More copies than any grid can hold: the coarsest grid, and an end.
  EXPECT_GE(CellWithin({0, 0, 10, 4}, 0.5, 1 << 20, 1e9), 10);
}

}  // namespace
