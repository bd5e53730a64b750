// Fuzz target over the fill, against the plain per-row reference.
//
// The input is read as a binary STL image whatever its count field says: its
// whole 50-byte facets (at least four, at most kMaxFacets) are the model. The
// model is bounded and cut as the window cuts it, at a few heights from both
// ends, and every cut is filled into a small page by the fast fill and by the
// plain reference, which must agree on every bit, every warning and the state
// left behind. Outlines too tall for the reference (it steps every row) are
// filled by the fast fill alone, whose work must stay within the page's
// rows, the segments and the warnings shown, however tall. The repair's cut
// must give the plain cut's segments in the same order, each as it is or
// reversed, with the same warnings; its closing must leave every point
// reached as often as it is left; and its nonzero fill must run through. Any
// disagreement or excess aborts.
//
// Header bytes steer what a file format leaves open (the existing STL corpus
// reads as sensible defaults):
//   8..15  a height to cut at, as a double (NaN and infinities included);
//   16, 17 the printer resolution across and down, from kResolutions;
//   18, 19 the page width and height in pixels, at most kMaxPageSide;
//   20     bit 0: take the model's corner from bytes 24..31 (two floats)
//          instead of from the bounds, as no window would but the fill allows.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "model/model_bounds.h"
#include "model/tests/recording_sink.h"
#include "slicer/facet_height_index.h"
#include "slicer/plane_intersection.h"
#include "slicer/slice_fill.h"
#include "slicer/slice_repair.h"
#include "slicer/tests/naive_slice_fill.h"

namespace {

// Caps that keep one input within a few milliseconds: the reference asks
// every segment on every row and sorts by selection.
constexpr std::uint32_t kMaxFacets = 64;
constexpr std::int32_t kMaxPageSide = 96;
constexpr std::uint64_t kMaxRows = 2048;
constexpr std::uint64_t kMaxRowWork = std::uint64_t{1} << 22;  // rows x segments^2
// An outline with an odd count over a tall stretch shows a warning per row,
// as the reference would: such inputs end their fill at this many.
constexpr std::size_t kMaxWarnings = 4096;
// Passes the fill may make besides rows: a few per binade of double (some
// 2100 of them) that the scan height crosses.
constexpr std::uint64_t kPassesForAllBinades = 16384;

// Index 0 first: the zero bytes of an ordinary header give 254 dpi, a tenth
// of a millimetre, so the seed models land on the page. 0 is the "no pitch"
// resolution the fill must survive too.
constexpr std::int32_t kResolutions[8] = {254, 25, 600, 1, 8, 300, 1200, 0};

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fill_fuzz: %s\n", what);
    std::abort();
  }
}

struct PageChoice {
  std::int32_t width = 0, height = 0;
  FillFrame frame;
};

PageChoice ChoosePage(const std::uint8_t* header, const Float3& modelMin) {
  PageChoice page;
  page.frame.PrinterDpiX = kResolutions[header[16] % 8];
  page.frame.PrinterDpiY = kResolutions[header[17] % 8];
  // Zero bytes give a 48-pixel page; every side from 0 (no storage) to the cap.
  page.width = (header[18] + 48) % (kMaxPageSide + 1);
  page.height = (header[19] + 48) % (kMaxPageSide + 1);
  page.frame.ModelMinX = modelMin.x;
  page.frame.ModelMinY = modelMin.y;
  if (header[20] & 1) {
    std::memcpy(&page.frame.ModelMinX, header + 24, sizeof(float));
    std::memcpy(&page.frame.ModelMinY, header + 28, sizeof(float));
  }
  return page;
}

// How many rows the fill will step through, counted the fill's way, or
// kMaxRows + 1 when more: an outline a kilometre tall at 1200 dpi would keep
// the reference busy for minutes.
std::uint64_t RowsToScan(const std::vector<Segment>& segments, std::int32_t dpiY) {
  if (segments.empty() || dpiY < 1) return 0;
  Float2 lo, hi;
  ComputeSegmentBounds(segments, lo, hi);
  const double pitchY = 25.4 / dpiY;
  std::uint64_t rows = 0;
  for (double y = lo.y; y < hi.y && rows <= kMaxRows; ++rows) {
    const double next = y + pitchY;
    if (next == y) return rows + 1;
    y = next;
  }
  return rows;
}

