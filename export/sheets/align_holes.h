// Alignment holes through the stack: a few places, fixed for the whole run,
// where consecutive sections all have material around a hole, so that rods
// through them line the pieces up.
//
// A place qualifies in a slice when a hole there keeps a wall of one
// diameter: its centre lies inside a piece and 1.5 diameters from every
// edge. The places are chosen in the longest run of consecutive slices
// that has room for all of them, spread apart (each next one as far as
// possible from those chosen, and never closer than two diameters).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/sheets/section_pieces.h"

// One slice's pieces, in the run's order.
struct SlicePieces {
  std::uint32_t slice = 0;
  std::vector<SectionPiece> pieces;
};

struct AlignHoles {
  double diameterMm = 6;
  std::vector<PointMm> centres;  // model millimetres
  // For each centre, the slices (in run order) whose sections carry it.
  std::vector<std::vector<std::uint32_t>> carriers;
};

// Chooses up to `count` places over `slices` (fewer when the sections have
// no room for more).
AlignHoles PlanAlignHoles(const std::vector<SlicePieces>& slices, int count, double diameterMm);

// Whether a hole at `centre` keeps its wall inside `piece`.
bool PieceCarriesHole(const SectionPiece& piece, PointMm centre, double diameterMm);

// The holes a piece carries.
std::vector<PointMm> HolesInPiece(const AlignHoles& holes, const SectionPiece& piece);

// "hole 1 at x 12.50 y 8.25 mm: slices 3-17, 20" for each hole, one line each;
// "no room for alignment holes ..." when there is none.
std::string DescribeAlignHoles(const AlignHoles& holes, int asked);
