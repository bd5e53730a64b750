// Speed of the page bitmap and the scan-row fill.
//
// Goals: a blank A4 page at 600 dpi (4958 x 7017) costs at most 1.5x a memset
// of its bytes; FillSliceRows of a real slice of a model of a million facets
// or more costs at most 5 ms, and its cost follows segments + rows, the
// page's rows however far the outline reaches beyond the page.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/message_sink.h"
#include "model/model_bounds.h"
#include "model/stl_reader.h"
#include "slicer/page_bitmap.h"
#include "slicer/plane_intersection.h"
#include "slicer/slice_fill.h"
#include "slicer/tests/naive_slice_fill.h"

namespace {

constexpr std::int32_t kA4Width600 = 4958, kA4Height600 = 7017;

class QuietSink : public MessageSink {
 public:
  void ShowError(const std::string&) override { ++shown; }
  char DecimalSeparator() const override { return '.'; }
  int shown = 0;
};

void BM_CreatePageBitmap(benchmark::State& state) {
  for (auto _ : state) {
    auto bitmap = CreatePageBitmap(kA4Width600, kA4Height600);
    benchmark::DoNotOptimize(bitmap->bits.get());
  }
  state.SetBytesProcessed(state.iterations() * 620 * kA4Height600);
}
BENCHMARK(BM_CreatePageBitmap)->Unit(benchmark::kMicrosecond);

// The yardstick: a memset of the page's bytes into a buffer that exists.
void BM_MemsetPageBytes(benchmark::State& state) {
  const std::size_t bytes = 620u * kA4Height600;
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[bytes]);
  std::memset(buffer.get(), 0, bytes);
  for (auto _ : state) {
    std::memset(buffer.get(), 0xFF, bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_MemsetPageBytes)->Unit(benchmark::kMicrosecond);

// Each triangle into four by its edge midpoints: the same surface, four
// times the facets.
StlImage Subdivide(const StlImage& source) {
  const std::uint32_t n = TriangleCount(source);
  const std::uint64_t size = stl::kFirstFacetOffset + stl::kFacetBytes * 4ull * n;
  StlImage out;
  out.bytes = std::make_unique<std::byte[]>(size);
  out.size = size;
  std::memcpy(out.bytes.get(), source.bytes.get(), stl::kCountOffset);
  const std::uint32_t count = 4 * n;
  std::memcpy(out.bytes.get() + stl::kCountOffset, &count, 4);
  const auto mid = [](Float3 a, Float3 b) {
    return Float3{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
  };
  for (std::uint32_t i = 0; i < n; ++i) {
    const Float3 a = LoadVertex(source.bytes.get(), i, 0), b = LoadVertex(source.bytes.get(), i, 1),
                 c = LoadVertex(source.bytes.get(), i, 2);
    const Float3 ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
    const Float3 parts[4][3] = {{a, ab, ca}, {ab, b, bc}, {ca, bc, c}, {ab, bc, ca}};
    for (int p = 0; p < 4; ++p)
      for (int k = 0; k < 3; ++k) StoreVertex(out.bytes.get(), 4 * i + p, k, parts[p][k]);
  }
  return out;
}

struct RealSlice {
  std::vector<Segment> segments;
  FillFrame frame;
  std::uint32_t facets = 0;
  double height = 0;
};

// The slice of the robot support with the most segments among 64 heights,
// cut as the print cycle cuts it.
const RealSlice* RobotSlice(bool subdivided) {
  static std::unique_ptr<RealSlice> slices[2];
  std::unique_ptr<RealSlice>& slice = slices[subdivided ? 1 : 0];
  if (slice) return slice.get();
  const std::string path = std::string(LAMELOR_MODELS_DIR) + "/robot-support-750k.stl";
  if (!std::filesystem::exists(path)) return nullptr;
  QuietSink sink;
  StlImage image;
  if (ReadStlFile(path, image, sink) <= 0) return nullptr;
  if (subdivided) image = Subdivide(image);
  Float3 min, max;
  ComputeModelBounds(image, min, max);
  slice = std::make_unique<RealSlice>();
  slice->facets = TriangleCount(image);
  slice->frame = {600, 600, min.x, min.y};
  std::vector<Segment> segments;
  for (int i = 1; i < 64; ++i) {
    const double z = min.z + (static_cast<double>(max.z) - min.z) * i / 64;
    IntersectSlicePlane(image, z, SliceDirection::FromTop, segments, sink);
    if (segments.size() > slice->segments.size()) {
      slice->segments = segments;
      slice->height = z;
    }
  }
  return slice.get();
}

void FillRealSlice(benchmark::State& state, bool subdivided, bool naiveWay) {
  const RealSlice* slice = RobotSlice(subdivided);
  if (slice == nullptr) {
    state.SkipWithError("robot-support-750k.stl not found");
    return;
  }
  auto bitmap = CreateSliceBitmap(kA4Width600, kA4Height600, 0);
  QuietSink sink;
  FillState fill;
  for (auto _ : state) {
    if (naiveWay)
      naive::FillSliceRows(*bitmap, slice->segments, slice->frame, fill, sink);
    else
      FillSliceRows(*bitmap, slice->segments, slice->frame, fill, sink);
    benchmark::ClobberMemory();
  }
  state.counters["facets"] = slice->facets;
  state.counters["segments"] = static_cast<double>(slice->segments.size());
  state.counters["rows"] = std::ceil((fill.SegMax.y - fill.SegMin.y) / (25.4 / 600));
  state.counters["warnings"] = sink.shown;
  state.counters["z"] = slice->height;
}
void BM_FillSliceRows_Robot750k(benchmark::State& state) { FillRealSlice(state, false, false); }
void BM_FillSliceRows_Robot3M(benchmark::State& state) { FillRealSlice(state, true, false); }
void BM_NaiveFill_Robot750k(benchmark::State& state) { FillRealSlice(state, false, true); }
BENCHMARK(BM_FillSliceRows_Robot750k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillSliceRows_Robot3M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NaiveFill_Robot750k)->Unit(benchmark::kMillisecond);

// Scaling: a regular polygon of `segments` sides whose height spans `rows`
// scan rows at 600 dpi. Time should follow segments + rows.
void BM_FillPolygon(benchmark::State& state) {
  const auto sides = static_cast<std::uint32_t>(state.range(0));
  const auto rows = static_cast<double>(state.range(1));
  const double radius = rows * (25.4 / 600) / 2;
  std::vector<Segment> segments;
  for (std::uint32_t i = 0; i < sides; ++i) {
    const double a0 = 2 * M_PI * i / sides, a1 = 2 * M_PI * (i + 1) / sides;
    segments.push_back(
        {static_cast<float>(radius * (1 + std::cos(a0))), static_cast<float>(radius * (1 + std::sin(a0))),
         static_cast<float>(radius * (1 + std::cos(a1))), static_cast<float>(radius * (1 + std::sin(a1)))});
  }
  auto bitmap = CreateSliceBitmap(kA4Width600, kA4Height600, 0);
  QuietSink sink;
  FillState fill;
  const FillFrame frame{600, 600, 0, 0};
  for (auto _ : state) {
    FillSliceRows(*bitmap, segments, frame, fill, sink);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillPolygon)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {500, 2000, 7000}})
    ->Unit(benchmark::kMicrosecond);

// An outline reaching from 10^12 mm below the page to 10^28 mm above it, as
// a NaN can hide from the page-fit test, around a square on an A4 page at
// 600 dpi: some 10^16 rows to step before a row pitch no longer moves the
// scan height. Its cost must stay that of the page's rows (BM_FillPolygon's
// for the square alone), not of the rows off the page.
void BM_FillOutlineReachingFarBeyondThePage(benchmark::State& state) {
  std::vector<Segment> segments = {{0, -1e12f, 0, 1e28f}, {200, 1e28f, 200, -1e12f}};
  const Segment square[] = {{20, 20, 180, 20}, {180, 20, 180, 280}, {180, 280, 20, 280}, {20, 280, 20, 20}};
  segments.insert(segments.end(), std::begin(square), std::end(square));
  auto bitmap = CreateSliceBitmap(kA4Width600, kA4Height600, 0);
  QuietSink sink;
  FillState fill;
  const FillFrame frame{600, 600, 0, 0};
  for (auto _ : state) {
    FillSliceRows(*bitmap, segments, frame, fill, sink);
    benchmark::ClobberMemory();
  }
  state.counters["rowWork"] = static_cast<double>(fill.rowWork);
  state.counters["warnings"] = sink.shown;
}
BENCHMARK(BM_FillOutlineReachingFarBeyondThePage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
