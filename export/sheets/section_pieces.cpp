/*
 * Splits a slice's chained outline into named pieces and answers geometric questions about them.
 * SectionPieces builds the pieces with the chains' fill rule and drops those without bounds or
 * area. It then orders them by area and position and names them with PieceLetter. PieceRings gives
 * the outer ring and the holes as one list, which DistanceToOutline walks edge by edge.
 */
#include "export/sheets/section_pieces.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "slicer/outline_chains.h"

namespace {

// Projects p onto the line through a and b and clamps the projection to the segment's ends; a
// zero-length segment measures to a. For p (5,3), a (0,0) and b (10,0), t is 0.5 and the distance
// is 3.
double SegmentDistance(PointMm p, PointMm a, PointMm b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

std::vector<const Ring*> PieceRings(const Piece& piece) {
  std::vector<const Ring*> rings{&piece.outer};
  for (const Ring& hole : piece.holes) rings.push_back(&hole);
  return rings;
}

bool InsidePiece(const SectionPiece& piece, PointMm p) { return PointInPiece(piece.shape, p); }

double DistanceToOutline(const SectionPiece& piece, PointMm p) {
  double best = std::numeric_limits<double>::infinity();
  for (const Ring* ring : PieceRings(piece.shape))
    for (std::size_t i = 0, j = ring->size() - 1; i < ring->size(); j = i++)
      best = std::min(best, SegmentDistance(p, (*ring)[j], (*ring)[i]));
  return best;
}

// Index 0 has no letter and indices 1 to 25 are "b" to "z", so "a" is never used alone. After
// that, n = index + 1 is written in base 26 without a zero digit: index 26 gives n 27, which is
// "aa", and index 27 gives "ab".
std::string PieceLetter(std::size_t index) {
  if (index == 0) return "";
  if (index < 26) return std::string(1, static_cast<char>('a' + index));
  // "aa" onwards, as spreadsheet columns.
  std::string letters;
  for (std::size_t n = index + 1; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('a' + (n - 1) % 26));
  return letters;
}

std::vector<SectionPiece> SectionPieces(const OutlineChains& chains, std::uint32_t slice) {
  std::vector<SectionPiece> pieces;
  for (Piece& shape : PiecesFromChains(chains, chains.directed ? PolygonFillRule::NonZero : PolygonFillRule::EvenOdd)) {
    SectionPiece piece;
    piece.slice = slice;
    piece.area = PieceArea(shape);
    const BoundsMm b = RingBounds(shape.outer);
    // Drops pieces whose outer ring has no bounds or whose area is not positive; the negated test
    // also drops an area that is NaN.
    if (b.empty || !(piece.area > 0)) continue;
    piece.bounds = {b.minX, b.minY, b.maxX, b.maxY};
    piece.shape = std::move(shape);
    pieces.push_back(std::move(piece));
  }
  // Equal areas by position, so the order never depends on Clipper's.
  std::stable_sort(pieces.begin(), pieces.end(), [](const SectionPiece& a, const SectionPiece& b) {
    if (a.area != b.area) return a.area > b.area;
    if (a.bounds.top != b.bounds.top) return a.bounds.top < b.bounds.top;
    return a.bounds.left < b.bounds.left;
  });
  // Names are given after sorting, so the letters follow the final order.
  for (std::size_t i = 0; i < pieces.size(); ++i) pieces[i].name = std::to_string(slice) + PieceLetter(i);
  return pieces;
}
