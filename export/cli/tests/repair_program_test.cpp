// --repair from the outside: the pages of a broken model repaired, the pages
// of sound models unchanged bit for bit, the summary line, the detail of
// --verbose, and the repaired SVG outlines.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "export/cli/tests/program_folder.h"
#include "model/tests/model_files.h"
#include "model/tests/stl_builder.h"

namespace fs = std::filesystem;

namespace {

int InkOfPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return -1;
  png.format = PNG_FORMAT_GRAY;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) return -1;
  int ink = 0;
  for (std::uint8_t p : pixels) ink += p < 128;
  return ink;
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> Files(const fs::path& folder) {
  std::set<fs::path> sorted;
  for (const auto& e : fs::directory_iterator(folder)) sorted.insert(e.path());
  return {sorted.begin(), sorted.end()};
}

class RepairProgram : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // Two cubes overlapping on 1 mm by 1 mm, the second with every facet
    // reversed. At 254 dpi pixels are 0.1 mm from the model's corner (0, 0):
    // the first cube covers rows 0 to 20 (y = 0 to 2.0; the row on its lower
    // edge counts) and columns 0 to 19 (x = 0 to 2.05), 420 pixels; the
    // second rows 11 to 30 (y = 1.1 to 3.0) and columns 10 to 29, 400; they
    // share rows 11 to 20 and columns 10 to 19, 100.
    std::vector<TestFacet> facets = BoxFacets({0, 0, 0}, {2.05f, 2.05f, 1});
    for (TestFacet f : BoxFacets({1.05f, 1.05f, 0}, {3.05f, 3.05f, 1})) {
      std::swap(f.v[1], f.v[2]);
      facets.push_back(f);
    }
    WriteBytes("overlap.stl", BuildStlBytes(facets, "overlap"));
  }

};

TEST_F(RepairProgram, OverlappingShellsAreUnitedOnEveryPage) {
  const std::vector<std::string> common = {Path("overlap.stl"), "--format", "png",    "--dpi", "254",
                                           "--increment",       "0.25",     "--quiet"};
  std::vector<std::string> plain = common, repaired = common;
  plain.insert(plain.end(), {"-o", Path("plain")});
  repaired.insert(repaired.end(), {"-o", Path("repaired"), "--repair", "--verbose"});
  ASSERT_EQ(Run(plain).status, 0);
  const ProgramRun run = Run(repaired);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<fs::path> plainPages = Files(dir_ / "plain"), repairedPages = Files(dir_ / "repaired");
  ASSERT_EQ(plainPages.size(), repairedPages.size());
  int inked = 0;
  for (std::size_t i = 0; i < plainPages.size(); ++i) {
    SCOPED_TRACE(plainPages[i].filename().string());
    const int before = InkOfPng(plainPages[i].string()), after = InkOfPng(repairedPages[i].string());
    if (before == 0 && after == 0) continue;
    // The union, 420 + 400 - 100; the even-odd rule leaves the overlap white.
    EXPECT_EQ(after, 720);
    EXPECT_EQ(before, 620);
    ++inked;
  }
  EXPECT_GE(inked, 3);
  // One line per repaired slice, the shells, then the summary.
  std::istringstream lines(run.err);
  std::vector<std::string> said;
  const std::string prefix = "lamelor-export: ";
  for (std::string line; std::getline(lines, line);) {
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    // The run's one warning about the sheet's edge is not the repair's.
    if (line.find("(--margin)") == std::string::npos) said.push_back(line.substr(prefix.size()));
  }
  ASSERT_GE(said.size(), 3u);
  // At the top the cut meets the second cube only in the top edges of its two sides along y.
  EXPECT_EQ(said[0], "slice 1: 2 segments of turned facets, 2 shells overlapping on 10 rows");
  EXPECT_EQ(said[said.size() - 2],
            "repair: 2 shells (2 closed), 0 facets turned to agree with its shell, 1 shell turned over, "
            "0 cavities kept");
  EXPECT_EQ(said.back(), "repaired " + std::to_string(inked) + " of " + std::to_string(plainPages.size()) +
                             " slices: 0 gaps closed, 2 shells merged, 1 shell turned over");
}

