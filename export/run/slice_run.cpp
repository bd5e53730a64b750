/*
 * Drives the export's slice loop on the window's numbering. Start runs the page-fit test and sets
 * up numbers_, then each Next computes the slice height, cuts the model (plain or repaired), fills
 * a bitmap if asked, sets the title and page offset, and advances. Next relies on a successful
 * Start; numbers_ carries the position between calls and finished_ latches the end. With the
 * repair, Tally folds each slice's notes into tally_.
 */
#include "export/run/slice_run.h"

#include <algorithm>

#include "model/text_numbers.h"
#include "model/texts.h"
#include "print/page_title.h"
#include "print/preview_geometry.h"
#include "slicer/plane_intersection.h"
#include "slicer/slice_fill.h"

SliceRun::SliceRun(const LoadedModel& model, const RunSettings& settings, MessageSink& sink)
    : model_(model), settings_(settings), sink_(sink), messages_(sink) {}

bool SliceRun::Start() {
  if (!CheckPageFit(settings_.metrics, model_.ModelMin, model_.ModelMax, sink_)) return false;
  StartRunNumbering(numbers_, settings_.firstSliceText, model_.ModelMin.z, model_.ModelMax.z,
                    settings_.SliceIncrement);
  return true;
}

std::uint32_t SliceRun::LastExpectedSlice() const {
  // A last-slice text of 0 means to the end, and a larger value is clipped to SliceCount. With
  // SliceCount 40 and first 5: last "100" gives 40, last "3" gives 5.
  const std::uint32_t last = static_cast<std::uint32_t>(TextToInt(settings_.lastSliceText));
  const std::uint32_t end = last != 0 ? std::min(last, numbers_.SliceCount) : numbers_.SliceCount;
  // A last slice below the first still gives the first one page.
  return std::max(end, numbers_.FirstSlice);
}

std::uint32_t SliceRun::ExpectedPages() const {
  // A first slice past the count would wrap the unsigned subtraction, so it yields no pages: count
  // 10, first 12 gives 0.
  if (numbers_.FirstSlice > numbers_.SliceCount) return 0;
  return LastExpectedSlice() - numbers_.FirstSlice + 1;
}

std::uint32_t RepairTally::ShellsMerged() const {
  std::uint32_t merged = 0;
  // Each flag is 0 or 1, so the sum is the number of shells that overlapped another.
  for (std::uint8_t m : shellMerged) merged += m;
  return merged;
}

void SliceRun::Tally() {
  RepairTally& t = tally_;
  ++t.slices;
  t.repairedSlices += notes_.Changed();
  t.gapsClosed += notes_.closing.gapsClosed;
  t.farJoins += notes_.closing.farJoins;
  t.widestGap = std::max(t.widestGap, notes_.closing.widestGap);
  t.widestFarJoin = std::max(t.widestFarJoin, notes_.closing.widestFarJoin);
  // Only two or more overlapping shells in one slice mark a merge; the vector is grown to the
  // shell count on first need.
  if (notes_.overlappingShells.size() >= 2) {
    if (t.shellMerged.size() < model_.shells.shellCount) t.shellMerged.resize(model_.shells.shellCount, 0);
    for (std::uint32_t shell : notes_.overlappingShells) t.shellMerged[shell] = 1;
  }
}

bool SliceRun::Next(SliceResult& slice) {
  if (finished_) return false;
  const float minZ = model_.ModelMin.z, maxZ = model_.ModelMax.z;
  const SliceDirection direction = settings_.direction;
  // The next-slice field is empty in a run nobody steers: NextSlice stands.
  numbers_.SliceZ = SliceHeight(numbers_.NextSlice, direction, minZ, maxZ, settings_.SliceIncrement);
  // A height outside the model's range ends the run, and finished_ keeps later calls from
  // recomputing it.
  if (!IsSliceValid(numbers_.SliceZ, direction, minZ, maxZ)) {
    finished_ = true;
    return false;
  }

  slice = SliceResult{};
  slice.sliceNumber = numbers_.NextSlice;
  slice.sliceZ = numbers_.SliceZ;
  const PrinterMetrics& m = settings_.metrics;
  // The row pitch is 25.4 / dpi mm, e.g. about 0.0423 mm at 600 dpi; a resolution below 1 gives 0,
  // which makes SplitOddRow refuse, so odd-row warnings are shown unsplit.
  messages_.BeginSlice(numbers_.NextSlice, slice.segments,
                       m.PrinterDpiY >= 1 ? 25.4 / m.PrinterDpiY : 0.0);
  // The slice is empty exactly when the plain cut gives fewer than two
  // segments: the repair's bridges do not count.
  std::size_t cutSegments = 0;
  if (settings_.repair) {
    CutRepairedSlice(model_.image, model_.index, model_.shells, numbers_.SliceZ, direction,
                     settings_.gapToleranceMm, slice.segments, facets_, level_, notes_, messages_);
    // Bridges the repair adds are marked kBridgeFacet in facets_, so only real cut segments count
    // here.
    for (std::uint32_t f : facets_) cutSegments += f != kBridgeFacet;
  } else {
    IntersectSlicePlane(model_.image, model_.index, numbers_.SliceZ, direction, slice.segments, messages_);
    cutSegments = slice.segments.size();
  }

  if (cutSegments < 2) {
    if (cutSegments == 1) messages_.ShowOneSegment(numbers_.SliceZ);
    std::vector<Segment>().swap(slice.segments);
    slice.title = PageTitle(Texts().pageTitleEmpty, numbers_.NextSlice);
    if (settings_.repair) notes_ = SliceRepairNotes{};
  } else {
    slice.empty = false;
    if (settings_.makeBitmaps) {
      const FillFrame frame{m.PrinterDpiX, m.PrinterDpiY, model_.ModelMin.x, model_.ModelMin.y};
      FillState state;
      if (settings_.repair) {
        slice.bitmap = CreateSliceBitmap(m.PageWidthPx, m.PageHeightPx, settings_.printColor);
        FillRepairedSlice(*slice.bitmap, slice.segments, facets_, model_.shells, frame, state, notes_,
                          messages_);
      } else {
        slice.bitmap = FillSliceBitmap(m.PageWidthPx, m.PageHeightPx, settings_.printColor, slice.segments,
                                       frame, state, messages_);
      }
    }
    // The repaired outline drawn as lines needs the level segments too, or
    // it would look open where the fill needs none.
    if (settings_.repair && settings_.keepSegments)
      slice.segments.insert(slice.segments.end(), level_.begin(), level_.end());
    // The zoom only moves the preview; the page offset does not depend on it.
    const SliceOffsets offsets =
        ComputeSliceOffsets(settings_.offsetX, settings_.offsetY, 1.0f, settings_.OffsetUnitMillimetres,
                            m.PrinterDpiX, m.PrinterDpiY);
    slice.x = offsets.PageOffsetX;
    slice.y = offsets.PageOffsetY;
    slice.title = PageTitle(Texts().pageTitle, numbers_.NextSlice);
    // Without a writer that draws lines, the segments are dropped once the fill has used them.
    if (!settings_.keepSegments) std::vector<Segment>().swap(slice.segments);
  }
  // Tally also runs for empty slices, so tally_.slices counts every slice returned.
  if (settings_.repair) Tally();

  // Advancing after building this slice means the last slice is still returned; finished_ then
  // makes the next call return false.
  if (!AdvanceSlice(numbers_, direction, minZ, maxZ, settings_.SliceIncrement, settings_.lastSliceText))
    finished_ = true;
  return true;
}
