/*
 * Runs the slicer over the model once, with bitmaps off and segments kept, and chains each
 * non-empty slice's outline into pieces. Empty slices still get an entry with no pieces, so the
 * result has one entry per slice in run order.
 */
#include "export/run/piece_pass.h"

#include "export/sheets/section_pieces.h"
#include "slicer/outline_chains.h"

std::vector<SlicePieces> CollectSlicePieces(const LoadedModel& model, RunSettings settings,
                                            MessageSink& sink) {
  // settings is a copy, so these changes stay inside this pass.
  settings.makeBitmaps = false;
  settings.keepSegments = true;
  SliceRun run(model, settings, sink);
  std::vector<SlicePieces> slices;
  // A run that fails to start yields an empty list.
  if (!run.Start()) return slices;
  SliceResult slice;
  OutlineChains chains;
  while (run.Next(slice)) {
    SlicePieces pieces;
    pieces.slice = slice.sliceNumber;
    if (!slice.empty) {
      // A repaired outline is chained along its direction and filled nonzero, as its page is.
      ChainOutline(slice.segments, chains, kOutlineGapTolerance, settings.repair);
      pieces.pieces = SectionPieces(chains, slice.sliceNumber);
    }
    slices.push_back(std::move(pieces));
  }
  return slices;
}