TEST_F(RepairProgram, RepairedSvgHoldsClosedLoopsFilledNonzero) {
  ASSERT_EQ(Run({Path("overlap.stl"), "-o", Path("svg"), "--format", "svg", "--increment", "0.5", "--repair",
                 "--quiet"})
                .status,
            0);
  ASSERT_EQ(
      Run({Path("overlap.stl"), "-o", Path("plain"), "--format", "svg", "--increment", "0.5", "--quiet"})
          .status,
      0);
  for (const fs::path& file : Files(dir_ / "svg")) {
    const std::string text = FileText(file);
    if (text.find("<path") == std::string::npos) continue;
    EXPECT_NE(text.find("fill-rule=\"nonzero\""), std::string::npos) << file;
    EXPECT_EQ(text.find("<polyline"), std::string::npos) << file;
  }
  for (const fs::path& file : Files(dir_ / "plain")) {
    EXPECT_EQ(FileText(file).find("nonzero"), std::string::npos);
  }
}

TEST_F(RepairProgram, CloseGapsNeedsRepair) {
  const ProgramRun run = Run({Path("overlap.stl"), "-o", Path("out.pdf"), "--close-gaps", "0.1"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--repair"), std::string::npos) << run.err;
}

// Sound models: every page with --repair is the page without, byte for
// byte, with each sheet option as well.
TEST_F(RepairProgram, SoundModelsGiveTheSamePages) {
  REQUIRE_MODEL_FILE("xyz-cube-20mm.stl");
  struct Case {
    const char* model;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"xyz-cube-20mm.stl", {"--format", "png", "--increment", "0.3", "--dpi", "300"}},
      {"torus.stl", {"--format", "png", "--increment", "0.5", "--dpi", "300", "--label", "--marks"}},
      {"stepped-part.stl", {"--format", "png", "--increment", "0.5", "--dpi", "150", "--nest", "--overview"}},
      {"cylinder.stl",
       {"--format", "png", "--increment", "1", "--dpi", "300", "--mirror", "--paper", "50x50", "--tile"}},
      {"robot-support-750k.stl", {"--format", "pdf", "--increment", "1"}},
  };
  int compared = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    for (const bool repair : {false, true}) {
      std::vector<std::string> args = {ModelPath(c.model), "-o", Path(repair ? "repaired" : "plain"),
                                       "--quiet"};
      if (std::string(c.options[1]) == "pdf") args[2] += ".pdf";
      args.insert(args.end(), c.options.begin(), c.options.end());
      if (repair) args.push_back("--repair");
      const ProgramRun run = Run(args);
      ASSERT_EQ(run.status, 0) << run.err;
      // The robot has a gap of a micrometre in one slice at 1 mm, too small to change a pixel.
      if (repair && std::string(c.model) != "robot-support-750k.stl") {
        EXPECT_NE(run.err.find("repaired 0 of "), std::string::npos) << run.err;
      }
    }
    if (std::string(c.options[1]) == "pdf") {
      EXPECT_EQ(FileText(dir_ / "plain.pdf"), FileText(dir_ / "repaired.pdf"));
      fs::remove(dir_ / "plain.pdf");
      fs::remove(dir_ / "repaired.pdf");
    } else {
      const std::vector<fs::path> plain = Files(dir_ / "plain"), repaired = Files(dir_ / "repaired");
      ASSERT_EQ(plain.size(), repaired.size());
      for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(plain[i].filename(), repaired[i].filename());
        EXPECT_EQ(FileText(plain[i]), FileText(repaired[i])) << plain[i].filename();
        ++compared;
      }
      fs::remove_all(dir_ / "plain");
      fs::remove_all(dir_ / "repaired");
    }
  }
  EXPECT_GT(compared, 50);
}

}  // namespace
