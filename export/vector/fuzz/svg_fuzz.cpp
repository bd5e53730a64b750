// Fuzz target over the outline chaining and the SVG writer.
//
// The bytes become segments. Each coordinate takes one control byte: below
// 0xF0 it is a point of a small grid (so ends meet and chains form),
// otherwise the next four bytes are its float bits, any of them (NaN,
// infinities, -0, subnormals). Checked: every finite segment of nonzero
// length is one step of exactly one chain, every other step is a level join
// (two ends of equal y) or a gap join (ends closer than the chaining's
// tolerance), a closed loop's closing step included; the dropped
// count is the non-finite segments; the document holds no "nan" or "inf",
// one " Z" per closed loop and one polyline per open chain. Any breach aborts.
#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "slicer/outline_chains.h"
#include "export/vector/svg_slice.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "svg_fuzz: %s\n", what);
    std::abort();
  }
}

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Coordinate(float& value) {
    if (at_ >= size_) return false;
    const std::uint8_t control = data_[at_++];
    if (control < 0xF0) {
      value = static_cast<float>(control % 8) - 2.0f;
      return true;
    }
    if (at_ + 4 > size_) return false;
    std::memcpy(&value, data_ + at_, 4);
    at_ += 4;
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

std::uint64_t Key(const Float2& p) {
  return std::uint64_t{std::bit_cast<std::uint32_t>(p.x + 0.0f)} << 32 |
         std::bit_cast<std::uint32_t>(p.y + 0.0f);
}

std::pair<std::uint64_t, std::uint64_t> Step(const Float2& a, const Float2& b) {
  const std::uint64_t ka = Key(a), kb = Key(b);
  return ka < kb ? std::make_pair(ka, kb) : std::make_pair(kb, ka);
}

std::size_t Count(const std::string& text, const char* what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader reader(data, size);
  std::vector<Segment> segments;
  for (Segment s; reader.Coordinate(s.x1) && reader.Coordinate(s.y1) && reader.Coordinate(s.x2) &&
                  reader.Coordinate(s.y2);)
    segments.push_back(s);

  std::vector<std::pair<std::uint64_t, std::uint64_t>> expected;
  std::uint32_t nonFinite = 0;
  for (const Segment& s : segments) {
    if (!std::isfinite(s.x1) || !std::isfinite(s.y1) || !std::isfinite(s.x2) || !std::isfinite(s.y2)) {
      ++nonFinite;
      continue;
    }
    if (Key({s.x1, s.y1}) != Key({s.x2, s.y2})) expected.push_back(Step({s.x1, s.y1}, {s.x2, s.y2}));
  }
  std::sort(expected.begin(), expected.end());

  OutlineChains chains;
  ChainOutline(segments, chains);
  Check(chains.droppedSegments == nonFinite, "dropped count is not the non-finite segments");
  std::vector<std::pair<std::uint64_t, std::uint64_t>> steps;
  std::uint32_t joins = 0, closed = 0, open = 0;
  for (const OutlineChain& chain : chains.chains) {
    Check(chain.pointCount >= 2, "a chain of fewer than two points");
    Check(chain.firstPoint + std::uint64_t{chain.pointCount} <= chains.points.size(),
          "a chain beyond its points");
    ++(chain.closed ? closed : open);
    const std::uint32_t stepCount = chain.closed ? chain.pointCount : chain.pointCount - 1;
    for (std::uint32_t i = 0; i < stepCount; ++i) {
      const Float2 a = chains.points[chain.firstPoint + i];
      const Float2 b = chains.points[chain.firstPoint + (i + 1) % chain.pointCount];
      const auto step = Step(a, b);
      const auto found = std::equal_range(expected.begin(), expected.end(), step);
      const std::size_t available = static_cast<std::size_t>(found.second - found.first);
      const std::size_t taken = static_cast<std::size_t>(std::count(steps.begin(), steps.end(), step));
      if (taken < available) {
        steps.push_back(step);
      } else {
        // Ends are joined along a line of constant y, or across a gap below
        // the chaining's tolerance.
        const double gap = std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
        Check(a.y == b.y || gap <= kOutlineGapTolerance, "a step that is neither a segment nor a join");
        ++joins;
      }
    }
  }
  std::sort(steps.begin(), steps.end());
  Check(steps == expected, "some segment is in no chain");
  Check(joins == chains.levelJoins + chains.gapJoins, "joins miscounted");

  SvgSliceInfo info;
  info.title = "Slice 1";
  info.sheetWidthMm = 210;
  info.sheetHeightMm = 297;
  if (!segments.empty()) {
    info.ModelMinX = segments[0].x1;  // any float, NaN included
    info.ModelMinY = segments[0].y2;
  }
  char* buffer = nullptr;
  std::size_t length = 0;
  std::FILE* out = open_memstream(&buffer, &length);
  SvgSliceStats stats;
  Check(WriteSliceSvg(out, segments, info, stats), "writing to memory failed");
  std::fclose(out);
  std::string text(buffer, length);
  std::free(buffer);
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  Check(lower.find("nan") == std::string::npos && lower.find("inf") == std::string::npos,
        "nan or inf in the text");
  Check(stats.closedLoops == closed && stats.openChains == open && stats.droppedSegments == nonFinite,
        "stats differ from the chains");
  Check(Count(text, " Z") == closed, "a closed loop without its Z");
  Check(Count(text, "<polyline") == open, "an open chain without its polyline");
  return 0;
}
