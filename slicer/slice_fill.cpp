#include "slicer/slice_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "model/text_numbers.h"
#include "model/texts.h"
#include "slicer/fill_work_array.h"
#include "slicer/scan_row_arithmetic.h"
#include "slicer/scan_row_steps.h"

void ComputeSegmentBounds(const std::vector<Segment>& Segments, Float2& SegMin, Float2& SegMax) {
  if (Segments.empty()) return;
  SegMin = SegMax = Float2{Segments[0].x1, Segments[0].y1};
  // Each coordinate on its own, strict comparisons, endpoints in array order:
  // with a NaN among them the result depends on exactly this order.
  const auto visit = [&](float x, float y) {
    if (x < SegMin.x) SegMin.x = x;
    if (y < SegMin.y) SegMin.y = y;
    if (x > SegMax.x) SegMax.x = x;
    if (y > SegMax.y) SegMax.y = y;
  };
  for (std::size_t i = 0; i < Segments.size(); ++i) {
    if (i > 0) visit(Segments[i].x1, Segments[i].y1);
    visit(Segments[i].x2, Segments[i].y2);
  }
}

void SortCrossings(float* Crossings, std::uint32_t CrossingCount) {
  if (CrossingCount < 2) return;
  for (std::uint32_t i = 0; i + 1 < CrossingCount; ++i) {
    std::uint32_t smallest = i;
    for (std::uint32_t j = i + 1; j < CrossingCount; ++j)
      if (Crossings[j] < Crossings[smallest]) smallest = j;
    if (smallest != i) std::swap(Crossings[i], Crossings[smallest]);
  }
}

std::unique_ptr<PageBitmap> CreateSliceBitmap(std::int32_t PageWidthPx, std::int32_t PageHeightPx,
                                              std::uint32_t printColor) {
  std::unique_ptr<PageBitmap> bitmap = CreatePageBitmap(PageWidthPx, PageHeightPx);
  SetPrintColor(*bitmap, printColor);
  return bitmap;
}

namespace {

// Order key of a segment by its lower y: float bits mapped so that unsigned
// order is numeric order (the sign of a zero only breaks a tie), index below.
std::uint64_t LowYKey(float lowY, std::uint32_t index) {
  std::uint32_t bits;
  std::memcpy(&bits, &lowY, sizeof bits);
  bits = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
  return (static_cast<std::uint64_t>(bits) << 32) | index;
}

float LowYOfKey(std::uint64_t key) {
  std::uint32_t bits = static_cast<std::uint32_t>(key >> 32);
  bits = (bits & 0x80000000u) ? (bits & 0x7FFFFFFFu) : ~bits;
  float lowY;
  std::memcpy(&lowY, &bits, sizeof lowY);
  return lowY;
}

// Stable LSD radix sort on the upper 32 bits (the lower-end key); the index
// below keeps equal keys in array order. Linear in the segment count, where
// a comparison sort of a million keys would dominate the whole fill.
void SortByLowerEnd(FillWorkArray<std::uint64_t>& keys, FillWorkArray<std::uint64_t>& scratch) {
  const std::size_t n = keys.Size();
  if (n < 2) return;
  scratch.Resize(n);
  for (int shift = 32; shift < 64; shift += 8) {
    std::size_t start[256] = {};
    for (std::size_t i = 0; i < n; ++i) ++start[(keys[i] >> shift) & 0xFF];
    if (start[(keys[0] >> shift) & 0xFF] == n) continue;  // one digit for all: nothing moves
    std::size_t sum = 0;
    for (std::size_t& s : start) {
      const std::size_t c = s;
      s = sum;
      sum += c;
    }
    for (std::size_t i = 0; i < n; ++i) scratch[start[(keys[i] >> shift) & 0xFF]++] = keys[i];
    keys.Swap(scratch);
  }
}

// Paints the sorted pairs of one row. A span whose ends cannot be placed (a
// NaN column) paints nothing; columns beyond the 32-bit range clip to it,
// which is outside every page.
void PaintPairs(PageBitmap& bitmap, std::int32_t r, const float* crossings, std::uint32_t count,
                double pitchX, float modelMinX) {
  for (std::uint32_t k = 0; k + 1 < count; k += 2) {
    const double a = crossings[k], b = crossings[k + 1];
    if (!((b - a) / pitchX > 0.5)) continue;  // half a column or less: nothing
    const double q1 = (a - modelMinX) / pitchX;
    const double q2 = (b - modelMinX) / pitchX;
    if (std::isnan(q1) || std::isnan(q2)) continue;
    PaintSpan(bitmap, r, TruncateToInt32Clipped(q1), TruncateToInt32Clipped(q2));
  }
}

// Puts a row's crossings back into segment order; crossing k belongs to
// active segment k.
void RestoreSegmentOrder(FillWorkArray<std::uint32_t>& active, FillWorkArray<float>& crossings,
                         FillWorkArray<std::uint64_t>& byIndex) {
  byIndex.Clear();
  for (std::size_t k = 0; k < crossings.Size(); ++k) {
    std::uint32_t bits;
    std::memcpy(&bits, &crossings[k], sizeof bits);
    byIndex.Append((static_cast<std::uint64_t>(active[k]) << 32) | bits);
  }
  std::sort(byIndex.begin(), byIndex.end());
  for (std::size_t k = 0; k < byIndex.Size(); ++k) {
    const std::uint32_t bits = static_cast<std::uint32_t>(byIndex[k]);
    std::memcpy(&crossings[k], &bits, sizeof bits);
  }
}

}  // namespace

