// Closed polygons in millimetres: the pieces of a section and the few
// operations the cutter outputs need (area, bounds, offset, booleans,
// point-in-piece), over Clipper 6.4.2 (libpolyclipping).
//
// Coordinates are doubles in millimetres, in whatever plane the caller
// works in (model mm, or sheet mm with y growing down the sheet): nothing
// here knows which. Clipper works on integers, so every point is rounded to
// a grid of kPolygonUnitsPerMm units per millimetre, one nanometre. That
// moves a point by at most half a nanometre: below a float's own spacing
// for every coordinate of 16 mm or more (a float near 16 mm is 1.9 nm from
// its neighbours), so a section's float points from the cut come back as
// the same floats there, and far below anything a cutter (tens of
// micrometres) or a test (1e-6 mm) can tell anywhere. Clipper's fast
// 64-bit path covers 2^30 units, 1073 mm from the origin; beyond it
// Clipper switches itself to 128-bit products up to 2^62 units, so sheets
// of any real size stay exact, only slower.
//
// A ring is closed: its last point is not a copy of the first. Rings that
// come out of these functions are oriented by their signed (shoelace)
// area: positive for an outer ring, negative for a hole, in the plane's
// own axes (so in sheet mm, with y down, an outer ring runs clockwise on
// the screen).
#pragma once

#include <cstdint>
#include <vector>

struct OutlineChains;

struct PointMm {
  double x = 0, y = 0;
};

using Ring = std::vector<PointMm>;

// One connected region of material: its outer ring and the holes inside it.
// An island inside a hole is a piece of its own.
struct Piece {
  Ring outer;
  std::vector<Ring> holes;
};

using Pieces = std::vector<Piece>;

inline constexpr double kPolygonUnitsPerMm = 1e6;  // one unit is one nanometre

// Which points loops enclose: even-odd is the rule the pages and SVG paths
// fill with; nonzero is for outlines whose loops overlap on purpose
// (repaired slices, where a loop is walked over again to close a gap).
enum class PolygonFillRule { EvenOdd, NonZero };

// Corners of an outward offset: Miter keeps a corner sharp (squared off at
// twice the distance, Clipper's limit, past which an acute spike would
// reach far out); Round follows the arc at the distance.
enum class OffsetJoin { Miter, Round };

struct BoundsMm {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool empty = true;  // no point: the numbers mean nothing
};

// The pieces enclosed by a slice's closed loops (ChainOutline's result,
// slicer/outline_chains.h) under the fill rule, in the loops' own
// coordinates (model mm). Open chains enclose nothing and are left out.
// Pieces come in Clipper's order; each is a separate region (pieces may
// touch at a point, never overlap).
Pieces PiecesFromChains(const OutlineChains& chains, PolygonFillRule rule);

// The same from rings of any orientation.
Pieces PiecesFromRings(const std::vector<Ring>& rings, PolygonFillRule rule);

// Shoelace area: positive for the orientation of an outer ring.
double SignedArea(const Ring& ring);
// The material's area: outer ring less holes (positive whatever the
// rings' orientation).
double PieceArea(const Piece& piece);
double PiecesArea(const Pieces& pieces);

BoundsMm RingBounds(const Ring& ring);
BoundsMm PieceBounds(const Piece& piece);
BoundsMm PiecesBounds(const Pieces& pieces);

// Every boundary moved by `distanceMm` away from the material (outer rings
// grow, holes shrink) or into it when negative. Holes that close and
// pieces that vanish are simply gone from the result, and regions that
// meet merge: compare counts before and after to report them.
Pieces OffsetPieces(const Pieces& pieces, double distanceMm, OffsetJoin join);

// Booleans of two sets of pieces (each set's own pieces taken as one region).
Pieces UnitePieces(const Pieces& a, const Pieces& b);
Pieces IntersectPieces(const Pieces& a, const Pieces& b);
Pieces SubtractPieces(const Pieces& from, const Pieces& take);

// Inside the outer ring and outside every hole; a point on a boundary
// (within the grid's half nanometre) counts as inside.
bool PointInPiece(const Piece& piece, PointMm point);

// Translated (every point plus the offset), for moving pieces from model
// mm to their place on a sheet.
void TranslatePieces(Pieces& pieces, double dx, double dy);
