// Millimetre rings to Clipper's integer paths and back, at the fixed grid
// of polygons.h (kPolygonUnitsPerMm), for code that needs Clipper itself.
#pragma once

#include <clipper.hpp>

#include "export/polygons/polygons.h"

ClipperLib::cInt ToPolygonUnits(double mm);
double FromPolygonUnits(ClipperLib::cInt units);

ClipperLib::Path ToClipperPath(const Ring& ring);
Ring FromClipperPath(const ClipperLib::Path& path);

// Every ring of the pieces, outers and holes alike, as Clipper paths.
ClipperLib::Paths ToClipperPaths(const Pieces& pieces);

// The pieces of a Clipper result tree: each outer node with its holes, and
// every island inside a hole as a piece of its own.
Pieces PiecesFromTree(const ClipperLib::PolyTree& tree);
