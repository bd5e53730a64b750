// Triangles gathered from a mesh file of any format, and their writing into
// the binary STL image every later step reads (model/stl_image.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/message_sink.h"
#include "model/stl_image.h"

// A 3 x 4 affine map in double, row r giving coordinate r:
// x' = m[0][0] x + m[0][1] y + m[0][2] z + m[0][3].
struct Affine {
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

  bool IsIdentity() const;
  // This map after `inner`: p -> this(inner(p)).
  Affine After(const Affine& inner) const;
  // Exact when the map is the identity (the point comes back untouched, even
  // non-finite); otherwise computed in double and rounded once to float.
  Float3 Apply(const Float3& p) const;
};

// An affine map that scales every coordinate by `factor`.
Affine Scaling(double factor);

struct FacetSoup {
  // Three corners per facet, in the file's order.
  std::vector<Float3> corners;
  // More facets after those, as three indices each into `vertices`: a fast
  // reader of a file that shares its vertices hands its facets over so,
  // rather than writing every corner out (three times the memory, written
  // and read once more before the image). Its thin facets are left out as
  // Add leaves them out, and nothing is added to `corners` after them.
  std::vector<Float3> vertices;
  std::vector<std::uint32_t> triangles;

  std::uint64_t FacetCount() const { return corners.size() / 3 + triangles.size() / 3; }
  // Every facet's three corners, in order.
  std::vector<Float3> AllCorners() const;
  // Keeps the facet unless two corners are the same point: such a facet has
  // no area and no inside, and a cut through it is a point.
  void Add(const Float3& a, const Float3& b, const Float3& c) {
    if (!Keeps(a, b, c)) return;
    if (!triangles.empty()) WriteOutIndexed();
    corners.push_back(a);
    corners.push_back(b);
    corners.push_back(c);
  }
  // Whether Add keeps the facet, for a reader that fills `corners` itself.
  static bool Keeps(const Float3& a, const Float3& b, const Float3& c) {
    return !SamePoint(a, b) && !SamePoint(b, c) && !SamePoint(a, c);
  }
  // A mesh's facets, thin ones already left out, after all the soup holds:
  // taken over as they are when the soup holds no indexed facets yet.
  void AddIndexed(std::vector<Float3>& meshVertices, std::vector<std::uint32_t>& meshTriangles);

 private:
  // The indexed facets as corners, so that more can follow in order.
  void WriteOutIndexed();
  static bool SamePoint(const Float3& a, const Float3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

// The largest facet count the image's 32-bit count can hold.
inline constexpr std::uint64_t kMaxImageFacets = 0xFFFFFFFFu;

// Replaces `image` by the soup's facets: `headerText` (cut to 80 bytes, zero
// padded), the count, and per facet its unit normal (zero for a facet too
// thin to have one), the three corners and attribute 0. Result as
// ReadAnyStlFile: the image size; 0 with the old image untouched when there
// is no facet or too many (message shown); -1 when the old image was
// released and the new one could not be had ("Out of memory").
std::int64_t StoreFacetSoup(const FacetSoup& soup, const std::string& headerText, StlImage& image,
                            MessageSink& sink, const std::string& emptyMessage);
