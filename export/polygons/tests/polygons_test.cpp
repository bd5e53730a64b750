#include "export/polygons/polygons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "export/polygons/clipper_units.h"
#include "slicer/outline_chains.h"

namespace {

constexpr double kTolerance = 1e-6;  // mm: two grid steps of a nanometre

// An axis-aligned square, counter-clockwise in x-right y-up axes (positive area).
Ring Square(double x0, double y0, double side) {
  return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
}

Ring Reversed(Ring ring) { return Ring(ring.rbegin(), ring.rend()); }

struct FillCase {
  const char* name;
  std::vector<Ring> rings;
  PolygonFillRule rule;
  std::size_t pieces;
  std::size_t holes;  // over all pieces
  double area;
};

TEST(PiecesFromRingsTest, FillRules) {
  const FillCase cases[] = {
      {"square", {Square(0, 0, 20)}, PolygonFillRule::EvenOdd, 1, 0, 400},
      {"clockwise square reads the same", {Reversed(Square(0, 0, 20))}, PolygonFillRule::EvenOdd, 1, 0, 400},
      // 400 - 100: the inner loop is a hole whatever its direction under even-odd.
      {"plate with a hole", {Square(0, 0, 20), Square(5, 5, 10)}, PolygonFillRule::EvenOdd, 1, 1, 300},
      // Under nonzero an inner loop in the same direction adds to the winding: no hole.
      {"same-direction inner loop, nonzero",
       {Square(0, 0, 20), Square(5, 5, 10)},
       PolygonFillRule::NonZero,
       1,
       0,
       400},
      {"opposite inner loop, nonzero",
       {Square(0, 0, 20), Reversed(Square(5, 5, 10))},
       PolygonFillRule::NonZero,
       1,
       1,
       300},
      // 100 + 100 - 25 under nonzero; even-odd leaves the 5 x 5 overlap out: 150, as two L shapes.
      {"overlapping squares, nonzero",
       {Square(0, 0, 10), Square(5, 5, 10)},
       PolygonFillRule::NonZero,
       1,
       0,
       175},
      {"overlapping squares, even-odd",
       {Square(0, 0, 10), Square(5, 5, 10)},
       PolygonFillRule::EvenOdd,
       2,
       0,
       150},
      // A loop walked twice: covered twice, so filled under nonzero and empty under even-odd.
      {"loop walked twice, nonzero",
       {Square(0, 0, 10), Square(0, 0, 10)},
       PolygonFillRule::NonZero,
       1,
       0,
       100},
      {"loop walked twice, even-odd",
       {Square(0, 0, 10), Square(0, 0, 10)},
       PolygonFillRule::EvenOdd,
       0,
       0,
       0},
      // 400 - 144 + 16: the island in the hole is a piece of its own.
      {"island in a hole",
       {Square(0, 0, 20), Square(4, 4, 12), Square(8, 8, 4)},
       PolygonFillRule::EvenOdd,
       2,
       1,
       272},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Pieces pieces = PiecesFromRings(c.rings, c.rule);
    ASSERT_EQ(pieces.size(), c.pieces);
    std::size_t holes = 0;
    for (const Piece& piece : pieces) {
      EXPECT_GT(SignedArea(piece.outer), 0);
      for (const Ring& hole : piece.holes) EXPECT_LT(SignedArea(hole), 0);
      holes += piece.holes.size();
    }
    EXPECT_EQ(holes, c.holes);
    EXPECT_NEAR(PiecesArea(pieces), c.area, kTolerance);
  }
}

TEST(PiecesFromChainsTest, ClosedLoopsOnlyInModelMillimetres) {
  // A 20 mm square with a 10 mm square hole, and an open chain beside it.
  const std::vector<Segment> segments = {
      {0, 0, 20, 0},   {20, 0, 20, 20}, {20, 20, 0, 20}, {0, 20, 0, 0},     {5, 5, 15, 5},
      {15, 5, 15, 15}, {15, 15, 5, 15}, {5, 15, 5, 5},   {30, 0, 31.5f, 2}, {31.5f, 2, 33, 0.25f},
  };
  OutlineChains chains;
  ChainOutline(segments, chains);
  const Pieces pieces = PiecesFromChains(chains, PolygonFillRule::EvenOdd);
  ASSERT_EQ(pieces.size(), 1u);
  ASSERT_EQ(pieces[0].holes.size(), 1u);
  EXPECT_NEAR(PieceArea(pieces[0]), 300, kTolerance);
  const BoundsMm bounds = PiecesBounds(pieces);
  EXPECT_FALSE(bounds.empty);
  EXPECT_EQ(bounds.minX, 0);
  EXPECT_EQ(bounds.minY, 0);
  EXPECT_EQ(bounds.maxX, 20);
  EXPECT_EQ(bounds.maxY, 20);
  const BoundsMm hole = RingBounds(pieces[0].holes[0]);
  EXPECT_EQ(hole.minX, 5);
  EXPECT_EQ(hole.maxY, 15);
  EXPECT_TRUE(PiecesBounds({}).empty);
}

struct OffsetCase {
  const char* name;
  std::vector<Ring> rings;
  double distance;
  OffsetJoin join;
  std::size_t pieces, holes;
  double minX, maxX;  // outer bounds, the first piece's
  double area;
};

TEST(OffsetPiecesTest, GrowsMaterialShrinksHoles) {
  const double pi = std::numbers::pi;
  const OffsetCase cases[] = {
      // Kerf 0.2: 20 mm grows to 20.2 mm, corners kept sharp.
      {"square, miter", {Square(0, 0, 20)}, 0.1, OffsetJoin::Miter, 1, 0, -0.1, 20.1, 20.2 * 20.2},
      // The same with rounded corners: 400 + 4 * 20 * 0.1 + a circle of radius 0.1 (arc within 1 um).
      {"square, round", {Square(0, 0, 20)}, 0.1, OffsetJoin::Round, 1, 0, -0.1, 20.1, 408 + pi * 0.01},
      // The hole 10 mm -> 9.8 mm: 20.2^2 - 9.8^2.
      {"plate with a hole",
       {Square(0, 0, 20), Square(5, 5, 10)},
       0.1,
       OffsetJoin::Miter,
       1,
       1,
       -0.1,
       20.1,
       20.2 * 20.2 - 9.8 * 9.8},
      // Inward: the piece shrinks and the hole grows.
      {"plate inward",
       {Square(0, 0, 20), Square(5, 5, 10)},
       -0.1,
       OffsetJoin::Miter,
       1,
       1,
       0.1,
       19.9,
       19.8 * 19.8 - 10.2 * 10.2},
      // A 0.15 mm hole closes under 0.1 mm each side.
      {"small hole closes",
       {Square(0, 0, 20), Square(5, 5, 0.15)},
       0.1,
       OffsetJoin::Miter,
       1,
       0,
       -0.1,
       20.1,
       20.2 * 20.2},
      // A 0.15 mm sliver vanishes inward.
      {"sliver vanishes", {Square(0, 0, 0.15)}, -0.1, OffsetJoin::Miter, 0, 0, 0, 0, 0},
      // Two squares 0.1 mm apart meet when each grows by 0.1 mm: 20.2 x 10.3.
      {"neighbours merge",
       {Square(0, 0, 10), Square(10.1, 0, 10)},
       0.1,
       OffsetJoin::Miter,
       1,
       0,
       -0.1,
       20.2,
       20.3 * 10.2},
  };
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Pieces pieces =
        OffsetPieces(PiecesFromRings(c.rings, PolygonFillRule::EvenOdd), c.distance, c.join);
    ASSERT_EQ(pieces.size(), c.pieces);
    std::size_t holes = 0;
    for (const Piece& piece : pieces) holes += piece.holes.size();
    EXPECT_EQ(holes, c.holes);
    const double areaTolerance = c.join == OffsetJoin::Round ? 1e-3 : kTolerance;
    EXPECT_NEAR(PiecesArea(pieces), c.area, areaTolerance);
    if (pieces.empty()) continue;
    const BoundsMm bounds = PieceBounds(pieces[0]);
    EXPECT_NEAR(bounds.minX, c.minX, kTolerance);
    EXPECT_NEAR(bounds.maxX, c.maxX, kTolerance);
  }
}

