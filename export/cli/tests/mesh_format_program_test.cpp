// The program on models in other formats than STL: the same pages as the
// same facets in binary STL, and refusals that name the file, the format
// and the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "export/cli/tests/program_folder.h"
#include "model/tests/stl_builder.h"

namespace fs = std::filesystem;

namespace {

class MeshFormatProgram : public ProgramFolderTest {
 protected:

};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of a folder (or the one file), by name.
std::map<std::string, std::string> Outputs(const fs::path& path) {
  std::map<std::string, std::string> files;
  if (fs::is_directory(path)) {
    for (const auto& e : fs::directory_iterator(path))
      files[e.path().filename().string()] = ReadAll(e.path());
  } else {
    files[""] = ReadAll(path);
  }
  return files;
}

// The box of 12 facets as BoxFacets makes it, facet for facet, in OBJ.
std::string ObjOf(const std::vector<TestFacet>& facets) {
  std::string text = "# the same facets as the STL\n";
  char line[128];
  for (const TestFacet& f : facets)
    for (const Float3& v : f.v) {
      std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", v.x, v.y, v.z);
      text += line;
    }
  for (std::size_t i = 0; i < facets.size(); ++i)
    text += "f " + std::to_string(3 * i + 1) + " " + std::to_string(3 * i + 2) + " " +
            std::to_string(3 * i + 3) + "\n";
  return text;
}

// The same box as six quads in text PLY: triangulated by the reader.
std::string PlyQuadsOf(Float3 lo, Float3 hi) {
  char corners[512];
  std::snprintf(corners, sizeof corners,
                "%.9g %.9g %.9g\n%.9g %.9g %.9g\n%.9g %.9g %.9g\n%.9g %.9g %.9g\n"
                "%.9g %.9g %.9g\n%.9g %.9g %.9g\n%.9g %.9g %.9g\n%.9g %.9g %.9g\n",
                lo.x, lo.y, lo.z, hi.x, lo.y, lo.z, hi.x, hi.y, lo.z, lo.x, hi.y, lo.z, lo.x, lo.y, hi.z,
                hi.x, lo.y, hi.z, hi.x, hi.y, hi.z, lo.x, hi.y, hi.z);
  return std::string(
             "ply\nformat ascii 1.0\nelement vertex 8\nproperty float x\nproperty float y\nproperty float z\n"
             "element face 6\nproperty list uchar int vertex_indices\nend_header\n") +
         corners + "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 1 2 6 5\n4 2 3 7 6\n4 3 0 4 7\n";
}

// A box with faces at uneven heights, so that slices cross every side.
const Float3 kLow{1.25f, -3.5f, 0.3f}, kHigh{17.75f, 9.0f, 7.9f};

std::string StlBytes() {
  const std::vector<std::byte> bytes = BuildStlBytes(BoxFacets(kLow, kHigh), "box");
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Each model file is named model.EXT in a folder of its own; the name
// appears only as the PDF's title, where model.stl takes its place (of the
// same length, so every offset stays).
TEST_F(MeshFormatProgram, SamePagesAsTheSameFacetsInBinaryStl) {
  const struct {
    const char* file;
    std::string bytes;
    std::vector<const char*> formats;
  } models[] = {
      {"stl/model.stl", StlBytes(), {"pdf", "png", "svg"}},
      {"obj/model.obj", ObjOf(BoxFacets(kLow, kHigh)), {"pdf", "png", "svg"}},
      // Named .stl, read as OBJ by its content.
      {"lying/model.stl", ObjOf(BoxFacets(kLow, kHigh)), {"pdf", "png", "svg"}},
      // Quads cut by the reader: the same sections, so the same pixels.
      {"ply/model.ply", PlyQuadsOf(kLow, kHigh), {"pdf", "png"}},
  };
  std::map<std::string, std::map<std::string, std::string>> reference;
  for (const auto& m : models) {
    fs::create_directories(fs::path(Path(m.file)).parent_path());
    WriteText(m.file, m.bytes);
    for (const char* format : m.formats) {
      SCOPED_TRACE(std::string(m.file) + " as " + format);
      const std::string out =
          Path(std::string(m.file) + "." + format + (std::string(format) == "pdf" ? "" : "s"));
      const ProgramRun run =
          Run({Path(m.file), "-o", out, "--format", format, "--increment", "0.7", "--dpi", "150"});
      ASSERT_EQ(run.status, 0) << run.err;
      std::map<std::string, std::string> files = Outputs(out);
      // The PDF's title is the model's file name: the one place it appears.
      const std::string name = fs::path(m.file).filename().string();
      for (auto& [_, bytes] : files)
        for (std::size_t at = bytes.find("(" + name + ")"); at != std::string::npos;
             at = bytes.find("(" + name + ")", at + 1))
          bytes.replace(at + 1, name.size(), "model.stl");
      ASSERT_FALSE(files.empty());
      if (reference.count(format) == 0) {
        reference[format] = files;
        continue;
      }
      EXPECT_EQ(files.size(), reference[format].size());
      for (const auto& [file, bytes] : reference[format]) EXPECT_TRUE(files.at(file) == bytes) << file;
    }
  }
  // The 0.3 .. 7.9 mm box at 0.7 mm: 11 slices.
  EXPECT_EQ(reference["png"].size(), 11u);
}

TEST_F(MeshFormatProgram, UnreadableModelsNameFileFormatAndLibrary) {
  WriteText("bad.obj", "v 0 0 0\nv 1 0 0\nf 1 2 9\n");
  WriteText("lines.ply",
        "ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\nproperty float y\nproperty float z\n"
        "element edge 1\nproperty int vertex1\nproperty int vertex2\nend_header\n0 0 0\n1 0 0\n0 1\n");
  WriteText("bad.3mf", std::string("PK\x03\x04", 4) + "no package here");
  WriteText("obj-named.stl", "v 0 0 0\nv 1 0 0\nf 1 2 9\n");
  const struct {
    const char* file;
    const char* start;  // after "lamelor-export: PATH: "
  } cases[] = {
      {"bad.obj", "cannot read as OBJ (assimp 5."},
      {"lines.ply", "cannot read as PLY (assimp 5."},
      {"bad.3mf", "cannot read as 3MF (lib3mf 1."},
      {"obj-named.stl", "cannot read as OBJ (assimp 5."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ProgramRun run = Run({Path(c.file), "-o", Path("out.pdf")});
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_EQ(run.err.rfind("lamelor-export: " + Path(c.file) + ": " + c.start, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.find("triangles"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(fs::exists(Path("out.pdf")));
}

}  // namespace
