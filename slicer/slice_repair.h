// One slice through the repair: the oriented cut, its outline closed, and
// the nonzero fill, with what each step changed for the run's report.
#pragma once

#include <cstdint>
#include <vector>

#include "model/message_sink.h"
#include "model/stl_image.h"
#include "slicer/facet_height_index.h"
#include "slicer/page_bitmap.h"
#include "slicer/section_repair.h"
#include "slicer/segment.h"
#include "slicer/shell_orientation.h"
#include "slicer/slice_fill.h"

struct SliceRepairNotes {
  SectionClosing closing;
  std::uint32_t turnedSegments = 0;              // from facets the repair reads reversed
  std::uint32_t overlapRows = 0;                 // rows where shells overlap (with the fill)
  std::vector<std::uint32_t> overlappingShells;  // sorted, each once

  // Whether the repair may have changed anything in this slice. Rows where
  // one shell meets itself (a slight self-intersection, or two crossings a
  // rounding apart) are not counted: two shells must overlap.
  bool Changed() const {
    return closing.gapsClosed + closing.farJoins + turnedSegments > 0 || overlappingShells.size() >= 2;
  }
};

// The oriented cut at SliceZ (warnings as the plain cut's), its outline
// closed with gaps below `gapTolerance` mm joined first. `facets` receives
// the facet of each segment (kBridgeFacet for a bridge), `level` the level
// segments the fill needs none of (for a closed outline drawn as lines).
void CutRepairedSlice(const StlImage& image, const FacetHeightIndex& index, const ShellOrientation& shells,
                      double SliceZ, SliceDirection direction, double gapTolerance,
                      std::vector<Segment>& segments, std::vector<std::uint32_t>& facets,
                      std::vector<Segment>& level, SliceRepairNotes& notes, MessageSink& sink);

// The nonzero fill of a repaired slice into a bitmap (FillSliceRows' frame
// and state), noting the shells that overlap.
void FillRepairedSlice(PageBitmap& bitmap, const std::vector<Segment>& segments,
                       const std::vector<std::uint32_t>& facets, const ShellOrientation& shells,
                       const FillFrame& frame, FillState& state, SliceRepairNotes& notes, MessageSink& sink);
