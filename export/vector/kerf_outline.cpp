#include "export/vector/kerf_outline.h"

#include <algorithm>
#include <clipper.hpp>
#include <memory>
#include <vector>

#include "export/polygons/clipper_units.h"
#include "export/vector/shortest_number.h"

namespace {

// Points closer than this to the straight line through their neighbours
// carry no shape a cutter can follow (10 nm): dropping them before the
// offset saves Clipper the spikes it builds at every concave vertex, which
// on outlines cut from finely divided meshes (runs of collinear points)
// is most of its work.
constexpr double kCollinearUnits = 10;

struct HoleBox {
  ClipperLib::IntRect box;
  const ClipperLib::Path* path;
};

ClipperLib::IntRect BoxOf(const ClipperLib::Path& path) {
  ClipperLib::IntRect box{path[0].X, path[0].Y, path[0].X, path[0].Y};
  for (const ClipperLib::IntPoint& p : path) {
    box.left = std::min(box.left, p.X);
    box.right = std::max(box.right, p.X);
    box.top = std::min(box.top, p.Y);
    box.bottom = std::max(box.bottom, p.Y);
  }
  return box;
}

bool Within(const ClipperLib::IntRect& inner, const ClipperLib::IntRect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

// A hole survives when some hole of the offset lies inside it: offset holes
// only shrink, so the one that came from it is inside it.
std::uint32_t ClosedHoles(const ClipperLib::Paths& before, const ClipperLib::PolyTree& after) {
  std::vector<HoleBox> afterHoles;
  for (const ClipperLib::PolyNode* node = after.GetFirst(); node != nullptr; node = node->GetNext())
    if (node->IsHole() && !node->Contour.empty())
      afterHoles.push_back({BoxOf(node->Contour), &node->Contour});
  std::uint32_t closed = 0;
  for (const ClipperLib::Path& hole : before) {
    if (hole.empty() || ClipperLib::Orientation(hole)) continue;
    const ClipperLib::IntRect box = BoxOf(hole);
    bool found = false;
    for (const HoleBox& inner : afterHoles) {
      if (Within(inner.box, box) && ClipperLib::PointInPolygon(inner.path->front(), hole) == 1) {
        found = true;
        break;
      }
    }
    if (!found) ++closed;
  }
  return closed;
}

std::uint32_t OuterCount(const ClipperLib::Paths& paths) {
  std::uint32_t count = 0;
  for (const ClipperLib::Path& path : paths) count += !path.empty() && ClipperLib::Orientation(path);
  return count;
}

std::string Counted(std::uint32_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

Pieces KerfPieces(const OutlineChains& chains, double kerfMm, KerfChanges& changes) {
  // On Clipper's grid from end to end: the pieces go into the offset as the
  // union leaves them (outer rings positive, holes negative), never through
  // millimetres in between.
  ClipperLib::Paths loops;
  loops.reserve(chains.chains.size());
  for (const OutlineChain& chain : chains.chains) {
    if (!chain.closed) continue;
    ClipperLib::Path& path = loops.emplace_back();
    path.reserve(chain.pointCount);
    for (std::uint32_t i = 0; i < chain.pointCount; ++i) {
      const Float2& point = chains.points[chain.firstPoint + i];
      path.emplace_back(ToPolygonUnits(point.x), ToPolygonUnits(point.y));
    }
  }
  ClipperLib::Paths cut;
  {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(loops, ClipperLib::ptSubject, true);
    clipper.Execute(ClipperLib::ctUnion, cut, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  }
  ClipperLib::CleanPolygons(cut, kCollinearUnits);
  ClipperLib::ClipperOffset offset(2.0);  // the miter limit of OffsetPieces
  offset.AddPaths(cut, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
  ClipperLib::PolyTree tree;
  offset.Execute(tree, kerfMm / 2 * kPolygonUnitsPerMm);
  changes.closedHoles = ClosedHoles(cut, tree);
  changes.piecesBefore = OuterCount(cut);
  Pieces pieces = PiecesFromTree(tree);
  changes.piecesAfter = static_cast<std::uint32_t>(pieces.size());
  return pieces;
}

std::string KerfWarning(std::uint32_t sliceNumber, double kerfMm, const KerfChanges& changes) {
  const bool merged = changes.piecesAfter < changes.piecesBefore;
  if (changes.closedHoles == 0 && !merged) return {};
  char kerf[kShortestNumberChars];
  std::string text = "Warning - Slice " + std::to_string(sliceNumber) + ": the " +
                     std::string(kerf, WriteShortestNumber(kerf, kerfMm)) + " mm kerf ";
  if (changes.closedHoles > 0) text += "closes " + Counted(changes.closedHoles, "hole", "holes");
  if (changes.closedHoles > 0 && merged) text += " and ";
  if (merged)
    text += "merges " + Counted(changes.piecesBefore, "piece", "pieces") + " into " +
            std::to_string(changes.piecesAfter);
  return text;
}

void PrepareOutlines(Sheet& sheet, double kerfMm, MessageSink& sink, std::uint32_t& lastReported) {
  for (PlacedOutline& outline : sheet.outlines) {
    if (!outline.chains) {
      auto chains = std::make_shared<OutlineChains>();
      ChainOutline(*outline.segments, *chains);
      outline.chains = std::move(chains);
    }
    if (kerfMm <= 0 || outline.placement.shrink != 1) continue;
    KerfChanges changes;
    outline.kerfPieces = std::make_shared<const Pieces>(KerfPieces(*outline.chains, kerfMm, changes));
    const std::uint32_t slice = outline.sliceNumber != 0 ? outline.sliceNumber : sheet.sliceNumber;
    if (slice == lastReported) continue;
    lastReported = slice;
    if (const std::string warning = KerfWarning(slice, kerfMm, changes); !warning.empty())
      sink.ShowError(warning);
  }
}
