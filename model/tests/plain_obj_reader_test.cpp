#include "model/plain_obj_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "model/assimp_mesh_reader.h"

namespace {

namespace fs = std::filesystem;

class PlainObjTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lamelor-plain-obj-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& text) {
    const std::string path = dir_ + "/model.obj";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string dir_;
};

// Every corner form, a negative index, comments, groups, normals, texture
// coordinates, a line and a point: what exporters write. The plain path
// and assimp must give the same triangles.
const char kPlain[] =
    "# exported\r\nmtllib parts.mtl\no first\nv 0 0 0\nv 2.5 0 0\nv 0 -1.25 0\nv 0 0 4\n"
    "vn 0 0 1\nvt 0.5 0.5\ng side\nusemtl red\ns off\n"
    "f 1 3 2\nf 1/1 2/1 4/1\nf 2//1 3//1 4//1\nf -4/1/1 -1/1/1 -2/1/1\nl 1 2\np 3\n";

TEST_F(PlainObjTest, SameTrianglesAsAssimp) {
  const std::string path = Write(kPlain);
  FacetSoup plain, library;
  ASSERT_EQ(ReadPlainObj(path, plain), PlainObj::kRead);
  std::string reason;
  ASSERT_TRUE(ReadWithAssimp(path, MeshFormat::kObj, library, reason)) << reason;
  ASSERT_EQ(plain.FacetCount(), 4u);
  const std::vector<Float3> corners = plain.AllCorners();
  ASSERT_EQ(library.corners.size(), corners.size());
  for (std::size_t i = 0; i < corners.size(); ++i) {
    EXPECT_EQ(corners[i].x, library.corners[i].x) << i;
    EXPECT_EQ(corners[i].y, library.corners[i].y) << i;
    EXPECT_EQ(corners[i].z, library.corners[i].z) << i;
  }
  // The last face by negative indices: vertices 1, 4, 3.
  EXPECT_EQ(corners[9].x, 0.0f);
  EXPECT_EQ(corners[10].z, 4.0f);
  EXPECT_EQ(corners[11].y, -1.25f);
}

// Whatever needs assimp's judgement leaves the soup alone.
TEST_F(PlainObjTest, StepsAsideForAnythingElse) {
  const char* cases[] = {
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n",     // a quad: assimp's triangulation
      "v 0 0 0 1\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",              // a weight after the position
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n",                // an index beyond the vertices
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 0\n",                // index 0
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n",                  // two corners
      "v 0 0 0\nv 1 0 0\nv 0 1 0\ncurv 0 1 1 2\nf 1 2 3\n",  // a free-form curve
      "v 0 0 x\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",                // not a number
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2\n",                  // no triangle at all
  };
  for (const char* text : cases) {
    FacetSoup soup;
    EXPECT_EQ(ReadPlainObj(Write(text), soup), PlainObj::kNotPlain) << text;
    EXPECT_TRUE(soup.corners.empty() && soup.vertices.empty() && soup.triangles.empty()) << text;
  }
}

// A file read in parts gives what it gives read whole: the parts' vertex
// counts place negative and positive indices, an index to a vertex only a
// later part holds is out of range, thin facets are left out wherever they
// are. Random files of a few dozen lines, cut into parts from a byte to
// the whole file.
TEST(PlainObjParts, SameResultWhateverTheParts) {
  std::mt19937 random(19);
  for (int file = 0; file < 300; ++file) {
    std::string text;
    int vertices = 0;
    const int lines = 1 + static_cast<int>(random() % 40);
    for (int l = 0; l < lines; ++l) {
      const unsigned kind = random() % 10;
      if (kind < 4) {
        // Few distinct values, so that some facets come out thin.
        text += "v " + std::to_string(random() % 3) + " " + std::to_string(random() % 2) + ".5 -" +
                std::to_string(random() % 2) + "\n";
        ++vertices;
      } else if (kind < 8) {
        text += "f";
        for (int k = 0; k < 3; ++k) {
          // Now and then one past the vertices read so far, either way.
          const int span = vertices + (random() % 30 == 0);
          const int index = span == 0 ? 1 : static_cast<int>(random() % span) + 1;
          text += " " + std::to_string(random() % 2 ? index : -index) + (random() % 4 == 0 ? "//1" : "");
        }
        text += random() % 5 == 0 ? "\r\n" : "\n";
      } else if (kind == 8) {
        text += random() % 2 ? "# a v line 1 2 3\n" : "vn 0 0 1\n";
      } else {
        text += random() % 2 ? "\n" : "  \t\n";
      }
    }
    FacetSoup whole;
    const PlainObj expected = ReadPlainObjText(text, text.size() + 1, whole);
    for (const std::size_t partBytes : {1, 2, 3, 7, 16, 64}) {
      FacetSoup parts;
      ASSERT_EQ(ReadPlainObjText(text, partBytes, parts), expected) << partBytes << "\n" << text;
      const std::vector<Float3> a = parts.AllCorners(), b = whole.AllCorners();
      ASSERT_EQ(a.size(), b.size()) << partBytes << "\n" << text;
      for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_TRUE(std::memcmp(&a[i], &b[i], sizeof(Float3)) == 0) << i << "\n" << text;
    }
  }
}

}  // namespace
