/*
 * Turns the pieces of every slice into marked pieces, then into either per-slice marks or packed
 * sheets. MarkPieces gathers the pieces in slice order and gives each its holes and, when
 * numbering or packing, a number placed in parallel. Without packing, it then moves each number
 * that sits beside its piece so that it clears the slice's other pieces. MakeRunMarks groups the
 * result by slice for ComposeSheets, which draws the marks with PaintSliceMarks into a bitmap and
 * with AddSliceMarks as vector aids. PackPieceSheets instead hands the shapes to PackPieces and
 * rebuilds every sheet from the placements.
 */
#include "export/sheets/piece_sheets.h"

#include <algorithm>
#include <cmath>

#include "export/sheets/mark_paint.h"
#include "model/parallel_for.h"
#include "export/sheets/piece_packing.h"
#include "slicer/scan_row_arithmetic.h"
#include "slicer/slice_fill.h"

namespace {

// Ring width of a hole to drill, and stroke thickness, on raster pages.
constexpr double kHoleRingMm = 0.3;

// The stroke's width in whole pixels, rounded down but never below one, so a stroke thinner than a
// pixel still shows; 0.2 mm at a pitch of 0.0847 mm gives floor(2.36) = 2.
std::int32_t StrokePixels(double strokeMm, double pitchMm) {
  return std::max<std::int32_t>(1, static_cast<std::int32_t>(std::floor(strokeMm / pitchMm)));
}

// Turns a model point as the packer turned its piece, then adds the placement and the margin,
// because placements count from the usable area's corner while the sheet counts from the page's
// corner.
PointMm Place(PointMm p, const PackPlacement& at, double marginMm) {
  const PointMm turned = QuarterTurn(p, at.quarterTurns);
  return {turned.x + at.dx + marginMm, turned.y + at.dy + marginMm};
}

// A quarter turn maps a box onto another axis-aligned box, so turning two opposite corners and
// taking min and max per axis is enough; (0,0)-(10,4) turned once gives corners (0,0) and (-4,10),
// so the box is (-4,0)-(0,10).
MmRect TurnedBounds(const MmRect& b, int turns) {
  const PointMm a = QuarterTurn({b.left, b.top}, turns), c = QuarterTurn({b.right, b.bottom}, turns);
  return {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

}  // namespace

std::vector<MarkedPiece> MarkPieces(const std::vector<SlicePieces>& slices, const AlignHoles& holes,
                                    const PieceOptions& options) {
  std::vector<MarkedPiece> marked;
  // The index in `marked` where each slice's pieces begin; the end entry pushed after the loop
  // makes slice s the range [sliceStarts[s], sliceStarts[s+1]).
  std::vector<std::size_t> sliceStarts;
  for (const SlicePieces& slice : slices) {
    sliceStarts.push_back(marked.size());
    for (const SectionPiece& piece : slice.pieces) {
      MarkedPiece m;
      m.piece = piece;
      // Holes are looked up only when the run has any.
      if (!holes.centres.empty()) m.holes = HolesInPiece(holes, piece);
      // Packing numbers every piece even when numbers were not asked for.
      m.numbered = options.numbers || options.pack;
      marked.push_back(std::move(m));
    }
  }
  sliceStarts.push_back(marked.size());
  // Each piece's number on its own: the deepest point of its own grid.
  ParallelFor(marked.size(), [&](std::size_t i) {
    // Each call writes only its own element, so the parallel calls share no output.
    MarkedPiece& m = marked[i];
    if (m.numbered) m.number = PlacePieceNumber(m.piece, m.holes, options.holeDiameterMm, options.number);
  });
  // In place, a number beside its piece must not land on a neighbour,
  // where it would be engraved on the wrong piece. (Packed, each piece
  // takes its number's box with it.)
  if (options.pack) return marked;
  // Beside numbers are moved slice by slice, because only pieces of the same slice share a page.
  for (std::size_t s = 0; s + 1 < sliceStarts.size(); ++s) {
    const std::size_t first = sliceStarts[s], end = sliceStarts[s + 1];
    // A slice with a single piece has no neighbour to avoid.
    if (end - first < 2) continue;
    // The boxes of numbers already moved in this slice, so later numbers also avoid earlier ones;
    // the pieces' order decides which number chooses first.
    Pieces placedBoxes;
    for (std::size_t i = first; i < end; ++i) {
      MarkedPiece& m = marked[i];
      // Numbers that fit inside their piece stay where they are.
      if (!m.numbered || m.number.inside) continue;
      // Every other piece of the slice counts as a neighbour, not only the nearby ones.
      std::vector<const SectionPiece*> neighbours;
      for (std::size_t j = first; j < end; ++j)
        if (j != i) neighbours.push_back(&marked[j].piece);
      m.number.centre = BesideCentre(m.piece, m.number, neighbours, placedBoxes, options.number);
      placedBoxes.push_back(BesideBox(m.number, options.number));
    }
  }
  return marked;
}

// Groups the pieces by slice number; the map entry is created by the first piece of a slice. The
// settings are the same for every piece, so writing them again on each piece changes nothing.
RunMarks MakeRunMarks(std::vector<MarkedPiece> pieces, const PieceOptions& options) {
  RunMarks marks;
  for (MarkedPiece& m : pieces) {
    SliceMarks& slice = marks.slices[m.piece.slice];
    slice.holeDiameterMm = options.holeDiameterMm;
    slice.strokeMm = options.number.strokeMm;
    slice.kerfMm = options.kerfMm;
    slice.pieces.push_back(std::move(m));
  }
  return marks;
}

void PaintSliceMarks(PageBitmap& bitmap, const SliceMarks& marks, float minX, float minY, std::int32_t dpiX,
                     std::int32_t dpiY) {
  // The pixel pitch in millimetres is one inch over the dpi, so 300 dpi gives about 0.0847 mm.
  const PixelFrame frame{minX, minY, kMillimetresPerInch / dpiX, kMillimetresPerInch / dpiY};
  // The coarser of the two pitches sets the stroke's pixel width.
  const std::int32_t thickness = StrokePixels(marks.strokeMm, std::max(frame.pitchXmm, frame.pitchYmm));
  for (const MarkedPiece& m : marks.pieces) {
    for (const PointMm& hole : m.holes)
      PaintCircleLine(bitmap, frame, hole.x, hole.y, marks.holeDiameterMm / 2, kHoleRingMm, false);
    // The last argument is true only for numbers beside the piece: those go on in ink, while
    // numbers on the piece are cut out of its ink.
    if (m.numbered)
      PaintLines(bitmap, frame, NumberStrokes(m.number, m.number.centre, marks.strokeMm), thickness,
                 !m.number.inside);
  }
}

void AddSliceMarks(VectorAids& aids, const SliceMarks& marks, const OutlinePlacement& place) {
  // The shift from model millimetres to sheet millimetres: the outline's origin less the model's
  // minimum corner.
  const double dx = place.originXmm - static_cast<double>(place.ModelMinX);
  const double dy = place.originYmm - static_cast<double>(place.ModelMinY);
  for (const MarkedPiece& m : marks.pieces) {
    for (const PointMm& hole : m.holes)
      aids.holes.push_back({hole.x + dx, hole.y + dy, (marks.holeDiameterMm - marks.kerfMm) / 2});
    if (m.numbered)
      for (const StrokedLine& line :
           NumberStrokes(m.number, {m.number.centre.x + dx, m.number.centre.y + dy}, marks.strokeMm))
        aids.engraving.push_back(line);
  }
}

PackedSheets PackPieceSheets(const std::vector<MarkedPiece>& pieces, const SheetLayout& layout,
                             double marginMm, double gapMm, bool raster, const PieceOptions& options,
                             MessageSink& sink) {
  PackedSheets packed;
  PackSettings settings;
  // The usable area is the page less the margin on each side; a 300 mm page with a 10 mm margin
  // leaves 280 mm.
  settings.usableWidthMm = layout.widthMm - 2 * marginMm;
  settings.usableHeightMm = layout.heightMm - 2 * marginMm;
  // The cutter follows lines half a kerf outside each piece: the gap is
  // kept between those lines, so that no cut runs into a neighbour.
  settings.gapMm = gapMm + (raster ? 0 : options.kerfMm);
  settings.cellMm = PackCell(settings.gapMm);
  std::vector<PackShape> shapes;
  std::vector<std::vector<const Ring*>> rings(pieces.size());
  double totalArea = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const MarkedPiece& m = pieces[i];
    PackShape shape;
    shape.rings = PieceRings(m.piece.shape);
    shape.bounds = m.piece.bounds;
    shape.area = m.piece.area;
    // Only numbers beside their piece need a box of their own; adding one stroke width leaves room
    // for half a stroke on each side.
    if (m.numbered && !m.number.inside) {
      shape.besideWidthMm = NumberWidth(m.number) + options.number.strokeMm;
      shape.besideHeightMm = m.number.heightMm + options.number.strokeMm;
      shape.besideGapMm = options.number.clearanceMm;
    }
    totalArea += m.piece.area;
    shapes.push_back(std::move(shape));
  }
  // The sheet count that the pieces' area alone would need, reported next to the count that was
  // actually used.
  packed.areaBound = SheetAreaBound(totalArea, settings.usableWidthMm, settings.usableHeightMm);
  const PackResult result = PackPieces(shapes, settings);
  packed.sheetCount = result.sheets;

  // Each sheet's outline segments in sheet millimetres, and its marks.
  std::vector<std::shared_ptr<std::vector<Segment>>> segments(static_cast<std::size_t>(result.sheets));
  std::vector<VectorAids> aids(static_cast<std::size_t>(result.sheets));
  std::vector<std::vector<StrokedLine>> onPiece(static_cast<std::size_t>(result.sheets)),
      beside(static_cast<std::size_t>(result.sheets));
  // Each sheet gets its own shared segment list, so an outline sheet can keep that list alive
  // through keptSegments.
  for (auto& s : segments) s = std::make_shared<std::vector<Segment>>();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const PackPlacement& at = result.placements[i];
    const MarkedPiece& m = pieces[i];
    // Pieces that fit no empty sheet in any turn are listed by name and left out.
    if (at.sheet < 0) {
      packed.tooLarge.push_back(m.piece.name);
      continue;
    }
    const auto s = static_cast<std::size_t>(at.sheet);
    for (const Ring* ring : PieceRings(m.piece.shape)) {
      std::vector<Float2> points;
      for (const PointMm& p : *ring) {
        const PointMm q = Place(p, at, marginMm);
        points.push_back({static_cast<float>(q.x), static_cast<float>(q.y)});
      }
      // j trails k and starts at the last point, so each ring is closed by a segment from its last
      // point back to its first.
      for (std::size_t k = 0, j = points.size() - 1; k < points.size(); j = k++)
        segments[s]->push_back({points[j].x, points[j].y, points[k].x, points[k].y});
    }
    for (const PointMm& hole : m.holes) {
      const PointMm c = Place(hole, at, marginMm);
      // Raster pages draw the hole at its full diameter; outline sheets pull the cut circle half a
      // kerf inside.
      aids[s].holes.push_back({c.x, c.y, (options.holeDiameterMm - (raster ? 0 : options.kerfMm)) / 2});
    }
    if (!m.numbered) continue;
    PointMm centre;
    if (m.number.inside) {
      centre = Place(m.number.centre, at, marginMm);
    } else {
      // A beside number stays upright, right of the turned bounds and centred on them vertically;
      // with right 50, clearance 1, stroke 0.2 and width 6, the centre x is 50 + 1 + 0.1 + 3 =
      // 54.1 before the shift is added.
      const MmRect b = TurnedBounds(m.piece.bounds, at.quarterTurns);
      centre = {b.right + options.number.clearanceMm + options.number.strokeMm / 2 +
                    NumberWidth(m.number) / 2 + at.dx + marginMm,
                (b.top + b.bottom) / 2 + at.dy + marginMm};
    }
    const std::vector<StrokedLine> lines = NumberStrokes(m.number, centre, options.number.strokeMm);
    aids[s].engraving.insert(aids[s].engraving.end(), lines.begin(), lines.end());
    // Strokes on the piece and strokes beside it are kept apart, because the raster page paints
    // the two kinds with opposite ink.
    auto& painted = m.number.inside ? onPiece[s] : beside[s];
    painted.insert(painted.end(), lines.begin(), lines.end());
  }