void FillSliceRows(PageBitmap& SliceBitmap, const std::vector<Segment>& Segments, const FillFrame& frame,
                   FillState& state, MessageSink& sink) {
  ComputeSegmentBounds(Segments, state.SegMin, state.SegMax);
  state.ScanY = state.SegMin.y;
  state.rowWork = 0;
  if (frame.PrinterDpiX < 1 || frame.PrinterDpiY < 1) return;  // no pitch to step by

  const double pitchX = kMillimetresPerInch / frame.PrinterDpiX;
  const double pitchY = kMillimetresPerInch / frame.PrinterDpiY;

  // The row index is placed once and then counted; 64 bits so that counting
  // can never wrap back into the page. A NaN start places no row at all.
  const double firstRow = (static_cast<double>(state.SegMin.y) - frame.ModelMinY) / pitchY;
  const bool rowsPlaced = !std::isnan(firstRow);
  std::int64_t row = rowsPlaced ? TruncateToInt64Clipped(firstRow) : 0;

  // Rather than asking every segment on every row, segments enter an active
  // list when the rising scan row reaches their lower end and leave it at
  // their upper end. Segments with y1 == y2 or a NaN y never meet a row.
  const std::uint32_t segmentCount = static_cast<std::uint32_t>(Segments.size());
  FillWorkArray<std::uint64_t> pending(sink);
  pending.Reserve(segmentCount);
  for (std::uint32_t i = 0; i < segmentCount; ++i) {
    const Segment& s = Segments[i];
    if (!(s.y1 < s.y2) && !(s.y2 < s.y1)) continue;
    pending.Append(LowYKey(std::min(s.y1, s.y2), i));
  }
  FillWorkArray<std::uint64_t> scratch(sink);
  SortByLowerEnd(pending, scratch);

  FillWorkArray<std::uint32_t> active(sink);
  FillWorkArray<float> crossings(sink);
  FillWorkArray<std::uint64_t> crossingOrder(sink);  // (segment index, value) for rows with a NaN
  active.Reserve(pending.Size());
  crossings.Reserve(pending.Size());

  std::size_t nextPending = 0;
  double ScanY = state.ScanY;
  while (ScanY < state.SegMax.y) {
    const std::int64_t r = row++;
    ++state.rowWork;
    while (nextPending < pending.Size()) {
      if (!(LowYOfKey(pending[nextPending]) <= ScanY)) break;
      active.Append(static_cast<std::uint32_t>(pending[nextPending]));
      ++nextPending;
    }

    // On the page the crossings are taken as segments are asked; off it only
    // the count matters, and where the next active segment leaves.
    const bool onPage = rowsPlaced && r >= 0 && r < SliceBitmap.height;
    float lowestHigh = INFINITY;
    crossings.Clear();
    bool sawNaN = false;
    for (std::size_t k = 0; k < active.Size();) {
      const Segment& s = Segments[active[k]];
      const float high = std::max(s.y1, s.y2);
      if (!(ScanY < high)) {  // past its upper end: gone for good
        active[k] = active.Back();
        active.PopBack();
        continue;
      }
      if (onPage) {
        const float x = CrossingX(s, ScanY);
        sawNaN |= std::isnan(x);
        crossings.Append(x);
      } else {
        lowestHigh = std::min(lowestHigh, high);
      }
      ++k;
    }
    const std::uint32_t count = static_cast<std::uint32_t>(active.Size());

    if (count % 2 != 0) {
      sink.ShowError(Texts().scanlineOdd + std::to_string(count) +
                     RealToText(ScanY, sink.DecimalSeparator()));
    } else if (onPage && count > 0) {
      if (sawNaN) {
        // The selection sort's result with a NaN depends on the input order,
        // which must be the segments' array order, as a plain scan gives.
        RestoreSegmentOrder(active, crossings, crossingOrder);
        SortCrossings(crossings.begin(), count);
      } else {
        // Without NaN any ascending sort gives the same values; equal values
        // (+0 and -0 included) paint the same columns in either order.
        std::sort(crossings.begin(), crossings.end());
      }
      PaintPairs(SliceBitmap, static_cast<std::int32_t>(r), crossings.begin(), count, pitchX,
                 frame.ModelMinX);
    } else {
      // A quiet row: an even count and nothing painted (off the page, or no
      // segment active). The rows above it stay quiet, with the same count,
      // until a segment joins or leaves, the outline ends or, with
      // crossings, the rows reach the page: they are passed in one run
      // instead of one by one. A NaN can hide an outline's extent from the
      // page-fit test, and that extent may be some 10^16 rows. Rows of an
      // odd count are never passed: each shows its warning.
      double limit = std::min(static_cast<double>(lowestHigh), static_cast<double>(state.SegMax.y));
      if (nextPending < pending.Size())
        limit = std::min(limit, static_cast<double>(LowYOfKey(pending[nextPending])));
      const std::int64_t maxRows =
          count > 0 && rowsPlaced && r < 0 ? -r : std::numeric_limits<std::int64_t>::max();
      const ScanRowRun run = StepScanRows(ScanY, pitchY, limit, maxRows);
      state.rowWork += static_cast<std::uint64_t>(run.work);
      row += run.rows - 1;  // the row landed on comes next
      if (run.stalled) break;
      continue;
    }

    const double nextY = ScanY + pitchY;
    // A height so large that one row pitch no longer moves it (or an
    // infinite one) would repeat the same row for ever: stop after it once.
    if (nextY == ScanY) break;
    ScanY = nextY;
  }
  state.ScanY = ScanY;
}

std::unique_ptr<PageBitmap> FillSliceBitmap(std::int32_t PageWidthPx, std::int32_t PageHeightPx,
                                            std::uint32_t printColor, const std::vector<Segment>& Segments,
                                            const FillFrame& frame, FillState& state, MessageSink& sink) {
  std::unique_ptr<PageBitmap> bitmap = CreateSliceBitmap(PageWidthPx, PageHeightPx, printColor);
  FillSliceRows(*bitmap, Segments, frame, state, sink);
  return bitmap;
}
