// The pieces of a section and the operations on them, through Clipper.
#include "export/polygons/polygons.h"

#include <algorithm>
#include <cmath>

#include "export/polygons/clipper_units.h"
#include "slicer/outline_chains.h"

namespace {

ClipperLib::PolyFillType ClipperFill(PolygonFillRule rule) {
  return rule == PolygonFillRule::EvenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero;
}

// Every loop goes in as a subject with no clip paths, so the union only merges the loops under the
// fill rule; the result tree keeps which ring lies inside which, and PiecesFromTree turns that
// nesting into pieces.
Pieces UniteUnder(const ClipperLib::Paths& paths, ClipperLib::PolyFillType fill) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(paths, ClipperLib::ptSubject, true);
  ClipperLib::PolyTree tree;
  clipper.Execute(ClipperLib::ctUnion, tree, fill, fill);
  return PiecesFromTree(tree);
}

// Outer rings positive and holes negative whatever the caller gave, so the
// nonzero rule and Clipper's offset read each piece as the region it means.
ClipperLib::Paths OrientedPaths(const Pieces& pieces) {
  ClipperLib::Paths paths;
  for (const Piece& piece : pieces) {
    paths.push_back(ToClipperPath(piece.outer));
    // Clipper's Orientation is true for positive area, so an outer ring that comes out negative is
    // reversed, and a hole is reversed in the opposite case below.
    if (!ClipperLib::Orientation(paths.back())) ClipperLib::ReversePath(paths.back());
    for (const Ring& hole : piece.holes) {
      paths.push_back(ToClipperPath(hole));
      if (ClipperLib::Orientation(paths.back())) ClipperLib::ReversePath(paths.back());
    }
  }
  return paths;
}

// Both sets are oriented first, so under nonzero two overlapping pieces of one set count as one
// region instead of cancelling where they overlap.
Pieces Combine(const Pieces& a, const Pieces& b, ClipperLib::ClipType type) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(OrientedPaths(a), ClipperLib::ptSubject, true);
  clipper.AddPaths(OrientedPaths(b), ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  clipper.Execute(type, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return PiecesFromTree(tree);
}

// The first point seeds all four limits and clears `empty`; an empty ring leaves the bounds as
// they were.
void Widen(BoundsMm& bounds, const Ring& ring) {
  for (const PointMm& point : ring) {
    if (bounds.empty) {
      bounds = {point.x, point.y, point.x, point.y, false};
      continue;
    }
    bounds.minX = std::min(bounds.minX, point.x);
    bounds.minY = std::min(bounds.minY, point.y);
    bounds.maxX = std::max(bounds.maxX, point.x);
    bounds.maxY = std::max(bounds.maxY, point.y);
  }
}

// Round joins follow the arc within a micrometre: far below a cutter's
// precision, and a few points per corner instead of hundreds.
constexpr double kArcToleranceMm = 0.001;
// Clipper's own default: a sharp corner reaches out at most twice the
// distance before it is squared off.
constexpr double kMiterLimit = 2.0;

}  // namespace

Pieces PiecesFromChains(const OutlineChains& chains, PolygonFillRule rule) {
  ClipperLib::Paths paths;
  paths.reserve(chains.chains.size());
  for (const OutlineChain& chain : chains.chains) {
    // A chain's points are `pointCount` entries of the shared points array from `firstPoint`.
    if (!chain.closed) continue;
    ClipperLib::Path& path = paths.emplace_back();
    path.reserve(chain.pointCount);
    for (std::uint32_t i = 0; i < chain.pointCount; ++i) {
      const Float2& point = chains.points[chain.firstPoint + i];
      path.emplace_back(ToPolygonUnits(point.x), ToPolygonUnits(point.y));
    }
  }
  return UniteUnder(paths, ClipperFill(rule));
}

Pieces PiecesFromRings(const std::vector<Ring>& rings, PolygonFillRule rule) {
  ClipperLib::Paths paths;
  paths.reserve(rings.size());
  for (const Ring& ring : rings) paths.push_back(ToClipperPath(ring));
  return UniteUnder(paths, ClipperFill(rule));
}