  for (std::int32_t n = 0; n < result.sheets; ++n) {
    const auto s = static_cast<std::size_t>(n);
    Sheet sheet = BlankSheet(layout);
    sheet.title = "Sheet " + std::to_string(n + 1);
    sheet.sliceNumber = static_cast<std::uint32_t>(n + 1);
    char name[32];
    // Names the files "sheet-001", "sheet-002" and so on, in the order of the sheets.
    std::snprintf(name, sizeof name, "sheet-%03d", n + 1);
    sheet.fileName = name;
    if (raster) {
      std::shared_ptr<PageBitmap> page = CreateSliceBitmap(layout.widthPx, layout.heightPx, layout.colour);
      // The fill runs only when there are at least two segments.
      if (segments[s]->size() >= 2) {
        FillState state;
        FillSliceRows(*page, *segments[s], FillFrame{layout.dpiX, layout.dpiY, 0.0f, 0.0f}, state, sink);
      }
      // Sheet millimetres start at the page's corner, so the frame's origin is 0.
      const PixelFrame frame{0, 0, kMillimetresPerInch / layout.dpiX, kMillimetresPerInch / layout.dpiY};
      const std::int32_t thickness =
          StrokePixels(options.number.strokeMm, std::max(frame.pitchXmm, frame.pitchYmm));
      for (const CutCircle& hole : aids[s].holes)
        PaintCircleLine(*page, frame, hole.cx, hole.cy, hole.r, kHoleRingMm, false);
      PaintLines(*page, frame, onPiece[s], thickness, false);
      PaintLines(*page, frame, beside[s], thickness, true);
      // The placed bitmap only points at the page; `composed` holds the page itself so that
      // pointer stays valid.
      sheet.bitmaps.push_back({page.get(), 0, 0, false});
      sheet.composed.push_back(page);
    } else {
      // keptSegments owns the list that the outline points into, and the default placement keeps
      // the sheet's own millimetres.
      sheet.keptSegments.push_back(segments[s]);
      sheet.outlines.push_back({segments[s].get(), OutlinePlacement{}, nullptr});
      sheet.aids = std::move(aids[s]);
    }
    packed.sheets.push_back(std::move(sheet));
  }
  return packed;
}

// Uses "sheet" only for a count of exactly one.
std::string PackReport(const PackedSheets& packed) {
  return std::to_string(packed.sheetCount) + (packed.sheetCount == 1 ? " sheet" : " sheets") +
         " used (area bound " + std::to_string(packed.areaBound) + ")";
}
