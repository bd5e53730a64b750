// The cutter options through the built program: --kerf moves every outline
// half the cut away from the material (a 20 mm cube comes out 20.2 mm, a
// 20 mm hole 19.8 mm) and says what it closes, --cut-style hairline draws
// strokes in the cut and engrave colours, and the options a printed page
// has no use for are refused there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "export/cli/tests/program_folder.h"
#include "model/tests/stl_builder.h"

namespace fs = std::filesystem;

namespace {

constexpr double kTolerance = 1e-6;  // mm

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Two facets of the quad a-b-c-d.
void AddQuad(std::vector<TestFacet>& facets, Float3 a, Float3 b, Float3 c, Float3 d) {
  facets.push_back({{a, b, c}});
  facets.push_back({{a, c, d}});
}

// A square plate `side` wide and `height` high at the origin with a square
// hole `hole` wide at (holeX, holeY): outer walls, hole walls, and the frame
// between them on top and below.
std::vector<TestFacet> PlateWithHole(float side, float height, float holeX, float holeY, float hole) {
  const float x0 = holeX, y0 = holeY, x1 = holeX + hole, y1 = holeY + hole;
  std::vector<TestFacet> facets;
  const Float3 outer[4] = {{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}};
  const Float3 inner[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  const auto up = [&](Float3 p) { return Float3{p.x, p.y, height}; };
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    AddQuad(facets, outer[i], outer[j], up(outer[j]), up(outer[i]));          // outer wall
    AddQuad(facets, inner[j], inner[i], up(inner[i]), up(inner[j]));          // hole wall
    AddQuad(facets, outer[j], outer[i], inner[i], inner[j]);                  // bottom
    AddQuad(facets, up(outer[i]), up(outer[j]), up(inner[j]), up(inner[i]));  // top
  }
  return facets;
}

// The points of every subpath of every <path d="..."> in the document.
std::vector<std::vector<std::pair<double, double>>> PathRings(const std::string& text) {
  std::vector<std::vector<std::pair<double, double>>> rings;
  for (std::size_t at = 0; (at = text.find(" d=\"", at)) != std::string::npos;) {
    at += 4;
    const std::string d = text.substr(at, text.find('"', at) - at);
    std::size_t i = 0;
    while (i < d.size()) {
      const char command = d[i];
      if (command == 'M') rings.emplace_back();
      if (command == 'M' || command == 'L') {
        std::size_t used = 0;
        const double x = std::stod(d.substr(i + 1), &used);
        i += 1 + used + 1;
        const double y = std::stod(d.substr(i), &used);
        i += used;
        rings.back().emplace_back(x, y);
      }
      while (i < d.size() && (d[i] == ' ' || d[i] == 'Z')) ++i;
    }
  }
  return rings;
}

struct Box {
  double minX = std::numeric_limits<double>::max(), minY = minX, maxX = -minX, maxY = -minX;
  double Width() const { return maxX - minX; }
  double Height() const { return maxY - minY; }
};

Box BoxOf(const std::vector<std::pair<double, double>>& ring) {
  Box box;
  for (const auto& [x, y] : ring) {
    box.minX = std::min(box.minX, x);
    box.minY = std::min(box.minY, y);
    box.maxX = std::max(box.maxX, x);
    box.maxY = std::max(box.maxY, y);
  }
  return box;
}

class CutterProgram : public ProgramFolderTest {
 protected:

  std::string Model(const std::string& name, const std::vector<TestFacet>& facets) {
    WriteBytes(name, BuildStlBytes(facets));
    return Path(name);
  }
  // The one SVG of a run into `folder`.
  std::string OnlySvg(const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir_ / folder)) files.push_back(entry.path());
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? std::string() : ReadText(files[0]);
  }
};

struct KerfCase {
  const char* name;
  float hole;                  // 0: a solid cube
  double outerSize, holeSize;  // expected, mm
};