// The modulo joins the last point back to the first, so rings need no repeated point; an empty
// ring gives 0. For (0,0),(1,0),(1,1),(0,1) the terms are 0, 1, 1 and 0, so twice the area is 2
// and the area is +1.
double SignedArea(const Ring& ring) {
  double twiceArea = 0;
  for (std::size_t i = 0, count = ring.size(); i < count; ++i) {
    const PointMm& a = ring[i];
    const PointMm& b = ring[(i + 1) % count];
    twiceArea += a.x * b.y - b.x * a.y;
  }
  return twiceArea / 2;
}

double PieceArea(const Piece& piece) {
  double area = std::fabs(SignedArea(piece.outer));
  // Absolute values make the result independent of how the rings run.
  for (const Ring& hole : piece.holes) area -= std::fabs(SignedArea(hole));
  return area;
}

double PiecesArea(const Pieces& pieces) {
  double area = 0;
  for (const Piece& piece : pieces) area += PieceArea(piece);
  return area;
}

BoundsMm RingBounds(const Ring& ring) {
  BoundsMm bounds;
  Widen(bounds, ring);
  return bounds;
}

// Only the outer ring is measured, since the holes lie inside it.
BoundsMm PieceBounds(const Piece& piece) { return RingBounds(piece.outer); }

// With no pieces, or only empty rings, `empty` stays true.
BoundsMm PiecesBounds(const Pieces& pieces) {
  BoundsMm bounds;
  for (const Piece& piece : pieces) Widen(bounds, piece.outer);
  return bounds;
}

Pieces OffsetPieces(const Pieces& pieces, double distanceMm, OffsetJoin join) {
  // The arc tolerance is given in grid units: 0.001 mm times 1e6 is 1000 units.
  ClipperLib::ClipperOffset offset(kMiterLimit, kArcToleranceMm * kPolygonUnitsPerMm);
  offset.AddPaths(OrientedPaths(pieces),
                  join == OffsetJoin::Miter ? ClipperLib::jtMiter : ClipperLib::jtRound,
                  ClipperLib::etClosedPolygon);
  ClipperLib::PolyTree tree;
  // The distance in grid units, for example 0.1 mm becomes 100000; because outers are positive and
  // holes negative, a positive distance grows outers and shrinks holes.
  offset.Execute(tree, distanceMm * kPolygonUnitsPerMm);
  return PiecesFromTree(tree);
}

Pieces UnitePieces(const Pieces& a, const Pieces& b) { return Combine(a, b, ClipperLib::ctUnion); }

Pieces IntersectPieces(const Pieces& a, const Pieces& b) { return Combine(a, b, ClipperLib::ctIntersection); }

Pieces SubtractPieces(const Pieces& from, const Pieces& take) {
  return Combine(from, take, ClipperLib::ctDifference);
}

bool PointInPiece(const Piece& piece, PointMm point) {
  const ClipperLib::IntPoint at(ToPolygonUnits(point.x), ToPolygonUnits(point.y));
  // PointInPolygon gives 0 outside, 1 inside and -1 on the ring, so a point on the outer ring
  // passes here, and one on a hole's ring is not rejected below.
  if (ClipperLib::PointInPolygon(at, ToClipperPath(piece.outer)) == 0) return false;
  for (const Ring& hole : piece.holes) {
    if (ClipperLib::PointInPolygon(at, ToClipperPath(hole)) == 1) return false;
  }
  return true;
}

// Points move in millimetres directly, with no rounding to the grid.
void TranslatePieces(Pieces& pieces, double dx, double dy) {
  for (Piece& piece : pieces) {
    for (PointMm& point : piece.outer) point = {point.x + dx, point.y + dy};
    for (Ring& hole : piece.holes) {
      for (PointMm& point : hole) point = {point.x + dx, point.y + dy};
    }
  }
}