TEST(BooleansTest, TwoOverlappingSquares) {
  const Pieces a = PiecesFromRings({Square(0, 0, 10)}, PolygonFillRule::EvenOdd);
  const Pieces b = PiecesFromRings({Square(5, 5, 10)}, PolygonFillRule::EvenOdd);
  EXPECT_NEAR(PiecesArea(UnitePieces(a, b)), 175, kTolerance);
  EXPECT_NEAR(PiecesArea(IntersectPieces(a, b)), 25, kTolerance);
  EXPECT_NEAR(PiecesArea(SubtractPieces(a, b)), 75, kTolerance);
  // A clockwise piece given by hand still means its region.
  const Pieces byHand = {{Reversed(Square(5, 5, 10)), {}}};
  EXPECT_NEAR(PiecesArea(IntersectPieces(a, byHand)), 25, kTolerance);
  // Taking a square out of a bigger one leaves a hole.
  const Pieces plate = SubtractPieces(PiecesFromRings({Square(0, 0, 20)}, PolygonFillRule::EvenOdd),
                                      PiecesFromRings({Square(5, 5, 10)}, PolygonFillRule::EvenOdd));
  ASSERT_EQ(plate.size(), 1u);
  EXPECT_EQ(plate[0].holes.size(), 1u);
  EXPECT_NEAR(PieceArea(plate[0]), 300, kTolerance);
}

