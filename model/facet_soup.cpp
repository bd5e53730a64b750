/*
 * Implements the affine maps and the facet soup, and turns a soup into a binary STL image. A soup
 * holds plain corner facets first, then indexed facets; AddIndexed appends a mesh as indexed
 * facets, and Add writes those out as corners before adding its own. StoreFacetSoup reads facets
 * in that same order, corners then indexed, as FacetCount and AllCorners do. It checks the count
 * before releasing the old image, then fills the new one block by block on every core.
 */
#include "model/facet_soup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/image_buffer.h"
#include "model/parallel_for.h"
#include "model/texts.h"

bool Affine::IsIdentity() const {
  // All twelve entries, including the translation column, must match exactly; -0.0 counts as 0.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      if (m[r][c] != (r == c ? 1.0 : 0.0)) return false;
  return true;
}

Affine Affine::After(const Affine& inner) const {
  Affine out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      // The translation is this map's own plus this map's linear part applied to inner's
      // translation. With this map a shift of 5 in x and inner a scaling by 2, the new row 0 is
      // [2, 0, 0, 5], so (1, 0, 0) goes to 7.
      double sum = c == 3 ? m[r][3] : 0.0;
      for (int k = 0; k < 3; ++k) sum += m[r][k] * inner.m[k][c];
      out.m[r][c] = sum;
    }
  }
  return out;
}

Float3 Affine::Apply(const Float3& p) const {
  // The shortcut returns the point bit for bit, so the identity never rounds through double.
  if (IsIdentity()) return p;
  const double x = p.x, y = p.y, z = p.z;
  return {static_cast<float>(m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3]),
          static_cast<float>(m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3]),
          static_cast<float>(m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3])};
}

std::vector<Float3> FacetSoup::AllCorners() const {
  // Corners come first, then the indexed facets, which is the order StoreFacetSoup writes.
  std::vector<Float3> all = corners;
  all.reserve(corners.size() + triangles.size());
  for (const std::uint32_t index : triangles) all.push_back(vertices[index]);
  return all;
}

void FacetSoup::AddIndexed(std::vector<Float3>& meshVertices, std::vector<std::uint32_t>& meshTriangles) {
  if (meshTriangles.empty()) return;
  // The first indexed mesh is taken by swap rather than copied, and the caller's vectors receive
  // the soup's former ones.
  if (triangles.empty()) {
    vertices.swap(meshVertices);
    triangles.swap(meshTriangles);
    return;
  }
  const std::uint64_t offset = vertices.size();
  // The combined vertex count may be at most 2^32, so that every offset index fits in 32 bits.
  // Above that, for example 3e9 vertices held and 2e9 more, everything is written out as corners
  // instead.
  if (offset + meshVertices.size() > std::uint64_t{UINT32_MAX} + 1) {
    WriteOutIndexed();
    // Triangles are now empty, so a later AddIndexed starts a new indexed set after these corners,
    // and the order is kept.
    for (const std::uint32_t index : meshTriangles) corners.push_back(meshVertices[index]);
    return;
  }
  vertices.insert(vertices.end(), meshVertices.begin(), meshVertices.end());
  for (const std::uint32_t index : meshTriangles)
    triangles.push_back(static_cast<std::uint32_t>(offset + index));
}

void FacetSoup::WriteOutIndexed() {
  corners.reserve(corners.size() + triangles.size());
  for (const std::uint32_t index : triangles) corners.push_back(vertices[index]);
  // Swapping with empty vectors frees the capacity, which clear() would keep.
  std::vector<Float3>().swap(vertices);
  std::vector<std::uint32_t>().swap(triangles);
}

Affine Scaling(double factor) {
  Affine a;
  // Only the diagonal is set; the default Affine supplies zero off-diagonals and a zero
  // translation.
  for (int r = 0; r < 3; ++r) a.m[r][r] = factor;
  return a;
}