// The model is 20 mm high and cut once, at its middle (--increment 10,
// --first 2 --last 2: the plane at z 10 from the top).
TEST_F(CutterProgram, KerfMovesOutlinesHalfTheCutAwayFromTheMaterial) {
  const KerfCase cases[] = {
      {"cube, no kerf", 0, 20, 0},
      {"cube", 0, 20.2, 0},
      {"plate with a 20 mm hole", 20, 40.2, 19.8},
  };
  for (const bool kerf : {false, true}) {
    for (const KerfCase& c : cases) {
      if ((c.outerSize == 20) == kerf) continue;
      SCOPED_TRACE(c.name);
      const std::string model = c.hole == 0 ? Model("cube.stl", BoxFacets({0, 0, 0}, {20, 20, 20}))
                                            : Model("plate.stl", PlateWithHole(40, 20, 10, 10, c.hole));
      const std::string out =
          std::string("out-") + (kerf ? "kerf" : "plain") + (c.hole == 0 ? "-cube" : "-plate");
      std::vector<std::string> args = {model,      "-o",      (dir_ / out).string(),
                                       "--format", "svg",     "--increment",
                                       "10",       "--first", "2",
                                       "--last",   "2",       "--quiet"};
      if (kerf) args.insert(args.end(), {"--kerf", "0.2"});
      const ProgramRun run = Run(args);
      ASSERT_EQ(run.status, 0) << run.err;
      const auto rings = PathRings(OnlySvg(out));
      ASSERT_EQ(rings.size(), c.holeSize == 0 ? 1u : 2u);
      std::vector<Box> boxes;
      for (const auto& ring : rings) boxes.push_back(BoxOf(ring));
      std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.Width() > b.Width(); });
      EXPECT_NEAR(boxes[0].Width(), c.outerSize, kTolerance);
      EXPECT_NEAR(boxes[0].Height(), c.outerSize, kTolerance);
      // Every point on the box's edge; offset, the corners stay sharp: four points, the box's corners
      // (the cut also has a point where each wall's diagonal meets the plane).
      for (const auto& ring : rings) {
        const Box box = BoxOf(ring);
        if (kerf) {
          EXPECT_EQ(ring.size(), 4u);
        }
        for (const auto& [x, y] : ring) {
          const bool onX = std::abs(x - box.minX) < kTolerance || std::abs(x - box.maxX) < kTolerance;
          const bool onY = std::abs(y - box.minY) < kTolerance || std::abs(y - box.maxY) < kTolerance;
          EXPECT_TRUE(kerf ? onX && onY : onX || onY) << x << "," << y;
        }
      }
      if (c.holeSize == 0) continue;
      EXPECT_NEAR(boxes[1].Width(), c.holeSize, kTolerance);
      EXPECT_NEAR(boxes[1].Height(), c.holeSize, kTolerance);
      // The hole stays centred: the 10 mm wall lies between cut lines 10.2 mm apart.
      EXPECT_NEAR(boxes[1].minX - boxes[0].minX, 10.2, kTolerance);
      EXPECT_NEAR(boxes[0].maxY - boxes[1].maxY, 10.2, kTolerance);
    }
  }
}

