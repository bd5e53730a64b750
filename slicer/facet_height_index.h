// An index over the facets' height ranges, so that a cut visits only the
// facets that can reach its plane. Built once per load and per transform.
//
// Levels of uniform height buckets over the finite span of the facets'
// heights: level 0 has the finest buckets, each next level buckets twice as
// tall, the top level one bucket for everything. A facet is listed at the
// finest level where its height range covers at most two buckets, so it is
// listed at most twice (memory proportional to the facet count) and a facet
// is visited for at most about four times its own height. Facets with a NaN
// height are listed at the top level: they are candidates for every plane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/stl_image.h"

class FacetHeightIndex {
 public:
  FacetHeightIndex() = default;

  // An index over the image as it is now. When memory for it cannot be had
  // the result is an empty index, which makes the cut visit every facet.
  static FacetHeightIndex Build(const StlImage& StlImage);

  // Whether this index was built over an image of `facetCount` facets.
  bool Covers(std::uint32_t facetCount) const { return built_ && facetCount_ == facetCount; }

  // Appends to `facets`, in ascending order and each once, every facet whose
  // [zmin, zmax] may contain z, and every facet whose heights are not all
  // ordered numbers. May throw std::bad_alloc.
  void CandidateFacets(double z, std::vector<std::uint32_t>& facets) const;

  std::size_t MemoryBytes() const;

 private:
  std::uint32_t BucketAtLevel0(double z) const;

  bool built_ = false;
  std::uint32_t facetCount_ = 0;
  // Level-0 bucket of height z: floor((z - base_) * scale_), clamped. A
  // monotone function of z, so a facet whose range holds z always lists the
  // bucket z falls into.
  double base_ = 0, scale_ = 0;
  std::uint32_t levelCount_ = 0;  // level l has (1 << (levelCount_ - 1 - l)) buckets
  // Buckets of all levels, level 0 first; bucket j lists the facets
  // bucketFacets_[bucketStart_[j] .. bucketStart_[j + 1]), ascending.
  std::vector<std::uint32_t> bucketStart_;
  std::vector<std::uint32_t> bucketFacets_;
};
