// The pieces of a section as the cutter outputs name them: each connected
// region of material (export/polygons) with its slice's number and a letter,
// in model millimetres (y as the model's, which the sheets lay out growing
// down the page).
//
// Pieces are what a cutter cuts out, so numbers, alignment holes and the
// packed layout all work on them rather than on the slice as a whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/polygons/polygons.h"
#include "export/sheets/vector_sheet.h"

struct OutlineChains;

struct SectionPiece {
  std::uint32_t slice = 0;
  std::string name;  // "12", "12b", ...
  Piece shape;
  double area = 0;  // outer less holes
  MmRect bounds;    // of the outer ring
};

// The pieces of one slice from its chained outline (even-odd, as the pages
// fill). Largest area first (equal areas: the higher, then the further
// left), named "12", then "12b", "12c", ... "12z", "12aa", "12ab".
std::vector<SectionPiece> SectionPieces(const OutlineChains& chains, std::uint32_t slice);

// "", "b", ..., "z", "aa", "ab", ...: the letter of the piece at `index` in
// its slice's order (the first has none).
std::string PieceLetter(std::size_t index);

// The outer ring and the holes, for code that takes every ring alike.
std::vector<const Ring*> PieceRings(const Piece& piece);

bool InsidePiece(const SectionPiece& piece, PointMm p);
// Shortest distance from `p` to any edge of the piece's rings.
double DistanceToOutline(const SectionPiece& piece, PointMm p);
