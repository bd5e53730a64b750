/*
 * Runs one slice of the repair in two calls that share the facets and notes. The cut first orients
 * each segment by its facet's shell. Its turned segments are then counted, and the outline is
 * closed. The fill then tags each segment with its facet's shell and runs the nonzero fill,
 * copying the overlap report into the notes.
 */
#include "slicer/slice_repair.h"

#include "slicer/plane_intersection.h"
#include "slicer/slice_fill_nonzero.h"

void CutRepairedSlice(const StlImage& image, const FacetHeightIndex& index, const ShellOrientation& shells,
                      double SliceZ, SliceDirection direction, double gapTolerance,
                      std::vector<Segment>& segments, std::vector<std::uint32_t>& facets,
                      std::vector<Segment>& level, SliceRepairNotes& notes, MessageSink& sink) {
  // Clears everything from the previous slice before any step adds to it.
  notes = SliceRepairNotes{};
  IntersectSlicePlaneOriented(image, index, SliceZ, direction, shells.reversed, segments, facets, level,
                              sink);
  // Counted before the outline is closed, so only the cut's own facets index shells.reversed.
  for (std::uint32_t f : facets) notes.turnedSegments += shells.reversed[f];
  notes.closing = CloseSectionOutline(segments, facets, level, gapTolerance);
}

void FillRepairedSlice(PageBitmap& bitmap, const std::vector<Segment>& segments,
                       const std::vector<std::uint32_t>& facets, const ShellOrientation& shells,
                       const FillFrame& frame, FillState& state, SliceRepairNotes& notes, MessageSink& sink) {
  // A bridge belongs to no shell; it never raises the winding on its own.
  thread_local std::vector<std::uint32_t> shellOfSegment;
  // Reused across calls on the same thread and resized to one tag per segment, matching facets.
  shellOfSegment.resize(facets.size());
  for (std::size_t i = 0; i < facets.size(); ++i)
    shellOfSegment[i] = facets[i] == kBridgeFacet ? kBridgeFacet : shells.shellOfFacet[facets[i]];
  NonzeroFillReport report;
  FillSliceRowsNonzero(bitmap, segments, frame, state, sink, &shellOfSegment, &report);
  // The report is moved out, since it is local to this call.
  notes.overlapRows = report.overlapRows;
  notes.overlappingShells = std::move(report.overlappingTags);
  // A bridge that took part in an overlap names no shell.
  if (!notes.overlappingShells.empty() && notes.overlappingShells.back() == kBridgeFacet)
    notes.overlappingShells.pop_back();
}