bool AffordableFill(const std::vector<Segment>& segments, std::int32_t dpiY) {
  const std::uint64_t rows = RowsToScan(segments, dpiY);
  const std::uint64_t n = segments.size();
  return rows <= kMaxRows && rows * n * n <= kMaxRowWork;
}

// Ends a fill that shows more than kMaxWarnings warnings, by an exception
// caught in FillAlone (the fill holds its memory in objects that free it).
class CappedSink : public MessageSink {
 public:
  struct TooMany {};
  void ShowError(const std::string&) override {
    if (++shown > kMaxWarnings) throw TooMany{};
  }
  char DecimalSeparator() const override { return '.'; }
  std::size_t shown = 0;
};

// The fast fill alone, for outlines the reference cannot step through: its
// work follows the page's rows, the segments and the warnings.
void FillAlone(const std::vector<Segment>& segments, const PageChoice& page) {
  CappedSink sink;
  FillState state;
  try {
    FillSliceBitmap(page.width, page.height, 0, segments, page.frame, state, sink);
  } catch (const CappedSink::TooMany&) {
    return;
  }
  const std::uint64_t bound =
      static_cast<std::uint64_t>(page.height) + sink.shown + 8 * (segments.size() + 2) + kPassesForAllBinades;
  Check(state.rowWork <= bound, "the fill worked on more rows than the page, segments and warnings need");
}

bool SameBits(const void* a, const void* b, std::size_t n) { return n == 0 || std::memcmp(a, b, n) == 0; }

void FillBothWays(const std::vector<Segment>& segments, const PageChoice& page) {
  RecordingSink fastSink, plainSink;
  FillState fastState, plainState;
  const auto fast = FillSliceBitmap(page.width, page.height, 0, segments, page.frame, fastState, fastSink);
  const auto plain = CreateSliceBitmap(page.width, page.height, 0);
  naive::FillSliceRows(*plain, segments, page.frame, plainState, plainSink);

  Check(fast->width == plain->width && fast->height == plain->height &&
            fast->bytesPerLine == plain->bytesPerLine,
        "pages of other shapes");
  const std::size_t bytes =
      fast->bytesPerLine * static_cast<std::size_t>(fast->height > 0 ? fast->height : 0);
  Check(SameBits(fast->bits.get(), plain->bits.get(), bytes), "fill painted other bits than the reference");
  Check(fastSink.messages == plainSink.messages, "fill showed other warnings than the reference");
  Check(SameBits(&fastState.SegMin, &plainState.SegMin, sizeof(Float2)) &&
            SameBits(&fastState.SegMax, &plainState.SegMax, sizeof(Float2)),
        "fill left other segment bounds than the reference");
  Check(SameBits(&fastState.ScanY, &plainState.ScanY, sizeof(double)),
        "fill stopped at another row than the reference");
}

bool SameSegment(const Segment& a, const Segment& b) { return SameBits(&a, &b, sizeof a); }

// Every finite point of the closed outline is left as often as it is reached.
bool Balanced(const std::vector<Segment>& segments, const std::vector<Segment>& level) {
  std::vector<std::pair<std::uint64_t, int>> ends;
  const auto key = [](float x, float y) {
    std::uint32_t bx, by;
    x += 0.0f;
    y += 0.0f;
    std::memcpy(&bx, &x, 4);
    std::memcpy(&by, &y, 4);
    return std::uint64_t{bx} << 32 | by;
  };
  for (const std::vector<Segment>* list : {&segments, &level})
    for (const Segment& s : *list) {
      if (!std::isfinite(s.x1) || !std::isfinite(s.y1) || !std::isfinite(s.x2) || !std::isfinite(s.y2))
        continue;
      ends.push_back({key(s.x1, s.y1), 1});
      ends.push_back({key(s.x2, s.y2), -1});
    }
  std::sort(ends.begin(), ends.end());
  for (std::size_t i = 0; i < ends.size();) {
    int sum = 0;
    std::size_t j = i;
    for (; j < ends.size() && ends[j].first == ends[i].first; ++j) sum += ends[j].second;
    if (sum != 0) return false;
    i = j;
  }
  return true;
}

