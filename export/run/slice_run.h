// The window's print run without the window: the same slice numbers,
// heights, cuts, fills, warnings, titles and page offsets, one slice per call.
//
// What the window reads from its fields comes in as the same texts (first,
// last, increment) and is read with the same rules; the printable area is
// the sheet. The page-fit message goes to the sink as the window shows it;
// the warnings of a slice name their slice (export/run/slice_messages.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/run/slice_messages.h"
#include "export/sheets/slice_result.h"
#include "model/message_sink.h"
#include "model/stl_image.h"
#include "print/page_metrics.h"
#include "print/slice_sequence.h"
#include "slicer/facet_height_index.h"
#include "slicer/page_bitmap.h"
#include "slicer/segment.h"
#include "slicer/shell_orientation.h"
#include "slicer/slice_repair.h"

// The model as the run uses it: the image after every transform, its bounds
// and the height index built over it.
struct LoadedModel {
  StlImage image;
  Float3 ModelMin, ModelMax;
  FacetHeightIndex index;
  ShellOrientation shells;  // built for the repair only
};

struct RunSettings {
  SliceDirection direction = SliceDirection::FromTop;
  float SliceIncrement = 1.0f;
  std::string firstSliceText = "1";
  std::string lastSliceText;
  PrinterMetrics metrics;  // resolution and the sheet as printable area
  std::int32_t offsetX = 0, offsetY = 0;
  bool OffsetUnitMillimetres = true;
  std::uint32_t printColor = 0;  // red in the lowest byte
  bool makeBitmaps = true;       // the fill (PDF, PNG)
  bool keepSegments = false;     // the cut's segments (SVG)
  bool repair = false;           // oriented cut, closed outline, nonzero fill (model.shells built)
  double gapToleranceMm = 0.01;
};

// What the repair did over a run, for its one summary line.
struct RepairTally {
  std::uint32_t slices = 0, repairedSlices = 0;
  std::uint32_t gapsClosed = 0, farJoins = 0;
  double widestGap = 0, widestFarJoin = 0;
  std::vector<std::uint8_t> shellMerged;  // per shell: overlapped another in some slice
  std::uint32_t ShellsMerged() const;
};

class SliceRun {
 public:
  SliceRun(const LoadedModel& model, const RunSettings& settings, MessageSink& sink);

  // The run's first call: the page-fit test (its message shown on failure)
  // and the start-of-run numbering.
  bool Start();

  std::uint32_t SliceCount() const { return numbers_.SliceCount; }
  // Pages the run will make if nothing ends it early; for the progress bar
  // and for the width of numbered file names.
  std::uint32_t ExpectedPages() const;
  std::uint32_t LastExpectedSlice() const;

  // The next slice of the run; false once the run has ended.
  bool Next(SliceResult& slice);

  // With the repair: the run so far, and what the last slice's repair did.
  const RepairTally& Repairs() const { return tally_; }
  const SliceRepairNotes& LastRepair() const { return notes_; }
  // Slices so far whose outline was not closed (odd rows, a single segment).
  std::uint32_t SlicesWithOpenOutlines() const { return messages_.SlicesWithOpenOutlines(); }

 private:
  const LoadedModel& model_;
  RunSettings settings_;
  MessageSink& sink_;
  SliceMessages messages_;
  SliceNumbers numbers_;
  bool finished_ = false;
  void Tally();
  RepairTally tally_;
  SliceRepairNotes notes_;
  std::vector<std::uint32_t> facets_;  // per repaired segment, its facet
  std::vector<Segment> level_;
};
