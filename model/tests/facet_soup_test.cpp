#include "model/facet_soup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/tests/recording_sink.h"

namespace {

Float3 P(float x) { return {x, 2 * x, 3 * x}; }

// Facets given as corners and as indexed meshes, in any order, come out
// in the order they went in: in the soup's corners and in the image.
TEST(FacetSoup, CornersAndIndexedMeshesKeepTheirOrder) {
  FacetSoup soup;
  soup.Add(P(1), P(2), P(3));
  std::vector<Float3> firstVertices = {P(10), P(11), P(12), P(13)};
  std::vector<std::uint32_t> firstTriangles = {0, 1, 2, 3, 2, 1};
  soup.AddIndexed(firstVertices, firstTriangles);
  std::vector<Float3> secondVertices = {P(20), P(21), P(22)};
  std::vector<std::uint32_t> secondTriangles = {2, 0, 1};
  soup.AddIndexed(secondVertices, secondTriangles);
  // Taken over as they are, then joined with their indices moved on.
  EXPECT_EQ(soup.vertices.size(), 7u);
  const std::vector<Float3> beforeAdd = {P(1),  P(2),  P(3),  P(10), P(11), P(12),
                                         P(13), P(12), P(11), P(22), P(20), P(21)};
  std::vector<Float3> corners = soup.AllCorners();
  ASSERT_EQ(corners.size(), beforeAdd.size());
  EXPECT_EQ(std::memcmp(corners.data(), beforeAdd.data(), corners.size() * sizeof(Float3)), 0);

  // A facet added afterwards comes after them all.
  soup.Add(P(30), P(31), P(32));
  EXPECT_TRUE(soup.triangles.empty());
  std::vector<Float3> expected = beforeAdd;
  expected.insert(expected.end(), {P(30), P(31), P(32)});
  corners = soup.AllCorners();
  ASSERT_EQ(corners.size(), expected.size());
  EXPECT_EQ(std::memcmp(corners.data(), expected.data(), corners.size() * sizeof(Float3)), 0);

  StlImage image;
  RecordingSink sink;
  ASSERT_GT(StoreFacetSoup(soup, "soup", image, sink, "empty"), 0);
  ASSERT_EQ(TriangleCount(image), expected.size() / 3);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Float3 v =
        LoadVertex(image.bytes.get(), static_cast<std::uint32_t>(i / 3), static_cast<int>(i % 3));
    EXPECT_EQ(std::memcmp(&v, &expected[i], sizeof v), 0) << i;
  }
}

// The image of an indexed soup: every corner where its index says.
TEST(FacetSoup, IndexedImageAsCorners) {
  FacetSoup indexed, plain;
  std::vector<Float3> vertices;
  std::vector<std::uint32_t> triangles;
  for (int i = 0; i < 300000; ++i) vertices.push_back(P(static_cast<float>(i)));
  for (std::uint32_t i = 0; i + 2 < vertices.size(); i += 2) {
    triangles.insert(triangles.end(), {i + 2, i, i + 1});
    plain.Add(vertices[i + 2], vertices[i], vertices[i + 1]);
  }
  indexed.AddIndexed(vertices, triangles);
  StlImage a, b;
  RecordingSink sink;
  ASSERT_GT(StoreFacetSoup(indexed, "x", a, sink, "empty"), 0);
  ASSERT_GT(StoreFacetSoup(plain, "x", b, sink, "empty"), 0);
  ASSERT_EQ(a.size, b.size);
  EXPECT_EQ(std::memcmp(a.bytes.get(), b.bytes.get(), a.size), 0);
}

}  // namespace
