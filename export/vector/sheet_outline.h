// An outline's loops and open chains in sheet millimetres, placed as its
// placement says (moved, mirrored, shrunk, clipped to a tile): the one
// geometry the SVG and DXF writers both draw, so that the two files agree
// to the last bit.
#pragma once

#include <cstdint>
#include <vector>

#include "export/polygons/polygons.h"
#include "export/sheets/vector_sheet.h"
#include "export/vector/outline_clip.h"
#include "slicer/outline_chains.h"

// Model millimetres to sheet millimetres, in double. Placed plainly, a
// difference of floats is exact there and the sheet offset adds one
// rounding at most.
class SheetMapping {
 public:
  explicit SheetMapping(const OutlinePlacement& place)
      : plain_(!place.mirrored && place.shrink == 1),
        dx_(place.originXmm - static_cast<double>(place.ModelMinX)),
        dy_(place.originYmm - static_cast<double>(place.ModelMinY)),
        originX_(place.originXmm),
        originY_(place.originYmm),
        minX_(place.ModelMinX),
        minY_(place.ModelMinY),
        scaleX_((place.mirrored ? -1.0 : 1.0) / place.shrink),
        scaleY_(1.0 / place.shrink) {}

  MmPoint Map(double x, double y) const {
    if (plain_) return {x + dx_, y + dy_};
    return {originX_ + scaleX_ * (x - minX_), originY_ + scaleY_ * (y - minY_)};
  }
  MmPoint Map(const Float2& p) const { return Map(static_cast<double>(p.x), static_cast<double>(p.y)); }

 private:
  bool plain_;
  double dx_, dy_, originX_, originY_, minX_, minY_, scaleX_, scaleY_;
};

// What a writer draws of one outline: the slice's chains and, when the run
// offsets outlines for kerf, the offset pieces that replace its closed loops.
struct OutlineGeometry {
  const OutlineChains* chains = nullptr;
  const Pieces* kerfPieces = nullptr;
  OutlinePlacement placement;
};

// Calls `visit(count, pointAt)` for every closed ring, in sheet mm, where
// `pointAt(i)` gives the ring's point i as an MmPoint: the closed loops in
// chain order, or the kerf pieces' rings (each outer ring, then its holes).
// Clipped to a tile, a ring that leaves nothing inside is skipped.
template <typename Visit>
void ForEachClosedRing(const OutlineGeometry& outline, Visit visit) {
  const SheetMapping map(outline.placement);
  std::vector<MmPoint> mapped, clipped;
  const auto emit = [&](std::uint32_t count, const auto& pointAt) {
    if (!outline.placement.clipped) {
      visit(count, pointAt);
      return;
    }
    mapped.clear();
    for (std::uint32_t i = 0; i < count; ++i) mapped.push_back(pointAt(i));
    ClipRing(mapped, outline.placement.clip, clipped);
    if (clipped.size() >= 3)
      visit(static_cast<std::uint32_t>(clipped.size()), [&](std::uint32_t i) { return clipped[i]; });
  };
  if (outline.kerfPieces != nullptr) {
    const auto emitRing = [&](const Ring& ring) {
      emit(static_cast<std::uint32_t>(ring.size()),
           [&](std::uint32_t i) { return map.Map(ring[i].x, ring[i].y); });
    };
    for (const Piece& piece : *outline.kerfPieces) {
      emitRing(piece.outer);
      for (const Ring& hole : piece.holes) emitRing(hole);
    }
    return;
  }
  const OutlineChains& chains = *outline.chains;
  for (const OutlineChain& chain : chains.chains) {
    if (!chain.closed) continue;
    emit(chain.pointCount, [&](std::uint32_t i) { return map.Map(chains.points[chain.firstPoint + i]); });
  }
}

// Calls `visit(count, pointAt)` for every open chain (or, clipped, every
// part of one inside the tile), in sheet mm.
template <typename Visit>
void ForEachOpenChain(const OutlineGeometry& outline, Visit visit) {
  const SheetMapping map(outline.placement);
  const OutlineChains& chains = *outline.chains;
  std::vector<MmPoint> mapped;
  std::vector<std::vector<MmPoint>> parts;
  for (const OutlineChain& chain : chains.chains) {
    if (chain.closed) continue;
    const auto pointAt = [&](std::uint32_t i) { return map.Map(chains.points[chain.firstPoint + i]); };
    if (!outline.placement.clipped) {
      visit(chain.pointCount, pointAt);
      continue;
    }
    mapped.clear();
    for (std::uint32_t i = 0; i < chain.pointCount; ++i) mapped.push_back(pointAt(i));
    ClipPolyline(mapped, outline.placement.clip, parts);
    for (const std::vector<MmPoint>& part : parts)
      visit(static_cast<std::uint32_t>(part.size()), [&](std::uint32_t i) { return part[i]; });
  }
}