namespace {

// Large enough that starting a block costs nothing against its work.
constexpr std::size_t kFacetsPerBlock = 1 << 16;

Float3 UnitNormal(const Float3& a, const Float3& b, const Float3& c) {
  // The cross product (b − a) × (c − a) is taken in double, so the normal follows the corners'
  // order by the right-hand rule.
  const double ux = double{b.x} - a.x, uy = double{b.y} - a.y, uz = double{b.z} - a.z;
  const double vx = double{c.x} - a.x, vy = double{c.y} - a.y, vz = double{c.z} - a.z;
  const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  // !(length > 0) also catches NaN, so a degenerate or overflowing facet gets the zero normal.
  if (!(length > 0) || !std::isfinite(length)) return {};
  return {static_cast<float>(nx / length), static_cast<float>(ny / length), static_cast<float>(nz / length)};
}

}  // namespace

std::int64_t StoreFacetSoup(const FacetSoup& soup, const std::string& headerText, StlImage& image,
                            MessageSink& sink, const std::string& emptyMessage) {
  // Both refusals come before Release, which is what leaves the old image untouched on a result of
  // 0.
  const std::uint64_t count = soup.FacetCount();
  if (count == 0) {
    sink.ShowError(emptyMessage);
    return 0;
  }
  if (count > kMaxImageFacets) {
    sink.ShowError(emptyMessage + ": more than 4294967295 facets");
    return 0;
  }
  // Computed in 64 bits: the largest count, 4,294,967,295, gives about 214.7 GB, which fits here
  // but can exceed SIZE_MAX.
  const std::uint64_t size = stl::kFirstFacetOffset + stl::kFacetBytes * count;
  // The old image goes first, so that the two never need memory at once.
  image.Release();
  // The old image is already gone at this point, so this failure returns -1, not 0.
  if (size > static_cast<std::uint64_t>(SIZE_MAX)) {
    sink.ShowError(Texts().outOfMemory);
    return -1;
  }
  std::byte* bytes = NewImageBuffer(static_cast<std::size_t>(size));
  if (bytes == nullptr) {
    sink.ShowError(Texts().outOfMemory);
    return -1;
  }
  image.bytes.reset(bytes);
  image.size = size;
  // The header is zeroed first, so a 15-byte header text is followed by 65 zero bytes.
  std::memset(bytes, 0, stl::kHeaderBytes);
  std::memcpy(bytes, headerText.data(), std::min(headerText.size(), stl::kHeaderBytes));
  const std::uint32_t count32 = static_cast<std::uint32_t>(count);
  std::memcpy(bytes + stl::kCountOffset, &count32, sizeof count32);
  // Each facet's normal is its own: a million of them are written on every
  // core, a block of facets at a time.
  const std::uint64_t cornerFacets = soup.corners.size() / 3;
  // Each block writes only its own facets' 50-byte records, so the blocks share no writes.
  ParallelForRanges(
      static_cast<std::size_t>(count), kFacetsPerBlock, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
          Float3 corner[3];
          for (int k = 0; k < 3; ++k)
            corner[k] = i < cornerFacets ? soup.corners[3 * i + k]
                                         : soup.vertices[soup.triangles[3 * (i - cornerFacets) + k]];
          std::byte* facet = bytes + stl::kFirstFacetOffset + stl::kFacetBytes * i;
          const Float3 normal = UnitNormal(corner[0], corner[1], corner[2]);
          const float values[12] = {normal.x,    normal.y,    normal.z,    corner[0].x,
                                    corner[0].y, corner[0].z, corner[1].x, corner[1].y,
                                    corner[1].z, corner[2].x, corner[2].y, corner[2].z};
          std::memcpy(facet, values, sizeof values);
          // The 12 floats fill 48 bytes; these two attribute bytes complete the 50-byte record.
          facet[48] = facet[49] = std::byte{0};
        }
      });
  return static_cast<std::int64_t>(size);
}
