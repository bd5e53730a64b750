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
  const std::uint32_t last = static_cast<std::uint32_t>(TextToInt(settings_.lastSliceText));
  const std::uint32_t end = last != 0 ? std::min(last, numbers_.SliceCount) : numbers_.SliceCount;
  // A last slice below the first still gives the first one page.
  return std::max(end, numbers_.FirstSlice);
}

std::uint32_t SliceRun::ExpectedPages() const {
  if (numbers_.FirstSlice > numbers_.SliceCount) return 0;
  return LastExpectedSlice() - numbers_.FirstSlice + 1;
}

bool SliceRun::Next(SliceResult& slice) {
  if (finished_) return false;
  const float minZ = model_.ModelMin.z, maxZ = model_.ModelMax.z;
  const SliceDirection direction = settings_.direction;
  // The next-slice field is empty in a run nobody steers: NextSlice stands.
  numbers_.SliceZ = SliceHeight(numbers_.NextSlice, direction, minZ, maxZ, settings_.SliceIncrement);
  if (!IsSliceValid(numbers_.SliceZ, direction, minZ, maxZ)) {
    finished_ = true;
    return false;
  }

  slice = SliceResult{};
  slice.sliceNumber = numbers_.NextSlice;
  slice.sliceZ = numbers_.SliceZ;
  const PrinterMetrics& m = settings_.metrics;
  messages_.BeginSlice(numbers_.NextSlice, slice.segments,
                       m.PrinterDpiY >= 1 ? 25.4 / m.PrinterDpiY : 0.0);
  IntersectSlicePlane(model_.image, model_.index, numbers_.SliceZ, direction, slice.segments, messages_);

  if (slice.segments.size() < 2) {
    if (slice.segments.size() == 1) messages_.ShowOneSegment(numbers_.SliceZ);
    std::vector<Segment>().swap(slice.segments);
    slice.title = PageTitle(Texts().pageTitleEmpty, numbers_.NextSlice);
  } else {
    slice.empty = false;
    if (settings_.makeBitmaps) {
      const FillFrame frame{m.PrinterDpiX, m.PrinterDpiY, model_.ModelMin.x, model_.ModelMin.y};
      FillState state;
      slice.bitmap = FillSliceBitmap(m.PageWidthPx, m.PageHeightPx, settings_.printColor, slice.segments,
                                     frame, state, messages_);
    }
    // The zoom only moves the preview; the page offset does not depend on it.
    const SliceOffsets offsets =
        ComputeSliceOffsets(settings_.offsetX, settings_.offsetY, 1.0f, settings_.OffsetUnitMillimetres,
                            m.PrinterDpiX, m.PrinterDpiY);
    slice.x = offsets.PageOffsetX;
    slice.y = offsets.PageOffsetY;
    slice.title = PageTitle(Texts().pageTitle, numbers_.NextSlice);
    if (!settings_.keepSegments) std::vector<Segment>().swap(slice.segments);
  }

  if (!AdvanceSlice(numbers_, direction, minZ, maxZ, settings_.SliceIncrement, settings_.lastSliceText))
    finished_ = true;
  return true;
}
