// A piece's number ("12", "12b") placed where the piece is deepest: at the
// centre of the grid cell farthest from its outline (and from its alignment
// holes), as large as the room there allows up to a set height; a piece too
// small for the smallest height gets the number beside it, to its right.
#pragma once

#include <string>
#include <vector>

#include "export/sheets/section_pieces.h"

struct NumberStyle {
  double largestMm = 5.0;    // height of the digits where the piece has room
  double smallestMm = 1.5;   // below this the number goes beside the piece
  double besideMm = 2.5;     // height beside the piece
  double clearanceMm = 1.0;  // kept free between the number and any edge
  double strokeMm = 0.2;     // width of the engraved line
};

struct PieceNumber {
  std::string text;
  PointMm centre;  // of the text's box, which is StrokeTextWidth wide and heightMm high
  double heightMm = 0;
  bool inside = false;
};

// `holes`: centres of the circles of `holeDiameterMm` cut in this piece,
// kept clear like the outline.
PieceNumber PlacePieceNumber(const SectionPiece& piece, const std::vector<PointMm>& holes,
                             double holeDiameterMm, const NumberStyle& style);

// Where a number that does not fit inside `piece` goes: to its right, as
// PlacePieceNumber puts it, unless its box (BesideBox) would touch the
// material of a neighbour (the other pieces of the slice) or a box already
// placed; then to its left, below or above, whichever is first free; to
// its right when none is.
PointMm BesideCentre(const SectionPiece& piece, const PieceNumber& number,
                     const std::vector<const SectionPiece*>& neighbours, const Pieces& placedBoxes,
                     const NumberStyle& style);

// The box a number beside its piece keeps free: its text box grown by the
// clearance and half the stroke.
Piece BesideBox(const PieceNumber& number, const NumberStyle& style);

// The strokes of a number, its box centred on `centre`.
std::vector<StrokedLine> NumberStrokes(const PieceNumber& number, PointMm centre, double strokeMm);

// The width of a number's box.
double NumberWidth(const PieceNumber& number);

// A circle as a polygon that holds it (its edges touch the circle), for the
// grids and the fills that need rings.
Ring CircleRing(PointMm centre, double radius, int sides);
