// Fuzz target over the reader, the bounds and the plane cut.
//
// The input is a candidate STL file. It goes through the real reader (via an
// in-memory file), whose verdict must match the file rules checked here in
// memory; an accepted model is bounded and cut at heights taken from its own
// vertices and bounds, from the top and from the bottom, by the full pass and
// by the indexed cut, which must agree to the bit. Any disagreement aborts.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/model_bounds.h"
#include "model/stl_reader.h"
#include "model/tests/recording_sink.h"
#include "slicer/facet_height_index.h"
#include "model/fuzz/scratch_file.h"
#include "slicer/plane_intersection.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "stl_fuzz: %s\n", what);
    std::abort();
  }
}

// The reader's rules: at least four facets' worth of bytes, no "solid " at
// the start, and a size of exactly 84 + 50 x count.
bool PassesFileRules(const std::uint8_t* data, std::size_t size) {
  if (size < stl::kMinimumFileBytes) return false;
  if (std::memcmp(data, "solid ", 6) == 0) return false;
  std::uint32_t count;
  std::memcpy(&count, data + stl::kCountOffset, 4);
  return stl::kFirstFacetOffset + stl::kFacetBytes * static_cast<std::uint64_t>(count) == size;
}

std::vector<double> HeightsFor(const StlImage& image, const Float3& lo, const Float3& hi) {
  std::vector<double> heights = {lo.z, hi.z, (static_cast<double>(lo.z) + hi.z) / 2,
                                 std::nextafter(static_cast<double>(hi.z), -INFINITY)};
  const std::uint32_t count = TriangleCount(image);
  for (const std::uint32_t facet : {0u, count / 2, count - 1})
    for (int k = 0; k < 3; ++k) heights.push_back(LoadVertex(image.bytes.get(), facet, k).z);
  // Any double the header bytes spell, NaN and infinities included.
  double fromHeader;
  std::memcpy(&fromHeader, image.bytes.get() + 8, sizeof fromHeader);
  heights.push_back(fromHeader);
  return heights;
}

void CutBothWays(const StlImage& image, const FacetHeightIndex& index, double z, SliceDirection direction) {
  RecordingSink plainSink, indexedSink;
  std::vector<Segment> plain, indexed;
  IntersectSlicePlane(image, z, direction, plain, plainSink);
  IntersectSlicePlane(image, index, z, direction, indexed, indexedSink);
  Check(plain.size() <= TriangleCount(image), "more segments than facets");
  Check(plain.size() + plainSink.messages.size() <= TriangleCount(image), "a facet both added and warned");
  Check(plain.size() == indexed.size(), "indexed cut has another segment count");
  Check(plain.empty() || std::memcmp(plain.data(), indexed.data(), plain.size() * sizeof(Segment)) == 0,
        "indexed cut has other segments");
  Check(plainSink.messages == indexedSink.messages, "indexed cut has other warnings");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!WriteScratchFile(data, size)) return 0;
  StlImage image;
  RecordingSink sink;
  const std::int64_t result = ReadStlFile(ScratchFile(), image, sink);
  const bool accepted = result > 0;
  Check(accepted == PassesFileRules(data, size), "reader verdict differs from the file rules");
  Check(accepted ? sink.messages.empty() : sink.messages.size() == 1,
        "reader showed the wrong number of messages");
  if (!accepted) return 0;
  Check(static_cast<std::uint64_t>(result) == size && image.size == size &&
            std::memcmp(image.bytes.get(), data, size) == 0,
        "accepted image is not the file");

  Float3 lo, hi;
  ComputeModelBounds(image, lo, hi);
  const FacetHeightIndex index = FacetHeightIndex::Build(image);
  Check(index.Covers(TriangleCount(image)), "index not built");
  for (const double z : HeightsFor(image, lo, hi))
    for (const SliceDirection direction : {SliceDirection::FromTop, SliceDirection::FromBottom})
      CutBothWays(image, index, z, direction);
  return 0;
}
