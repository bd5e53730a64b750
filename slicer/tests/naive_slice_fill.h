// The fill written the plain way: every segment asked on every scan row, the
// crossing list grown one value at a time, the selection sort. The fast fill
// must match it bit for bit and warning for warning. Test code only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/message_sink.h"
#include "model/text_numbers.h"
#include "model/texts.h"
#include "slicer/page_bitmap.h"
#include "slicer/slice_fill.h"

namespace naive {

// Both clip far outside any page; NaN is handled by the callers.
inline std::int64_t RowIndex(double q) { return static_cast<std::int64_t>(std::clamp(q, -4.0e18, 4.0e18)); }
inline std::int32_t Column(double q) {
  return static_cast<std::int32_t>(std::clamp(q, -2147483648.0, 2147483647.0));
}

inline void FillSliceRows(PageBitmap& bitmap, const std::vector<Segment>& segments, const FillFrame& frame,
                          FillState& state, MessageSink& sink) {
  // With no segments, SegMin and SegMax keep whatever the caller left in them.
  if (!segments.empty()) {
    Float2 lo{segments[0].x1, segments[0].y1}, hi = lo;
    for (const Segment& s : segments)
      for (const Float2 p : {Float2{s.x1, s.y1}, Float2{s.x2, s.y2}}) {
        if (p.x < lo.x) lo.x = p.x;
        if (p.y < lo.y) lo.y = p.y;
        if (p.x > hi.x) hi.x = p.x;
        if (p.y > hi.y) hi.y = p.y;
      }
    state.SegMin = lo;
    state.SegMax = hi;
  }
  state.ScanY = state.SegMin.y;
  if (frame.PrinterDpiX < 1 || frame.PrinterDpiY < 1) return;
  const double pitchX = 25.4 / frame.PrinterDpiX, pitchY = 25.4 / frame.PrinterDpiY;
  const double first = (static_cast<double>(state.SegMin.y) - static_cast<double>(frame.ModelMinY)) / pitchY;
  std::int64_t row = std::isnan(first) ? 0 : RowIndex(first);

  while (state.ScanY < state.SegMax.y) {
    const std::int64_t r = row++;
    std::vector<float> crossings;
    for (const Segment& s : segments) {
      const double lowY = std::min(s.y1, s.y2), highY = std::max(s.y1, s.y2);
      // Level segments are skipped, and so are segments whose half-open span from low to high y
      // does not hold ScanY.
      if (s.y1 == s.y2 || !(lowY <= state.ScanY && state.ScanY < highY)) continue;
      const bool firstLow = s.y1 < s.y2;
      const double loX = firstLow ? s.x1 : s.x2, loY = firstLow ? s.y1 : s.y2;
      const double hiX = firstLow ? s.x2 : s.x1, hiY = firstLow ? s.y2 : s.y1;
      // The crossing is rounded to float in three places: dy, t and the result.
      const float dy = static_cast<float>(hiY - loY);
      const float t = static_cast<float>((state.ScanY - loY) / static_cast<double>(dy));
      crossings.push_back(static_cast<float>((hiX - loX) * static_cast<double>(t) + loX));
    }
    // An odd count shows the warning with the count and ScanY, and the row stays white.
    if (crossings.size() % 2 == 1) {
      sink.ShowError(std::string(Texts().scanlineOdd) + std::to_string(crossings.size()) +
                     RealToText(state.ScanY, sink.DecimalSeparator()));
    } else {
      // Selection sort with a strict comparison, so the first occurrence of the minimum wins.
      for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
        std::size_t m = i;
        for (std::size_t j = i + 1; j < crossings.size(); ++j)
          if (crossings[j] < crossings[m]) m = j;
        std::swap(crossings[i], crossings[m]);
      }
      // Crossings are taken in pairs (0,1), (2,3) and so on; a span of half a column or less is
      // skipped.
      for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
        const double a = crossings[k], b = crossings[k + 1];
        if (!((b - a) / pitchX > 0.5)) continue;
        const double q1 = (a - frame.ModelMinX) / pitchX, q2 = (b - frame.ModelMinX) / pitchX;
        // Off-page rows and NaN positions paint nothing, but the row counter has already advanced.
        if (std::isnan(first) || std::isnan(q1) || std::isnan(q2) || r < 0 || r >= bitmap.height) continue;
        PaintSpan(bitmap, static_cast<std::int32_t>(r), Column(q1), Column(q2));
      }
    }
    // When adding the pitch leaves ScanY unchanged, the fill stops after this row.
    const double next = state.ScanY + pitchY;
    if (next == state.ScanY) break;
    state.ScanY = next;
  }
}

}  // namespace naive
