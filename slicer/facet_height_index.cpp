// Multi-level height buckets over the facets; see the header for the layout.
#include "slicer/facet_height_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <new>

namespace {

// About this many facets per level-0 bucket. Facets settle at the level that
// fits their own height, so finer level-0 buckets only help facets flatter
// than a bucket, at the cost of a bucket start each.
constexpr std::uint32_t kFacetsPerBucket = 4;
constexpr std::uint32_t kMaxLevel0Buckets = 1u << 24;
// Every facet is listed at most twice and bucket positions are 32-bit.
constexpr std::uint32_t kMaxIndexedFacets = std::numeric_limits<std::uint32_t>::max() / 2;
constexpr std::uint32_t kSpansTwoBuckets = 1u << 31;

struct FacetHeights {
  double lo, hi;
  bool ordered;  // no NaN among the three heights
};

FacetHeights LoadFacetHeights(const std::byte* image, std::uint32_t facet) {
  const double z1 = LoadFloat32(image + VertexOffset(facet, 0) + 8);
  const double z2 = LoadFloat32(image + VertexOffset(facet, 1) + 8);
  const double z3 = LoadFloat32(image + VertexOffset(facet, 2) + 8);
  if (std::isnan(z1) || std::isnan(z2) || std::isnan(z3)) return {0, 0, false};
  return {std::min({z1, z2, z3}), std::max({z1, z2, z3}), true};
}

// First bucket of level l among the buckets of all levels, level 0 first.
std::uint32_t LevelOffset(std::uint32_t level0Buckets, std::uint32_t level) {
  return 2 * level0Buckets - 2 * (level0Buckets >> level);
}

}  // namespace

std::uint32_t FacetHeightIndex::BucketAtLevel0(double z) const {
  const double position = (z - base_) * scale_;
  const std::uint32_t level0Buckets = 1u << (levelCount_ - 1);
  // NaN (an infinite height with a zero scale, or a NaN plane) goes to bucket
  // 0; every finite or infinite height still maps monotonically.
  if (!(position >= 0)) return 0;
  if (position >= level0Buckets) return level0Buckets - 1;
  return static_cast<std::uint32_t>(position);
}

FacetHeightIndex FacetHeightIndex::Build(const StlImage& StlImage) {
  FacetHeightIndex index;
  if (StlImage.empty()) return index;
  const std::byte* image = StlImage.bytes.get();
  const std::uint32_t count = TriangleCount(StlImage);
  if (count > kMaxIndexedFacets) return index;

  double lowest = std::numeric_limits<double>::infinity();
  double highest = -lowest;
  for (std::uint32_t i = 0; i < count; ++i) {
    const FacetHeights h = LoadFacetHeights(image, i);
    if (!h.ordered) continue;
    if (std::isfinite(h.lo)) lowest = std::min(lowest, h.lo), highest = std::max(highest, h.lo);
    if (std::isfinite(h.hi)) lowest = std::min(lowest, h.hi), highest = std::max(highest, h.hi);
  }
  const std::uint32_t level0Buckets =
      std::min(kMaxLevel0Buckets, std::bit_ceil(std::max<std::uint32_t>(1, count / kFacetsPerBucket)));
  index.levelCount_ = static_cast<std::uint32_t>(std::countr_zero(level0Buckets)) + 1;
  if (lowest < highest) {
    index.base_ = lowest;
    index.scale_ = level0Buckets / (highest - lowest);
  }
  const std::uint32_t topLevel = index.levelCount_ - 1;

  try {
    // Per facet: its first bucket among all levels, flagged when it also
    // covers the next one.
    std::vector<std::uint32_t> placement(count);
    std::vector<std::uint32_t> start(2 * level0Buckets, 0);  // 2B0 - 1 buckets + end
    for (std::uint32_t i = 0; i < count; ++i) {
      const FacetHeights h = LoadFacetHeights(image, i);
      std::uint32_t level = topLevel, b0 = 0, b1 = 0;
      if (h.ordered) {
        b0 = index.BucketAtLevel0(h.lo);
        b1 = index.BucketAtLevel0(h.hi);
        level = 0;
        while ((b1 >> level) - (b0 >> level) > 1) ++level;
      }
      const std::uint32_t first = LevelOffset(level0Buckets, level) + (b0 >> level);
      const bool two = (b1 >> level) != (b0 >> level);
      placement[i] = first | (two ? kSpansTwoBuckets : 0);
      ++start[first + 1];
      if (two) ++start[first + 2];
    }
    for (std::size_t j = 1; j < start.size(); ++j) start[j] += start[j - 1];
    std::vector<std::uint32_t> facets(start.back());
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t first = placement[i] & ~kSpansTwoBuckets;
      facets[fill[first]++] = i;
      if (placement[i] & kSpansTwoBuckets) facets[fill[first + 1]++] = i;
    }
    index.bucketStart_ = std::move(start);
    index.bucketFacets_ = std::move(facets);
  } catch (const std::bad_alloc&) {
    return FacetHeightIndex();
  }
  index.facetCount_ = count;
  index.built_ = true;
  return index;
}

void FacetHeightIndex::CandidateFacets(double z, std::vector<std::uint32_t>& facets) const {
  if (!built_) return;
  const std::size_t first = facets.size();
  const std::uint32_t b = BucketAtLevel0(z);
  const std::uint32_t level0Buckets = 1u << (levelCount_ - 1);
  // Coarse levels hold few facets: merging from the top keeps the merged run
  // short until the large level-0 bucket joins it last.
  for (std::uint32_t level = levelCount_; level-- > 0;) {
    const std::uint32_t j = LevelOffset(level0Buckets, level) + (b >> level);
    const std::uint32_t* begin = bucketFacets_.data() + bucketStart_[j];
    const std::uint32_t* end = bucketFacets_.data() + bucketStart_[j + 1];
    if (begin == end) continue;
    const std::size_t middle = facets.size();
    facets.insert(facets.end(), begin, end);
    if (middle != first)
      std::inplace_merge(facets.begin() + static_cast<std::ptrdiff_t>(first),
                         facets.begin() + static_cast<std::ptrdiff_t>(middle), facets.end());
  }
}

std::size_t FacetHeightIndex::MemoryBytes() const {
  return sizeof(*this) + bucketStart_.capacity() * sizeof(std::uint32_t) +
         bucketFacets_.capacity() * sizeof(std::uint32_t);
}
