// Writes one slice as an SVG document at true scale, in millimetres.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "export/polygons/polygons.h"
#include "export/sheets/vector_sheet.h"
#include "export/vector/cutter_options.h"
#include "slicer/segment.h"

struct SvgSliceInfo {
  std::string title;  // "Slice 12" or "Slice 13 (empty)"
  std::uint32_t sliceNumber = 0, sliceCount = 0;
  double sliceZ = 0;  // height of the plane, mm
  double sheetWidthMm = 0, sheetHeightMm = 0;
  double originXmm = 0, originYmm = 0;  // where the model point (ModelMinX, ModelMinY) lies, from the
                                        // sheet's top-left corner; model y grows down the sheet
  float ModelMinX = 0, ModelMinY = 0;
  std::uint32_t colour = 0;  // fill colour, red in the lowest byte
  CutterOptions cutter;      // the cut style and its colours (the kerf is already in the outlines)
};

struct SvgSliceStats {
  std::uint32_t closedLoops = 0, openChains = 0, droppedSegments = 0;
};

// Writes one whole SVG document: the sheet as width and height in mm with a
// viewBox in mm (one user unit is one millimetre, so a cutter program
// imports it at real size); the slice's title and height in <title>, <desc>
// and <metadata>; the closed loops of the outline as one path filled in the
// colour with the even-odd rule; each open chain as a polyline stroked in
// the colour, unfilled. Segments are chained by ChainOutline
// (slicer/outline_chains.h); non-finite ones are dropped and counted, so
// the text never holds "nan" or "inf". Numbers are the shortest decimal
// that reads back as the same double. False when writing failed.
bool WriteSliceSvg(std::FILE* out, const std::vector<Segment>& Segments, const SvgSliceInfo& info,
                   SvgSliceStats& stats);

struct OutlineChains;

struct SvgOutline {
  const std::vector<Segment>* segments = nullptr;
  OutlinePlacement placement;
  const OutlineChains* chains = nullptr;  // `segments` already chained (ChainOutline); none: chained here
  const Pieces* kerfPieces = nullptr;     // offset for kerf: drawn instead of the closed loops
};

// The same document for a sheet of the stack-building options: each
// outline placed (and mirrored, shrunk or clipped) as it says, its loops one
// path and its open chains polylines; then the aids, each kind a group of
// its own that a cutter can engrave or ignore: <g id="labels"> (text),
// <g id="registration-marks"> (crosses and dowel circles as strokes) and
// <g id="crop-marks">. `info`'s origin and minimum are not used. With one
// unmirrored, unshrunk, unclipped outline and no aids the bytes are
// WriteSliceSvg's. `stats` sums the outlines.
//
// In the hairline cut style (info.cutter) every outline is an unfilled
// stroke kHairlineMm wide in the cut colour, all in <g id="cut">; labels
// are text in the engrave colour in <g id="engrave">; registration and crop
// marks hairlines in the engrave colour, dowel holes in the cut colour.
bool WriteSheetSvg(std::FILE* out, const SvgSliceInfo& info, const std::vector<SvgOutline>& outlines,
                   const VectorAids& aids, SvgSliceStats& stats);

// The document as text, as WriteSheetSvg writes it.
void FormatSheetSvg(std::string& text, const SvgSliceInfo& info, const std::vector<SvgOutline>& outlines,
                    const VectorAids& aids, SvgSliceStats& stats);
