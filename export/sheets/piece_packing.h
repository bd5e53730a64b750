// Places pieces of any shape on as few sheets as it can: largest first,
// each at the top-left-most free place of the first sheet that holds it, in
// whichever quarter turn reaches least far down; a new sheet when none does.
//
// Shapes are compared on a grid of square cells: a piece takes every cell it
// touches, grown by the cells that hold half the gap, and two pieces never
// share a cell. So placed pieces are at least the gap apart and inside the
// usable area however the grid rounds; the grid only costs a little room.
#pragma once

#include <cstdint>
#include <vector>

#include "export/sheets/section_pieces.h"

struct PackShape {
  std::vector<const Ring*> rings;  // the outer ring first
  MmRect bounds;
  double area = 0;
  // A box that goes with the piece upright whatever its turn, to the right of
  // its turned bounds, `besideGapMm` away and centred on them (the piece's
  // number when the piece is too small to hold it); none when 0 wide.
  double besideWidthMm = 0, besideHeightMm = 0, besideGapMm = 0;
};

struct PackSettings {
  double usableWidthMm = 0, usableHeightMm = 0;  // the sheet inside its margin
  double gapMm = 4;
  double cellMm = 1;  // the grid's cell; PackCell gives the usual one
};

// Where a piece went: turned `quarterTurns` times by QuarterTurn, then moved
// by (dx, dy), in millimetres from the usable area's top-left corner.
struct PackPlacement {
  std::int32_t sheet = -1;  // -1: larger than an empty sheet in every turn
  int quarterTurns = 0;
  double dx = 0, dy = 0;
};

struct PackResult {
  std::vector<PackPlacement> placements;  // in the shapes' order
  std::int32_t sheets = 0;
};

// A quarter of the gap, at least a quarter millimetre and at most one.
double PackCell(double gapMm);

// (x, y) turned by a quarter turn `turns` times: (x, y) -> (-y, x).
PointMm QuarterTurn(PointMm p, int turns);

PackResult PackPieces(const std::vector<PackShape>& shapes, const PackSettings& settings);

// The pieces' total area over the usable area of a sheet, rounded up.
std::int64_t SheetAreaBound(double totalAreaMm2, double usableWidthMm, double usableHeightMm);
