/*
 * Places a piece's number at its deepest point. A depth grid built over the piece's rings, plus
 * polygon rings for its alignment holes, gives the cell centre farthest from any edge. The number
 * is sized so its box fits in the circle of room left there. When even the smallest height does
 * not fit, the number takes a fixed height and goes beside the piece, and BesideCentre tries four
 * sides against neighbours and boxes already placed.
 */
#include "export/sheets/piece_numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "export/sheets/depth_grid.h"
#include "export/sheets/stroke_font.h"

namespace {

// A slender piece's grid at 64 cells across: some thousand times as long.
constexpr double kMaxNumberCells = 1 << 20;

}  // namespace

Ring CircleRing(PointMm centre, double radius, int sides) {
  Ring ring;
  // The vertices lie at r / cos(pi / n), so each edge's midpoint touches the circle. For 16 sides
  // that is about 1.0196 r.
  const double outer = radius / std::cos(std::numbers::pi / sides);
  for (int i = 0; i < sides; ++i) {
    const double angle = 2 * std::numbers::pi * i / sides;
    ring.push_back({centre.x + outer * std::cos(angle), centre.y + outer * std::sin(angle)});
  }
  return ring;
}

PieceNumber PlacePieceNumber(const SectionPiece& piece, const std::vector<PointMm>& holes,
                             double holeDiameterMm, const NumberStyle& style) {
  PieceNumber number;
  number.text = piece.name;
  // The text's width at height 1, which is its width-to-height ratio.
  const double widthPerHeight = StrokeTextWidth(number.text, 1.0);

  std::vector<Ring> holeRings;
  for (const PointMm& hole : holes) holeRings.push_back(CircleRing(hole, holeDiameterMm / 2, 16));
  std::vector<const Ring*> rings = PieceRings(piece.shape);
  // The pointers refer to holeRings, which is not resized after this.
  for (const Ring& ring : holeRings) rings.push_back(&ring);
  // About 64 cells across the piece's shorter side: the depth is then known
  // to within a few hundredths of the number's largest room.
  const double shorter =
      std::min(piece.bounds.right - piece.bounds.left, piece.bounds.bottom - piece.bounds.top);
  // The cell is at least 0.02 mm, with kMaxNumberCells as the limit passed to CellWithin.
  const double cell = CellWithin(piece.bounds, std::max(shorter / 64, 0.02), kMaxNumberCells);
  const DepthGrid grid = MakeDepthGrid(rings, piece.bounds, cell);
  double best = -1;
  PointMm pole;
  for (std::int32_t r = 0; r < grid.rows; ++r)
    for (std::int32_t c = 0; c < grid.columns; ++c)
      if (grid.At(c, r) > best) {
        best = grid.At(c, r);
        pole = grid.Centre(c, r);
      }
  // The text's box fits in the circle of the room left after the clearance
  // and half the stroke.
  const double room = best - style.clearanceMm - style.strokeMm / 2;
  // A box h high and k·h wide fits in a circle of radius R when its diagonal h·sqrt(k² + 1) is at
  // most 2R. With room 3 mm and k = 1.5 this gives 6 / 1.803, about 3.33 mm.
  const double height = room > 0 ? 2 * room / std::sqrt(widthPerHeight * widthPerHeight + 1) : 0;
  if (height >= style.smallestMm) {
    number.heightMm = std::min(height, style.largestMm);
    number.centre = pole;
    number.inside = true;
  } else {
    number.heightMm = style.besideMm;
    // Beside the piece, the box's left edge sits one clearance right of the bounds, and it is
    // centred vertically.
    number.centre = {piece.bounds.right + style.clearanceMm + NumberWidth(number) / 2,
                     (piece.bounds.top + piece.bounds.bottom) / 2};
  }
  return number;
}

Piece BesideBox(const PieceNumber& number, const NumberStyle& style) {
  const double halfWidth = NumberWidth(number) / 2 + style.clearanceMm + style.strokeMm / 2;
  const double halfHeight = number.heightMm / 2 + style.clearanceMm + style.strokeMm / 2;
  const PointMm c = number.centre;
  return {{{c.x - halfWidth, c.y - halfHeight},
           {c.x + halfWidth, c.y - halfHeight},
           {c.x + halfWidth, c.y + halfHeight},
           {c.x - halfWidth, c.y + halfHeight}},
          {}};
}

PointMm BesideCentre(const SectionPiece& piece, const PieceNumber& number,
                     const std::vector<const SectionPiece*>& neighbours, const Pieces& placedBoxes,
                     const NumberStyle& style) {
  const MmRect& b = piece.bounds;
  const double midX = (b.left + b.right) / 2, midY = (b.top + b.bottom) / 2;
  const double halfWidth = NumberWidth(number) / 2, halfHeight = number.heightMm / 2;
  const PointMm right{b.right + style.clearanceMm + halfWidth, midY};
  const PointMm candidates[] = {
      right,
      {b.left - style.clearanceMm - halfWidth, midY},
      {midX, b.bottom + style.clearanceMm + halfHeight},
      {midX, b.top - style.clearanceMm - halfHeight},
  };
  auto overlap = [](const BoundsMm& a, const BoundsMm& c) {
    return a.minX < c.maxX && c.minX < a.maxX && a.minY < c.maxY && c.minY < a.maxY;
  };
  for (const PointMm& centre : candidates) {
    PieceNumber placed = number;
    placed.centre = centre;
    const Piece box = BesideBox(placed, style);
    const BoundsMm boxBounds = RingBounds(box.outer);
    // Only what reaches the box's bounds can touch it.
    Pieces near;
    for (const SectionPiece* neighbour : neighbours) {
      const MmRect& n = neighbour->bounds;
      if (overlap(boxBounds, {n.left, n.top, n.right, n.bottom, false})) near.push_back(neighbour->shape);
    }
    for (const Piece& other : placedBoxes)
      if (overlap(boxBounds, RingBounds(other.outer))) near.push_back(other);
    // A side counts as free when nothing is near or the overlap has no area, so touching along an
    // edge is allowed.
    if (near.empty() || PiecesArea(IntersectPieces({box}, near)) <= 0) return centre;
  }
  return right;
}

double NumberWidth(const PieceNumber& number) { return StrokeTextWidth(number.text, number.heightMm); }

std::vector<StrokedLine> NumberStrokes(const PieceNumber& number, PointMm centre, double strokeMm) {
  // StrokeText gets the box's left edge and its bottom, which is the centre plus half the height.
  return StrokeText(number.text, centre.x - NumberWidth(number) / 2, centre.y + number.heightMm / 2,
                    number.heightMm, strokeMm);
}
