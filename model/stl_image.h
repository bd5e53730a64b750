// The in-memory model: a binary STL file image used in place.
//
// Layout (little-endian): 80 header bytes, a 32-bit facet count, then 50-byte
// facets of normal (12), three vertices (12 each) and a 2-byte attribute. The
// 50-byte stride leaves every second facet's floats only 2-byte aligned, so
// every field goes through memcpy-based accessors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace stl {
inline constexpr std::size_t kHeaderBytes = 80;
inline constexpr std::size_t kCountOffset = 80;
inline constexpr std::size_t kFirstFacetOffset = 84;
inline constexpr std::size_t kFacetBytes = 50;
inline constexpr std::size_t kVertexOffsets[3] = {12, 24, 36};
// Four facets: the smallest file the reader accepts.
inline constexpr std::size_t kMinimumFileBytes = kFirstFacetOffset + 4 * kFacetBytes;
}  // namespace stl

struct Float3 {
  float x = 0, y = 0, z = 0;
};

inline float LoadFloat32(const std::byte* p) {
  float v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void StoreFloat32(std::byte* p, float v) { std::memcpy(p, &v, sizeof v); }
inline std::uint32_t LoadUint32(const std::byte* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Byte offset of vertex k (0, 1, 2 for vertices 1, 2, 3) of facet i.
inline std::size_t VertexOffset(std::uint32_t facet, int k) {
  return stl::kFirstFacetOffset + stl::kFacetBytes * static_cast<std::size_t>(facet) + stl::kVertexOffsets[k];
}

inline Float3 LoadVertex(const std::byte* image, std::uint32_t facet, int k) {
  const std::byte* p = image + VertexOffset(facet, k);
  return {LoadFloat32(p), LoadFloat32(p + 4), LoadFloat32(p + 8)};
}
inline void StoreVertex(std::byte* image, std::uint32_t facet, int k, const Float3& v) {
  std::byte* p = image + VertexOffset(facet, k);
  StoreFloat32(p, v.x);
  StoreFloat32(p + 4, v.y);
  StoreFloat32(p + 8, v.z);
}

// The whole accepted file, byte for byte; empty (null, size 0) when no model.
struct StlImage {
  std::unique_ptr<std::byte[]> bytes;
  std::uint64_t size = 0;

  bool empty() const { return bytes == nullptr; }
  void Release() {
    bytes.reset();
    size = 0;
  }
};

// The facet count, read in place from bytes 80 to 83; the image must hold them.
inline std::uint32_t TriangleCount(const StlImage& image) {
  return LoadUint32(image.bytes.get() + stl::kCountOffset);
}
