// Builds small binary STL images in memory for tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "model/stl_image.h"

struct TestFacet {
  Float3 v[3];
};

// The file bytes: header (padded with zeros to 80), count, facets with a zero
// normal and attribute. `count` defaults to the number of facets.
inline std::vector<std::byte> BuildStlBytes(const std::vector<TestFacet>& facets, const std::string& header = "test",
                                            std::int64_t count = -1) {
  std::vector<std::byte> bytes(stl::kFirstFacetOffset + stl::kFacetBytes * facets.size());
  std::memcpy(bytes.data(), header.data(), std::min<std::size_t>(header.size(), stl::kHeaderBytes));
  const std::uint32_t n = count < 0 ? static_cast<std::uint32_t>(facets.size()) : static_cast<std::uint32_t>(count);
  std::memcpy(bytes.data() + stl::kCountOffset, &n, 4);
  for (std::size_t i = 0; i < facets.size(); ++i)
    for (int k = 0; k < 3; ++k) StoreVertex(bytes.data(), static_cast<std::uint32_t>(i), k, facets[i].v[k]);
  return bytes;
}

// An image as the reader would leave it.
inline StlImage BuildStlImage(const std::vector<TestFacet>& facets) {
  const std::vector<std::byte> bytes = BuildStlBytes(facets);
  StlImage image;
  image.bytes = std::make_unique<std::byte[]>(bytes.size());
  std::memcpy(image.bytes.get(), bytes.data(), bytes.size());
  image.size = bytes.size();
  return image;
}

// A closed axis-aligned box as 12 facets.
inline std::vector<TestFacet> BoxFacets(Float3 lo, Float3 hi) {
  const Float3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                       {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  std::vector<TestFacet> facets;
  for (const auto& q : quads) {
    facets.push_back({{c[q[0]], c[q[1]], c[q[2]]}});
    facets.push_back({{c[q[0]], c[q[2]], c[q[3]]}});
  }
  return facets;
}
