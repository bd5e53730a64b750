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
  const double widthPerHeight = StrokeTextWidth(number.text, 1.0);

  std::vector<Ring> holeRings;
  for (const PointMm& hole : holes) holeRings.push_back(CircleRing(hole, holeDiameterMm / 2, 16));
  std::vector<const Ring*> rings = PieceRings(piece.shape);
  for (const Ring& ring : holeRings) rings.push_back(&ring);
  // About 64 cells across the piece's shorter side: the depth is then known
  // to within a few hundredths of the number's largest room.
  const double shorter =
      std::min(piece.bounds.right - piece.bounds.left, piece.bounds.bottom - piece.bounds.top);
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
  const double height = room > 0 ? 2 * room / std::sqrt(widthPerHeight * widthPerHeight + 1) : 0;
  if (height >= style.smallestMm) {
    number.heightMm = std::min(height, style.largestMm);
    number.centre = pole;
    number.inside = true;
  } else {
    number.heightMm = style.besideMm;
    number.centre = {piece.bounds.right + style.clearanceMm + NumberWidth(number) / 2,
                     (piece.bounds.top + piece.bounds.bottom) / 2};
  }
  return number;
}

double NumberWidth(const PieceNumber& number) { return StrokeTextWidth(number.text, number.heightMm); }

std::vector<StrokedLine> NumberStrokes(const PieceNumber& number, PointMm centre, double strokeMm) {
  return StrokeText(number.text, centre.x - NumberWidth(number) / 2, centre.y + number.heightMm / 2,
                    number.heightMm, strokeMm);
}