void RepairToo(const StlImage& image, const FacetHeightIndex& index, const ShellOrientation& shells, double z,
               SliceDirection direction, const std::vector<Segment>& plain, const RecordingSink& plainSink,
               const PageChoice& page) {
  std::vector<Segment> segments, level;
  std::vector<std::uint32_t> facets;
  SliceRepairNotes notes;
  RecordingSink sink;
  CutRepairedSlice(image, index, shells, z, direction, 0.01, segments, facets, level, notes, sink);
  Check(sink.messages == plainSink.messages, "the repair's cut warned otherwise than the plain cut");
  std::size_t cut = 0;
  for (std::size_t i = 0; i < facets.size(); ++i) {
    if (facets[i] == kBridgeFacet) continue;
    Check(cut < plain.size(), "the repair's cut gave more segments");
    const Segment& p = plain[cut++];
    Check(SameSegment(segments[i], p) || SameSegment(segments[i], Segment{p.x2, p.y2, p.x1, p.y1}),
          "the repair's cut gave another segment");
  }
  Check(cut == plain.size(), "the repair's cut gave fewer segments");
  Check(Balanced(segments, level), "the closed outline has a point left unbalanced");
  if (cut >= 2 && AffordableFill(segments, page.frame.PrinterDpiY)) {
    FillState state;
    const auto bitmap = CreateSliceBitmap(page.width, page.height, 0);
    FillRepairedSlice(*bitmap, segments, facets, shells, page.frame, state, notes, sink);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < stl::kMinimumFileBytes) return 0;
  std::uint64_t facets = (size - stl::kFirstFacetOffset) / stl::kFacetBytes;
  if (facets > kMaxFacets) facets = kMaxFacets;

  // The input's facets as an image of exactly that many, count field set.
  StlImage image;
  image.size = stl::kFirstFacetOffset + stl::kFacetBytes * facets;
  image.bytes = std::make_unique<std::byte[]>(image.size);
  std::memcpy(image.bytes.get(), data, image.size);
  const std::uint32_t count = static_cast<std::uint32_t>(facets);
  std::memcpy(image.bytes.get() + stl::kCountOffset, &count, sizeof count);

  Float3 lo, hi;
  ComputeModelBounds(image, lo, hi);
  const FacetHeightIndex index = FacetHeightIndex::Build(image);
  const PageChoice page = ChoosePage(data, lo);

  double fromHeader;
  std::memcpy(&fromHeader, data + 8, sizeof fromHeader);
  const double heights[] = {(static_cast<double>(lo.z) + hi.z) / 2, LoadVertex(image.bytes.get(), 0, 0).z,
                            fromHeader};
  const ShellOrientation shells = OrientShells(image);
  std::vector<Segment> segments;
  for (const double z : heights)
    for (const SliceDirection direction : {SliceDirection::FromTop, SliceDirection::FromBottom}) {
      RecordingSink cutSink;
      IntersectSlicePlane(image, index, z, direction, segments, cutSink);
      // The window fills only outlines of two or more segments.
      if (segments.size() < 2) continue;
      if (AffordableFill(segments, page.frame.PrinterDpiY))
        FillBothWays(segments, page);
      else
        FillAlone(segments, page);
      // The nonzero fill has no row-run shortcut of its own: only outlines the
      // reference can afford go through the repair.
      if (AffordableFill(segments, page.frame.PrinterDpiY))
        RepairToo(image, index, shells, z, direction, segments, cutSink, page);
    }
  return 0;
}
