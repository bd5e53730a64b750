/*
 * Fills rows by the nonzero winding rule with a sweep over scan rows. Non-level segments are keyed
 * by their lower y and sorted once. As ScanY rises, a segment joins the active list when the row
 * reaches its lower end, and leaves once the row reaches its upper end. On each row the active
 * segments' crossings are keyed by column, sorted, and walked with a winding counter, and each
 * stretch of nonzero winding is painted with the even-odd pixel rule. Where a report is given, it
 * gathers the rows on which two outlines overlap.
 */
#include "slicer/slice_fill_nonzero.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "slicer/fill_work_array.h"
#include "slicer/scan_row_arithmetic.h"

namespace {

// Unsigned order of these bits is the numeric order of the float (the sign of
// a zero only breaks a tie).
std::uint32_t OrderedBits(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  // Negative values have all bits inverted so that larger magnitudes sort lower; non-negative
  // values get the sign bit set so they sort above every negative. For example, 1.0f (0x3F800000)
  // becomes 0xBF800000, and -0.0f becomes 0x7FFFFFFF, just below +0.0f at 0x80000000.
  return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

float FloatOfOrderedBits(std::uint32_t bits) {
  // Inverts OrderedBits: a set top bit marks a non-negative value, so only that bit is cleared;
  // anything else is inverted back.
  bits = (bits & 0x80000000u) ? (bits & 0x7FFFFFFFu) : ~bits;
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Segments by lower y, stable (the index below the key), as the even-odd fill
// orders them for its active list.
void SortByLowerEnd(FillWorkArray<std::uint64_t>& keys) { std::sort(keys.begin(), keys.end()); }

// Paints one span with the even-odd fill's pixel rule for a pair.
void PaintPair(PageBitmap& bitmap, std::int32_t r, double a, double b, double pitchX, float modelMinX) {
  // The negated test also skips a NaN width.
  if (!((b - a) / pitchX > 0.5)) return;  // half a column or less: nothing
  const double q1 = (a - modelMinX) / pitchX;
  const double q2 = (b - modelMinX) / pitchX;
  if (std::isnan(q1) || std::isnan(q2)) return;
  PaintSpan(bitmap, r, TruncateToInt32Clipped(q1), TruncateToInt32Clipped(q2));
}

void NoteTag(NonzeroFillReport& report, std::uint32_t tag) {
  // Inserts at the lower bound only when the tag is absent, which keeps overlappingTags sorted and
  // free of duplicates.
  const auto at = std::lower_bound(report.overlappingTags.begin(), report.overlappingTags.end(), tag);
  if (at == report.overlappingTags.end() || *at != tag) report.overlappingTags.insert(at, tag);
}

}  // namespace

void FillSliceRowsNonzero(PageBitmap& SliceBitmap, const std::vector<Segment>& Segments,
                          const FillFrame& frame, FillState& state, MessageSink& sink,
                          const std::vector<std::uint32_t>* tags, NonzeroFillReport* report) {
  // The bounds and ScanY are set before the resolution check, so a resolution below 1 still leaves
  // them for the caller.
  ComputeSegmentBounds(Segments, state.SegMin, state.SegMax);
  state.ScanY = state.SegMin.y;
  if (frame.PrinterDpiX < 1 || frame.PrinterDpiY < 1) return;

  const double pitchX = kMillimetresPerInch / frame.PrinterDpiX;
  const double pitchY = kMillimetresPerInch / frame.PrinterDpiY;
  const double firstRow = (static_cast<double>(state.SegMin.y) - frame.ModelMinY) / pitchY;
  // A NaN first row still sweeps the rows, keeping ScanY in step, but paints nothing.
  const bool rowsPlaced = !std::isnan(firstRow);
  std::int64_t row = rowsPlaced ? TruncateToInt64Clipped(firstRow) : 0;

  const std::uint32_t segmentCount = static_cast<std::uint32_t>(Segments.size());
  FillWorkArray<std::uint64_t> pending(sink);
  pending.Reserve(segmentCount);
  for (std::uint32_t i = 0; i < segmentCount; ++i) {
    const Segment& s = Segments[i];
    // Skips level segments, and also any segment with a NaN y, since both comparisons are then
    // false.
    if (!(s.y1 < s.y2) && !(s.y2 < s.y1)) continue;
    // Lower y in the high 32 bits and the index in the low 32 bits: a plain sort orders by y and
    // breaks ties by index.
    pending.Append(static_cast<std::uint64_t>(OrderedBits(std::min(s.y1, s.y2))) << 32 | i);
  }
  SortByLowerEnd(pending);

  FillWorkArray<std::uint32_t> active(sink);
  // Per crossing: its column's ordered bits above, the segment below.
  FillWorkArray<std::uint64_t> crossings(sink);
  // Neither the active list nor a row's crossings can exceed the pending count, so these
  // reservations cover every row.
  active.Reserve(pending.Size());
  crossings.Reserve(pending.Size());

  std::size_t nextPending = 0;
  double ScanY = state.ScanY;
  while (ScanY < state.SegMax.y) {
    const std::int64_t r = row++;
    while (nextPending < pending.Size()) {
      // The keys are sorted, so activation stops at the first segment whose lower end is still
      // above ScanY.
      if (!(FloatOfOrderedBits(static_cast<std::uint32_t>(pending[nextPending] >> 32)) <= ScanY)) break;
      active.Append(static_cast<std::uint32_t>(pending[nextPending]));
      ++nextPending;
    }

    crossings.Clear();
    for (std::size_t k = 0; k < active.Size();) {
      const Segment& s = Segments[active[k]];
      // A segment covers the half-open interval from low to high y. It is removed by moving the
      // last entry into its place; k is not advanced, so the moved entry is tested too.
      if (!(ScanY < std::max(s.y1, s.y2))) {
        active[k] = active.Back();
        active.PopBack();
        continue;
      }
      const float x = CrossingX(s, ScanY);
      if (!std::isnan(x))
        crossings.Append(static_cast<std::uint64_t>(OrderedBits(x + 0.0f)) << 32 | active[k]);
      ++k;
    }

    // Rows off the page still update the active list but skip the sort and the painting.
    if (rowsPlaced && r >= 0 && r < SliceBitmap.height && crossings.Size() > 0) {
      std::sort(crossings.begin(), crossings.end());
      std::int32_t winding = 0;
      double spanStart = 0;
      std::uint32_t openedBy = 0;  // the segment that took the winding off 0
      bool overlapped = false;
      for (std::size_t i = 0; i < crossings.Size();) {
        const std::uint32_t bits = static_cast<std::uint32_t>(crossings[i] >> 32);
        const double x = FloatOfOrderedBits(bits);
        const std::int32_t before = winding;
        // Crossings of one value together: only the winding on either side counts.
        for (; i < crossings.Size() && static_cast<std::uint32_t>(crossings[i] >> 32) == bits; ++i) {
          const std::uint32_t segment = static_cast<std::uint32_t>(crossings[i]);
          const Segment& s = Segments[segment];
          const std::int32_t step = s.y2 < s.y1 ? 1 : -1;  // down the page's y: into material
          if (winding == 0) openedBy = segment;
          if (std::abs(winding) == 1 && std::abs(winding + step) == 2 && report != nullptr) {
            overlapped = true;
            if (tags != nullptr) {
              NoteTag(*report, (*tags)[openedBy]);
              NoteTag(*report, (*tags)[segment]);
            }
          }
          winding += step;
        }
        // With windings 0,1,2,1,0 at x = 1,2,3,4, the spans painted are 1–2, 2–3 and 3–4, one per
        // crossing group.
        if (before != 0)
          PaintPair(SliceBitmap, static_cast<std::int32_t>(r), spanStart, x, pitchX, frame.ModelMinX);
        if (winding != 0) spanStart = x;
      }
      // Counted once per row, however many overlaps that row holds.
      if (overlapped) ++report->overlapRows;
    }

    const double nextY = ScanY + pitchY;
    // When one pitch no longer changes ScanY, the loop stops after that row.
    if (nextY == ScanY) break;
    ScanY = nextY;
  }
  state.ScanY = ScanY;
}
