// The piece options through the built program, on two boxes built here (a
// 40 x 30 mm block with room for holes and numbers, a 3 mm post too small
// for its number): the holes and numbers reach SVG and DXF, the packed run
// reports its sheets, and the options that cannot go together are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/cli/tests/program_folder.h"
#include "model/tests/stl_builder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// The layer of every `entity` of a DXF text: group code 0 starts an
// entity, the first code 8 after it names its layer.
std::vector<std::string> Layers(const std::string& text, const std::string& entity) {
  std::vector<std::string> layers;
  for (std::size_t at = 0; (at = text.find("\n" + entity + "\n", at)) != std::string::npos;) {
    at += entity.size() + 2;
    const std::size_t code = text.find("\n  8\n", at - 1);
    if (code == std::string::npos) break;
    const std::size_t start = code + 5;
    layers.push_back(text.substr(start, text.find('\n', start) - start));
  }
  return layers;
}

void AddQuad(std::vector<TestFacet>& facets, Float3 a, Float3 b, Float3 c, Float3 d) {
  facets.push_back({{a, b, c}});
  facets.push_back({{a, c, d}});
}

// A closed box from (x0, y0, 0) to (x1, y1, height), facing outwards.
void AddBox(std::vector<TestFacet>& facets, float x0, float y0, float x1, float y1, float height) {
  const Float3 low[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  const auto up = [&](Float3 p) { return Float3{p.x, p.y, height}; };
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    AddQuad(facets, low[i], low[j], up(low[j]), up(low[i]));
  }
  AddQuad(facets, low[3], low[2], low[1], low[0]);
  AddQuad(facets, up(low[0]), up(low[1]), up(low[2]), up(low[3]));
}

class PieceProgram : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    std::vector<TestFacet> facets;
    AddBox(facets, 0, 0, 40, 30, 20);
    AddBox(facets, 50, 0, 53, 3, 20);
    WriteBytes("boxes.stl", BuildStlBytes(facets));
    model_ = Path("boxes.stl");
  }
  ProgramRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), model_);
    return ProgramFolderTest::Run(args);
  }
  std::vector<fs::path> Files(const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir_ / folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  }

  std::string model_;
};

// Slices at 5 mm from the top: 1 to 4 cut both boxes (the plane of slice 1
// lies below the top faces). Every section of the block keeps a 4 mm wall
// around two 4 mm holes, so both holes go through every slice.
TEST_F(PieceProgram, HolesAreCutAndNumbersEngravedInSvgAndDxf) {
  for (const std::string format : {"svg", "dxf"}) {
    const ProgramRun run = Run({"-o", (dir_ / format).string(), "--format", format, "--increment", "5",
                                "--number-parts", "--align-holes", "2", "--hole-diameter", "4"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("hole 1 at x "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("hole 2 at x "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" mm: slices 1-4\n"), std::string::npos) << run.err;
    const std::vector<fs::path> files = Files(format);
    ASSERT_EQ(files.size(), 4u) << format;
    for (const fs::path& file : files) {
      const std::string text = ReadText(file);
      if (format == "svg") {
        EXPECT_EQ(Count(text, "<g id=\"holes\""), 1u) << file;
        EXPECT_EQ(Count(text, "<circle "), 2u) << file;
        EXPECT_EQ(Count(text, "<g id=\"engraving\""), 1u) << file;
      } else {
        EXPECT_EQ(Layers(text, "CIRCLE"), std::vector<std::string>(2, "CUT")) << file;
        const std::vector<std::string> lines = Layers(text, "LINE");
        EXPECT_GE(std::count(lines.begin(), lines.end(), "ENGRAVE"), 2) << file;
      }
    }
  }
}

TEST_F(PieceProgram, PackingReportsTheSheetsAgainstTheAreaBound) {
  for (const std::string format : {"png", "svg", "dxf"}) {
    const ProgramRun run = Run(
        {"-o", (dir_ / format).string(), "--format", format, "--increment", "5", "--pack", "--dpi", "100"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("1 sheet used (area bound 1)\n"), std::string::npos) << run.err;
    const std::vector<fs::path> files = Files(format);
    ASSERT_EQ(files.size(), 1u) << format;
    EXPECT_EQ(files[0].filename().string(), "sheet-001." + format);
    // A packed folder is the program's own: --force replaces it.
    EXPECT_EQ(Run({"-o", (dir_ / format).string(), "--format", format, "--increment", "5", "--pack", "--dpi",
                   "100", "--force"})
                  .status,
              0);
  }
  // A piece larger than the sheet inside its margin.
  const ProgramRun run = Run({"-o", (dir_ / "small.pdf").string(), "--increment", "5", "--pack", "--paper",
                              "50x50", "--dpi", "100"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_NE(run.err.find("pieces larger than the sheet inside its margin: 1,"), std::string::npos) << run.err;
}

TEST_F(PieceProgram, OptionsThatCannotGoTogetherAreRefused) {
  const std::vector<std::vector<std::string>> refused = {
      {"--pack", "--nest"},
      {"--pack", "--label"},
      {"--pack", "--tile"},
      {"--number-parts", "--tile"},
      {"--align-holes", "2", "--mirror"},
      {"--hole-diameter", "3"},
      {"--align-holes", "0"},
  };
  for (const std::vector<std::string>& options : refused) {
    std::vector<std::string> args = {"-o", (dir_ / "out.pdf").string()};
    args.insert(args.end(), options.begin(), options.end());
    const ProgramRun run = Run(args);
    EXPECT_EQ(run.status, 2) << options[0] << " " << options[1];
    EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));
  }
}

}  // namespace