TEST(PointInPieceTest, MaterialHoleOutsideAndBoundary) {
  const Pieces plate = PiecesFromRings({Square(0, 0, 20), Square(5, 5, 10)}, PolygonFillRule::EvenOdd);
  ASSERT_EQ(plate.size(), 1u);
  const struct {
    PointMm point;
    bool inside;
  } cases[] = {
      {{2, 2}, true},  {{10, 10}, false},      {{25, 10}, false},       {{0, 10}, true},
      {{5, 10}, true}, {{19.999999, 1}, true}, {{20.000002, 1}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PointInPiece(plate[0], c.point), c.inside) << c.point.x << "," << c.point.y;
  }
}

TEST(PolygonUnitsTest, FloatsFromSixteenMillimetresComeBackExactly) {
  // Float spacing is 1.9 nm from 16 mm up, wider than twice the grid's half-nanometre rounding.
  for (float start : {16.0f, 20.123457f, 123.45678f, 1000.1f, -517.25391f}) {
    float value = start;
    for (int step = 0; step < 1000; ++step) {
      const float back = static_cast<float>(FromPolygonUnits(ToPolygonUnits(value)));
      ASSERT_EQ(back, value) << value;
      value = std::nextafter(value, value > 0 ? 1e9f : -1e9f);
    }
  }
  EXPECT_EQ(ToPolygonUnits(0.001), 1000);
  EXPECT_EQ(ToPolygonUnits(-2.5e-7), 0);  // a quarter nanometre is on the grid point 0
  EXPECT_EQ(ToPolygonUnits(1e300), ToPolygonUnits(1e12));
}

TEST(TranslatePiecesTest, MovesEveryRing) {
  Pieces plate = PiecesFromRings({Square(0, 0, 20), Square(5, 5, 10)}, PolygonFillRule::EvenOdd);
  TranslatePieces(plate, 100, -50);
  const BoundsMm bounds = PiecesBounds(plate);
  EXPECT_EQ(bounds.minX, 100);
  EXPECT_EQ(bounds.maxY, -30);
  const BoundsMm hole = RingBounds(plate[0].holes[0]);
  EXPECT_EQ(hole.minX, 105);
  EXPECT_EQ(hole.minY, -45);
}

}  // namespace
