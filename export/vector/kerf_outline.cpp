#include "export/vector/kerf_outline.h"

#include <clipper.hpp>
#include <memory>

#include "export/polygons/clipper_units.h"
#include "export/vector/shortest_number.h"

namespace {

bool Within(const BoundsMm& inner, const BoundsMm& outer) {
  return inner.minX >= outer.minX && inner.maxX <= outer.maxX && inner.minY >= outer.minY &&
         inner.maxY <= outer.maxY;
}

// A hole survives when some hole of the offset lies inside it: offset holes
// only shrink, so the one that came from it is inside it.
std::uint32_t ClosedHoles(const Pieces& before, const Pieces& after) {
  std::vector<std::pair<BoundsMm, const Ring*>> afterHoles;
  for (const Piece& piece : after)
    for (const Ring& hole : piece.holes) afterHoles.emplace_back(RingBounds(hole), &hole);
  std::uint32_t closed = 0;
  for (const Piece& piece : before) {
    for (const Ring& hole : piece.holes) {
      const BoundsMm bounds = RingBounds(hole);
      ClipperLib::Path path;
      bool found = false;
      for (const auto& [innerBounds, inner] : afterHoles) {
        if (!Within(innerBounds, bounds)) continue;
        if (path.empty()) path = ToClipperPath(hole);
        const PointMm& p = inner->front();
        if (ClipperLib::PointInPolygon({ToPolygonUnits(p.x), ToPolygonUnits(p.y)}, path) == 1) {
          found = true;
          break;
        }
      }
      if (!found) ++closed;
    }
  }
  return closed;
}

std::string Counted(std::uint32_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

Pieces KerfPieces(const OutlineChains& chains, double kerfMm, KerfChanges& changes) {
  const Pieces cut = PiecesFromChains(chains, PolygonFillRule::EvenOdd);
  Pieces offset = OffsetPieces(cut, kerfMm / 2, OffsetJoin::Miter);
  changes.closedHoles = ClosedHoles(cut, offset);
  changes.piecesBefore = static_cast<std::uint32_t>(cut.size());
  changes.piecesAfter = static_cast<std::uint32_t>(offset.size());
  return offset;
}

std::string KerfWarning(std::uint32_t sliceNumber, double kerfMm, const KerfChanges& changes) {
  const bool merged = changes.piecesAfter < changes.piecesBefore;
  if (changes.closedHoles == 0 && !merged) return {};
  char kerf[kShortestNumberChars];
  std::string text = "Warning - Slice " + std::to_string(sliceNumber) + ": the " +
                     std::string(kerf, WriteShortestNumber(kerf, kerfMm)) + " mm kerf ";
  if (changes.closedHoles > 0) text += "closes " + Counted(changes.closedHoles, "hole", "holes");
  if (changes.closedHoles > 0 && merged) text += "; ";
  if (merged)
    text += Counted(changes.piecesBefore, "piece", "pieces") + " merge into " +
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
