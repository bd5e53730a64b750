// The sheet options from the outside: the built program's files, names and
// messages, and the section's pixels in them against the run without options.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "export/cli/tests/program_folder.h"
#include "model/tests/model_files.h"

namespace fs = std::filesystem;

namespace {

struct GreyImage {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // 0 ink, 255 paper
  bool Ink(std::int32_t c, std::int32_t r) const {
    return pixels[static_cast<std::size_t>(r) * width + c] < 128;
  }
};

GreyImage ReadPng(const std::string& path) {
  GreyImage image;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
  png.format = PNG_FORMAT_GRAY;
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) return {};
  image.width = static_cast<std::int32_t>(png.width);
  image.height = static_cast<std::int32_t>(png.height);
  return image;
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

class SheetProgram : public ProgramFolderTest {
 protected:
  // The cube at 150 dpi on A4, to PNG files in `folder`, with `extra` options.
  ProgramRun Cube(const std::string& folder, std::vector<std::string> extra) {
    std::vector<std::string> args = {ModelPath("xyz-cube-20mm.stl"),
                                     "-o",
                                     Path(folder),
                                     "--format",
                                     "png",
                                     "--dpi",
                                     "150",
                                     "--offset",
                                     "40,60",
                                     "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(args);
  }
};

std::vector<std::string> SliceFiles(int count) {
  std::vector<std::string> names;
  for (int n = 1; n <= count; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "slice-%04d.png", n);
    names.push_back(name);
  }
  return names;
}

TEST_F(SheetProgram, SectionPixelsAsWithoutOptionsAndTheFilesEachOptionGives) {
  REQUIRE_MODEL_FILE("xyz-cube-20mm.stl");
  ASSERT_EQ(Cube("plain", {}).status, 0);
  // 40 mm and 60 mm at 150 dpi: 236.2 and 354.3 pixels; 20 mm: 118.1, so
  // columns 236..354 and rows 354..472 hold the section; the sheet is
  // 1240 x 1753 (210 and 297 mm).
  const std::int32_t kLeft = 236, kTop = 354, kSize = 119, kWidth = 1240;
  struct Case {
    const char* what;
    std::vector<std::string> options;
    bool mirrored;
    bool aidsOutside;  // more ink than the plain page outside the section
  };
  const Case cases[] = {
      {"label", {"--label"}, false, true},
      {"marks and dowels", {"--marks", "--dowels"}, false, true},
      {"mirror", {"--mirror"}, true, false},
      {"all three", {"--label", "--marks", "--mirror"}, true, true},
      {"overview", {"--overview"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = std::string("out-") + std::to_string(&c - cases);
    const ProgramRun run = Cube(folder, c.options);
    ASSERT_EQ(run.status, 0) << run.err;
    std::set<std::string> expected;
    for (const std::string& n : SliceFiles(20)) expected.insert(n);
    if (c.what == std::string("overview")) expected.insert("overview.png");
    EXPECT_EQ(Names(dir_ / folder), expected);
    for (int n = 1; n <= 20; n += 6) {
      SCOPED_TRACE(n);
      const std::string name = SliceFiles(20)[n - 1];
      const GreyImage plain = ReadPng(Path("plain/" + name)), sheet = ReadPng(Path(folder + "/" + name));
      ASSERT_EQ(sheet.width, kWidth);
      ASSERT_EQ(sheet.height, plain.height);
      bool extraInk = false;
      for (std::int32_t r = 0; r < plain.height; ++r)
        for (std::int32_t col = 0; col < kWidth; ++col) {
          const bool inSection = r >= kTop && r < kTop + kSize && col >= kLeft && col < kLeft + kSize;
          ASSERT_TRUE(inSection || !plain.Ink(col, r)) << "plain ink outside the section";
          // Mirrored, the sheet's column col shows the plain column kWidth - 1 - col.
          const std::int32_t from = c.mirrored ? kWidth - 1 - col : col;
          if (plain.Ink(from, r)) {
            ASSERT_TRUE(sheet.Ink(col, r)) << col << "," << r;
          } else if (sheet.Ink(col, r)) {
            const std::int32_t left = c.mirrored ? kWidth - kLeft - kSize : kLeft;
            // Aids keep at least a pixel away from the section's box.
            ASSERT_FALSE(r >= kTop - 1 && r <= kTop + kSize && col >= left - 1 && col <= left + kSize)
                << "an aid touches the section at " << col << "," << r;
            extraInk = true;
          }
        }
      EXPECT_EQ(extraInk, c.aidsOutside);
    }
  }
}

TEST_F(SheetProgram, NestingPutsTheTwentyCubeSlicesOnOneSheet) {
  REQUIRE_MODEL_FILE("xyz-cube-20mm.stl");
  const ProgramRun run = Cube("nest", {"--nest", "--overview"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Names(dir_ / "nest"), (std::set<std::string>{"overview.png", "slices-0001-0020.png"}));
  // A folder of these files is the program's own: --force replaces it.
  EXPECT_EQ(Cube("nest", {"--nest", "--overview"}).status, 5);
  EXPECT_EQ(Cube("nest", {"--nest", "--force"}).status, 0);
  EXPECT_EQ(Names(dir_ / "nest"), (std::set<std::string>{"slices-0001-0020.png"}));
}

TEST_F(SheetProgram, TilingSaysHowManySheetsEachSliceTakesAndNamesThem) {
  REQUIRE_MODEL_FILE("xyz-cube-20mm.stl");
  // 240 x 240 mm: two columns of 194 mm (A4 less two 8 mm margins), one row
  // of 281 mm; 20 mm high at 5 mm gives 4 slices.
  const ProgramRun run =
      Cube("tiles", {"--tile", "--label", "--scale", "x:12", "--scale", "y:12", "--increment", "5"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "lamelor-export: 2 sheets per slice\n");
  std::set<std::string> expected;
  for (int n = 1; n <= 4; ++n)
    for (int column = 1; column <= 2; ++column)
      expected.insert("slice-000" + std::to_string(n) + "-r1-c" + std::to_string(column) + ".png");
  EXPECT_EQ(Names(dir_ / "tiles"), expected);
  // Without --tile the same model is refused with the size message, status 3.
  const ProgramRun refused = Cube("too-big", {"--scale", "x:12", "--scale", "y:12"});
  EXPECT_EQ(refused.status, 3);
}

TEST_F(SheetProgram, TheContactSheetIsTheFirstPageOfAPdf) {
  REQUIRE_MODEL_FILE("xyz-cube-20mm.stl");
  const ProgramRun run = RunExport(
      {ModelPath("xyz-cube-20mm.stl"), "-o", Path("cube.pdf"), "--dpi", "150", "--overview", "--quiet"},
      Path("stderr.txt"));
  ASSERT_EQ(run.status, 0) << run.err;
  std::ifstream in(Path("cube.pdf"), std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The outline lists the pages in document order: its first entry is the
  // contact sheet, written last.
  const std::size_t first = pdf.find("/Title (");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(pdf.substr(first, 18), "/Title (Overview) ");
  EXPECT_NE(pdf.find("/Count 21"), std::string::npos);
}

TEST_F(SheetProgram, OptionsThatCannotGoTogetherAreBadArguments) {
  REQUIRE_MODEL_FILE("xyz-cube-20mm.stl");
  const std::vector<std::vector<std::string>> cases = {
      {"--tile", "--nest"},
      {"--dowels"},  // needs --marks
      {"--overlap", "-3", "--tile"},
  };
  for (const auto& options : cases) {
    SCOPED_TRACE(options[0]);
    EXPECT_EQ(Cube("bad", options).status, 2);
    EXPECT_FALSE(fs::exists(Path("bad")));
  }
}

}  // namespace
