#include "export/run/slice_messages.h"

#include <cmath>
#include <cstdlib>

#include "model/text_numbers.h"
#include "model/texts.h"
#include "slicer/slice_fill.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix, std::string& rest) {
  const std::string p = prefix;
  if (text.compare(0, p.size(), p) != 0) return false;
  rest = text.substr(p.size());
  return true;
}

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A height as RealToText writes it: its value, when `text` is exactly that.
std::optional<long double> ReadWrittenHeight(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const long double value = std::strtold(text.c_str(), &end);
  if (end != text.c_str() + text.size() || RealToText(value) != text) return std::nullopt;
  return value;
}

// "Warning - triangle: 12 height: 3.5 cnt: 3 cntpos: 5" in the export's words.
std::optional<std::string> RewordOddTriangle(const std::string& text) {
  const TextSet& t = Texts();
  std::string rest;
  if (!StartsWith(text, t.oddTriangle, rest)) return std::nullopt;
  const std::size_t h = rest.find(t.oddTriangleHeight);
  const std::size_t c = rest.find(t.oddTriangleCnt, h == std::string::npos ? 0 : h);
  const std::size_t p = rest.find(t.oddTriangleCntpos, c == std::string::npos ? 0 : c);
  if (h == std::string::npos || c == std::string::npos || p == std::string::npos) return std::nullopt;
  const std::size_t hEnd = h + std::string(t.oddTriangleHeight).size();
  const std::size_t cEnd = c + std::string(t.oddTriangleCnt).size();
  const std::size_t pEnd = p + std::string(t.oddTriangleCntpos).size();
  return "triangle " + rest.substr(0, h) + " meets the plane at z = " + rest.substr(hEnd, c - hEnd) +
         " mm in a way that gives no single segment (cnt " + rest.substr(cEnd, p - cEnd) + ", cntpos " +
         rest.substr(pEnd) + ")";
}

}  // namespace

std::optional<OddRow> SplitOddRow(const std::string& tail, float lowY, float highY, double pitchY) {
  for (std::size_t split = 1; split < tail.size(); ++split) {
    const std::string count = tail.substr(0, split), height = tail.substr(split);
    if (!AllDigits(count) || count.size() > 9) break;
    const std::optional<long double> y = ReadWrittenHeight(height);
    if (!y) continue;
    // A NaN or infinite height cannot be told from the count's digits by
    // value; its letters already part them.
    if (!std::isfinite(*y)) return OddRow{static_cast<std::uint32_t>(std::stoul(count)), height};
    // The written height is rounded to 15 digits: a row at the very ends
    // may read back a hair outside them.
    const long double slack = pitchY * 1e-3;
    if (!(pitchY > 0) || *y < lowY - slack || *y > highY + slack) continue;
    // Rows lie a whole number of pitches above the lowest end; the written
    // height carries 15 digits, far finer than a thousandth of a row.
    const long double rows = (*y - lowY) / pitchY;
    if (std::fabs(rows - std::nearbyint(rows)) > 1e-3L) continue;
    return OddRow{static_cast<std::uint32_t>(std::stoul(count)), height};
  }
  return std::nullopt;
}

void SliceMessages::BeginSlice(std::uint32_t sliceNumber, const std::vector<Segment>& segments, double pitchY) {
  slice_ = sliceNumber;
  segments_ = &segments;
  pitchY_ = pitchY;
  segmentBoundsKnown_ = false;
}

void SliceMessages::NoteOpen() {
  if (anyOpen_ && lastOpenSlice_ == slice_) return;
  anyOpen_ = true;
  lastOpenSlice_ = slice_;
  ++openSlices_;
}

void SliceMessages::ShowOneSegment(double z) {
  NoteOpen();
  out_.ShowError("slice " + std::to_string(slice_) + ": a single segment at z = " + RealToText(z) +
                 " mm, no closed outline; the page is left blank");
}

void SliceMessages::ShowError(const std::string& text) {
  const std::string slice = "slice " + std::to_string(slice_) + ": ";
  std::string tail;
  if (StartsWith(text, Texts().scanlineOdd, tail)) {
    NoteOpen();
    if (!segmentBoundsKnown_ && segments_ != nullptr) {
      // The fill's own bounds: the same segments in the same order.
      Float2 low{0, 0}, high{0, 0};
      ComputeSegmentBounds(*segments_, low, high);
      lowY_ = low.y;
      highY_ = high.y;
      segmentBoundsKnown_ = true;
    }
    if (const std::optional<OddRow> row = SplitOddRow(tail, lowY_, highY_, pitchY_)) {
      out_.ShowError(slice + "row at y = " + row->height + " mm has " + std::to_string(row->count) +
                     (row->count == 1 ? " crossing" : " crossings") + " (an odd number: the row is left blank)");
      return;
    }
  } else if (std::optional<std::string> triangle = RewordOddTriangle(text)) {
    out_.ShowError(slice + *triangle);
    return;
  }
  out_.ShowError(slice + text);
}