TEST_F(CutterProgram, KerfSaysWhichSliceLosesAHoleOrMergesPieces) {
  // A 0.15 mm hole: the 0.1 mm each side of a 0.2 mm kerf closes it.
  const std::string model = Model("pin.stl", PlateWithHole(20, 20, 10, 10, 0.15f));
  const ProgramRun run = Run({model, "-o", (dir_ / "out").string(), "--format", "dxf", "--increment", "10",
                              "--kerf", "0.2", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("Warning - Slice 1: the 0.2 mm kerf closes 1 hole\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Warning - Slice 2: the 0.2 mm kerf closes 1 hole\n"), std::string::npos) << run.err;

  // Two blocks 0.1 mm apart: the cut between them is narrower than the kerf.
  std::vector<TestFacet> blocks = BoxFacets({0, 0, 0}, {10, 10, 20});
  const std::vector<TestFacet> second = BoxFacets({10.1f, 0, 0}, {20, 10, 20});
  blocks.insert(blocks.end(), second.begin(), second.end());
  const ProgramRun merged = Run({Model("blocks.stl", blocks), "-o", (dir_ / "merged").string(), "--format",
                                 "svg", "--increment", "10", "--last", "1", "--kerf", "0.2", "--quiet",
                                 "--offset", "10,10"});
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(merged.err, "lamelor-export: Warning - Slice 1: the 0.2 mm kerf merges 2 pieces into 1\n");
}

TEST_F(CutterProgram, HairlineStrokesOutlinesInTheCutColourAndLabelsInTheEngraveColour) {
  const std::string model = Model("plate.stl", PlateWithHole(40, 20, 10, 10, 20));
  const std::vector<std::string> common = {model, "--format", "svg", "--increment", "10",     "--first",
                                           "2",   "--last",   "2",   "--label",     "--quiet"};
  const auto runInto = [&](const std::string& folder, std::vector<std::string> extra) {
    std::vector<std::string> args = common;
    args.insert(args.end(), {"-o", (dir_ / folder).string()});
    args.insert(args.end(), extra.begin(), extra.end());
    const ProgramRun run = Run(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return OnlySvg(folder);
  };
  const std::string filled = runInto("default", {});
  EXPECT_EQ(runInto("filled", {"--cut-style", "filled"}), filled);
  EXPECT_NE(filled.find("fill-rule=\"evenodd\""), std::string::npos);

  const std::string hairline = runInto("hairline", {"--cut-style", "hairline"});
  EXPECT_NE(
      hairline.find("<g id=\"cut\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"0.01\">\n<path d=\"M"),
      std::string::npos)
      << hairline;
  EXPECT_NE(hairline.find("<g id=\"engrave\" fill=\"#0000ff\" stroke=\"none\""), std::string::npos);
  EXPECT_EQ(hairline.find("fill-rule"), std::string::npos);
  // The same outline, only drawn differently.
  EXPECT_EQ(PathRings(hairline), PathRings(filled));

  const std::string coloured = runInto(
      "coloured", {"--cut-style", "hairline", "--cut-colour", "00A000", "--engrave-colour", "#123456"});
  EXPECT_NE(coloured.find("<g id=\"cut\" fill=\"none\" stroke=\"#00a000\""), std::string::npos);
  EXPECT_NE(coloured.find("<g id=\"engrave\" fill=\"#123456\""), std::string::npos);
}

TEST_F(CutterProgram, CutterOptionsAreRefusedWhereTheyMeanNothing) {
  const std::string model = Model("cube.stl", BoxFacets({0, 0, 0}, {20, 20, 20}));
  const std::vector<std::vector<std::string>> refused = {
      {"-o", (dir_ / "a.pdf").string(), "--kerf", "0.2"},
      {"-o", (dir_ / "png").string(), "--format", "png", "--kerf", "0.2"},
      {"-o", (dir_ / "png").string(), "--format", "png", "--cut-style", "hairline"},
      {"-o", (dir_ / "dxf").string(), "--format", "dxf", "--cut-style", "hairline"},
      {"-o", (dir_ / "svg").string(), "--format", "svg", "--cut-colour", "00FF00"},
      {"-o", (dir_ / "svg").string(), "--format", "svg", "--cut-style", "hairline", "--engrave-colour",
       "blue"},
      {"-o", (dir_ / "svg").string(), "--format", "svg", "--kerf", "-0.2"},
      {"-o", (dir_ / "svg").string(), "--format", "svg", "--cut-style", "dotted"},
  };
  for (std::vector<std::string> args : refused) {
    args.insert(args.begin(), model);
    const ProgramRun run = Run(args);
    EXPECT_EQ(run.status, 2) << args[3] << " " << args.back() << "\n" << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "a.pdf") || fs::exists(dir_ / "png") || fs::exists(dir_ / "svg") ||
                 fs::exists(dir_ / "dxf"));
  }
}

}  // namespace
