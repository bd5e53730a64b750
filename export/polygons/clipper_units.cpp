// Millimetre rings to Clipper's integer paths and back.
#include "export/polygons/clipper_units.h"

#include <cmath>

namespace {

// Far inside Clipper's full range (2^62 units, 4.6e12 mm), so a wild
// coordinate is clamped here instead of making Clipper throw.
constexpr double kLargestMm = 1e12;

}  // namespace

ClipperLib::cInt ToPolygonUnits(double mm) {
  const double clamped = std::fmin(std::fmax(mm, -kLargestMm), kLargestMm);
  return static_cast<ClipperLib::cInt>(std::llround(clamped * kPolygonUnitsPerMm));
}

double FromPolygonUnits(ClipperLib::cInt units) { return static_cast<double>(units) / kPolygonUnitsPerMm; }

ClipperLib::Path ToClipperPath(const Ring& ring) {
  ClipperLib::Path path;
  path.reserve(ring.size());
  for (const PointMm& point : ring) {
    // A point that is not a number has no place on the grid; the ring goes
    // on through its neighbours.
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) continue;
    path.emplace_back(ToPolygonUnits(point.x), ToPolygonUnits(point.y));
  }
  return path;
}

Ring FromClipperPath(const ClipperLib::Path& path) {
  Ring ring;
  ring.reserve(path.size());
  for (const ClipperLib::IntPoint& point : path)
    ring.push_back({FromPolygonUnits(point.X), FromPolygonUnits(point.Y)});
  return ring;
}

ClipperLib::Paths ToClipperPaths(const Pieces& pieces) {
  ClipperLib::Paths paths;
  for (const Piece& piece : pieces) {
    paths.push_back(ToClipperPath(piece.outer));
    for (const Ring& hole : piece.holes) paths.push_back(ToClipperPath(hole));
  }
  return paths;
}

namespace {

void AddOuterNode(const ClipperLib::PolyNode& outer, Pieces& pieces) {
  Piece piece;
  piece.outer = FromClipperPath(outer.Contour);
  for (const ClipperLib::PolyNode* hole : outer.Childs) {
    piece.holes.push_back(FromClipperPath(hole->Contour));
  }
  pieces.push_back(std::move(piece));
  for (const ClipperLib::PolyNode* hole : outer.Childs) {
    for (const ClipperLib::PolyNode* island : hole->Childs) AddOuterNode(*island, pieces);
  }
}

}  // namespace

Pieces PiecesFromTree(const ClipperLib::PolyTree& tree) {
  Pieces pieces;
  for (const ClipperLib::PolyNode* outer : tree.Childs) AddOuterNode(*outer, pieces);
  return pieces;
}
