// The outlines of a sheet made ready for an outline writer on the run's
// thread: chained, and with a kerf offset so that the piece that falls out
// of the cut has the model's size.
#pragma once

#include <cstdint>
#include <string>

#include "export/polygons/polygons.h"
#include "export/sheets/sheet.h"
#include "model/message_sink.h"
#include "slicer/outline_chains.h"

// What an offset took away: holes narrower than the kerf that close, and
// pieces closer than the kerf that merge.
struct KerfChanges {
  std::uint32_t closedHoles = 0;
  std::uint32_t piecesBefore = 0, piecesAfter = 0;
};

// The pieces of the closed loops (even-odd, as the page fills them) with
// every boundary moved half the kerf away from the material: outer rings
// out, holes in. Corners stay sharp (miter joins): the beam is round, so
// its edge still just touches the piece's corner, and the offset keeps as
// few points as the outline. Open chains enclose nothing and are not moved.
Pieces KerfPieces(const OutlineChains& chains, double kerfMm, KerfChanges& changes);

// "Warning - Slice 12: the 0.2 mm kerf closes 2 holes and merges 3 pieces into 2"
// when the offset took something away; empty otherwise.
std::string KerfWarning(std::uint32_t sliceNumber, double kerfMm, const KerfChanges& changes);

// Chains every outline of the sheet that is not chained yet; with a kerf
// above 0, offsets the closed loops of every outline drawn at true size
// (contact sheet thumbnails keep the outline as cut) and reports through
// `sink` what the offset took away, once per slice: `lastReported` holds
// the last slice reported (tiles of one slice come in a row).
void PrepareOutlines(Sheet& sheet, double kerfMm, MessageSink& sink, std::uint32_t& lastReported);
