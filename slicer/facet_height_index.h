// An index over the facets' height ranges, so that a cut visits only the
// facets that can reach its plane. Built once per load and per transform.
#pragma once

#include <cstdint>
#include <vector>

#include "model/stl_image.h"

class FacetHeightIndex {
 public:
  FacetHeightIndex() = default;
  static FacetHeightIndex Build(const StlImage& StlImage);

  // Appends to `facets`, in ascending order, every facet whose [zmin, zmax]
  // may contain z, and every facet whose heights are not all ordered numbers.
  void CandidateFacets(double z, std::vector<std::uint32_t>& facets) const;

  std::size_t MemoryBytes() const;

 private:
  // Implementation chosen by the slicer; see the .cpp.
  double base_ = 0, scale_ = 0;
  std::vector<std::uint32_t> bucketStart_;
  std::vector<std::uint32_t> bucketFacets_;
  std::vector<std::uint32_t> alwaysFacets_;
};
