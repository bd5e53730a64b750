// The program from the outside: exit statuses and messages for bad
// arguments and refused models, an existing output, an interrupted run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "export/cli/tests/program_folder.h"
#include "model/tests/stl_builder.h"

namespace fs = std::filesystem;

namespace {

class ExportProgram : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // A 10 mm cube standing 5 mm high.
    WriteBytes("box.stl", BuildStlBytes(BoxFacets({0, 0, 0}, {10, 10, 5}), "box"));
  }

  // Names in the folder other than the inputs: outputs and temporaries.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name != "box.stl" && name != "stderr.txt" && name != "tall.stl") names.push_back(name);
    }
    return names;
  }
};

struct BadCase {
  const char* name;
  std::vector<std::string> args;  // after MODEL -o OUTPUT
  int status;
  std::string message;  // a line standard error must hold
};

TEST_F(ExportProgram, BadArgumentsAndPageFitGiveTheirStatusAndMessage) {
  const BadCase cases[] = {
      {"unknown option", {"--frobnicate"}, 2, ""},
      {"axis",
       {"--scale", "w:2"},
       2,
       "lamelor-export: --scale: expected AXIS:FACTOR with AXIS x, y or z, got 'w:2'"},
      {"zero scale", {"--scale", "x:0"}, 2, "lamelor-export: The value of the scale should be different from 0"},
      {"scale text", {"--scale", "x:abc"}, 2, "lamelor-export: --scale x:abc: 'abc' is not a number"},
      {"empty scale", {"--scale", "y:"}, 2, "lamelor-export: --scale y:: '' is not a number"},
      {"angle not a number", {"--rotate", "z:abc"}, 2, "lamelor-export: 'abc' is not a valid number."},
      {"angle nan", {"--rotate", "x:nan"}, 2, "lamelor-export: 'nan' is not a valid number."},
      {"increment zero", {"--increment", "0"}, 2, "lamelor-export: The increment may not be less equals 0"},
      {"increment text", {"--increment", "abc"}, 2, "lamelor-export: --increment: 'abc' is not a number"},
      {"both directions", {"--from-top", "--from-bottom"}, 2, ""},
      {"first not a number",
       {"--first", "x1"},
       2,
       "lamelor-export: --first: expected a slice number, got 'x1'"},
      {"paper",
       {"--paper", "A6"},
       2,
       "lamelor-export: --paper: expected A3, A4, A5, Letter, Legal, Tabloid or WxH in mm, got 'A6'"},
      {"colour", {"--colour", "red"}, 2, "lamelor-export: --colour: expected RRGGBB, got 'red'"},
      {"offset",
       {"--offset", "1.5,2"},
       2,
       "lamelor-export: --offset: expected X,Y as whole numbers, got '1.5,2'"},
      {"offset unit", {"--offset-unit", "in"}, 2, ""},
      {"resolution", {"--dpi", "0"}, 3, "lamelor-export: The resolution of the printer is less than 1"},
      // 10 mm at 600 dpi is trunc(236.22) = 236 pixels; a 5 mm sheet holds 118.
      {"page too small",
       {"--paper", "5x200"},
       3,
       "lamelor-export: The size of the object is larger than the print area.\nSize available for printing: x = "
       "118 y = 4724\n"
       "Size of object: x = 236 y = 236\n"
       "lamelor-export: the model is 10.00 x 10.00 mm, the sheet 5.00 x 200.00 mm: give --tile to print each "
       "section over several sheets, a larger --paper, or a smaller --scale"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {Path("box.stl"), "-o", Path("out.pdf")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun run = Run(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (!c.message.empty()) {
      EXPECT_NE(run.err.find(c.message + "\n"), std::string::npos) << run.err;
    }
    EXPECT_TRUE(Leftovers().empty());
  }
}

// A model smaller than a pixel fits a sheet of no pixels; no format can
// hold such a sheet (the PNG writer failed on it as a write error).
TEST_F(ExportProgram, SheetOfNoPixelsIsRefusedAsTooSmall) {
  WriteBytes("tiny.stl", BuildStlBytes(BoxFacets({0, 0, 0}, {0.01f, 0.01f, 0.01f}), "tiny"));
  // 0.01 mm at 600 dpi is 0.24 pixels; 1 mm is 23.6.
  const struct {
    const char* output;
    const char* paper;
    const char* message;
  } cases[] = {
      {"out.pdf", "0.01x0.01", "x = 0 y = 0"},
      {"out-png", "1x0.01", "x = 23 y = 0"},
      {"out-svg", "0.01x1", "x = 0 y = 23"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const std::string format =
        fs::path(c.output).extension().empty() ? std::string(c.output).substr(4) : "pdf";
    const ProgramRun run =
        Run({Path("tiny.stl"), "-o", Path(c.output), "--format", format, "--paper", c.paper, "--quiet"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(
        run.err.find(std::string("lamelor-export: the sheet is less than a pixel at this resolution: ") +
                     c.message + "\n"),
        std::string::npos)
        << run.err;
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"tiny.stl"});
  }
}

TEST_F(ExportProgram, RefusedModelsGiveTheReadersMessage) {
  WriteText("text.stl", "solid cube\n");
  WriteBytes("short.stl", std::vector<std::byte>(100));
  std::vector<std::byte> mismatched = BuildStlBytes(BoxFacets({0, 0, 0}, {1, 1, 1}));
  mismatched.pop_back();
  WriteBytes("mismatched.stl", mismatched);
  fs::create_directory(dir_ / "folder.stl");
  // The system's reason where it has one, the reader's message otherwise; the path first.
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"absent.stl", "No such file or directory"},
      {"folder.stl", "Is a directory"},
      {"short.stl", "File too small to contain data"},
      {"mismatched.stl", "Number of triangles not matched the file size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ProgramRun run = Run({Path(c.file), "-o", Path("out.pdf")});
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_EQ(run.err, "lamelor-export: " + Path(c.file) + ": " + c.message + "\n");
  }
  EXPECT_FALSE(fs::exists(Path("out.pdf")));
}

TEST_F(ExportProgram, ExistingOutputIsReplacedOnlyWithForce) {
  WriteText("out.pdf", "keep me");
  fs::create_directory(dir_ / "pngs");
  WriteText("pngs/notes.txt", "mine");

  ProgramRun run = Run({Path("box.stl"), "-o", Path("out.pdf")});
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.err, "lamelor-export: " + Path("out.pdf") + ": the output exists (--force replaces it)\n");
  std::ifstream kept(Path("out.pdf"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");

  // A folder with files of its own is never replaced, not even with --force.
  run = Run({Path("box.stl"), "-o", Path("pngs"), "--format", "png", "--force", "--dpi", "50"});
  EXPECT_EQ(run.status, 5);
  EXPECT_TRUE(fs::exists(Path("pngs/notes.txt")));

  run = Run({Path("box.stl"), "-o", Path("out.pdf"), "--force"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::ifstream replaced(Path("out.pdf"));
  std::string head(8, '\0');
  replaced.read(head.data(), 8);
  EXPECT_EQ(head, "%PDF-1.4");
  // A folder of slices is replaced whole: a new run with fewer slices leaves no old one behind.
  run = Run({Path("box.stl"), "-o", Path("slices"), "--format", "png", "--dpi", "50"});
  EXPECT_EQ(run.status, 0) << run.err;
  run = Run(
      {Path("box.stl"), "-o", Path("slices"), "--format", "png", "--dpi", "50", "--force", "--last", "2"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_ / "slices")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"slice-0001.png", "slice-0002.png"}));
}

TEST_F(ExportProgram, NoSliceToWriteMakesNoOutput) {
  // From the top the 5 mm box has slices 1..5 at z = 5, 4, 3, 2, 1 (z = 0 is its bottom).
  const std::string message =
      "lamelor-export: no slice to write: the first slice is beyond the model's 5 slices at this increment; "
      "nothing written\n";
  const std::vector<std::vector<std::string>> cases = {
      {"-o", Path("out.pdf"), "--first", "6"},
      {"-o", Path("out.pdf"), "--first", "1000", "--from-bottom"},
      {"-o", Path("pngs"), "--format", "png", "--first", "6", "--dpi", "50"},
      {"-o", Path("pngs"), "--format", "png", "--first", "6", "--dpi", "50", "--overview", "--label"},
      {"-o", Path("cut"), "--format", "svg", "--first", "7"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args[1] + " " + args.back());
    std::vector<std::string> all = {Path("box.stl")};
    all.insert(all.end(), args.begin(), args.end());
    const ProgramRun run = Run(all);
    EXPECT_EQ(run.status, 6);
    EXPECT_EQ(run.err, message);
    EXPECT_TRUE(Leftovers().empty());
  }
  // An existing output stays as it was, --force or not; the last slice still gives a page.
  WriteText("out.pdf", "keep me");
  EXPECT_EQ(Run({Path("box.stl"), "-o", Path("out.pdf"), "--first", "6", "--force"}).status, 6);
  std::ifstream kept(Path("out.pdf"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
  EXPECT_EQ(Run({Path("box.stl"), "-o", Path("out.pdf"), "--first", "5", "--force"}).status, 0);
}

TEST_F(ExportProgram, InterruptedRunLeavesNoOutput) {
  // 100 mm high at 0.01 mm: ten thousand A4 pages, far more than the moment
  // the run is interrupted.
  WriteBytes("tall.stl", BuildStlBytes(BoxFacets({0, 0, 0}, {100, 100, 100}), "tall"));
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    for (const char* output : {"out.pdf", "pngs"}) {
      SCOPED_TRACE(testing::Message() << "signal " << signal << " into " << output);
      std::vector<std::string> args = {Path("tall.stl"), "-o", Path(output), "--increment", "0.01"};
      if (std::string(output) == "pngs") args.insert(args.end(), {"--format", "png"});
      const pid_t pid = StartExport(args, Path("stderr.txt"));
      ASSERT_GT(pid, 0);
      // Wait until pages are being written into the temporary output.
      bool writing = false;
      for (int i = 0; i < 400 && !writing; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        for (const auto& e : fs::directory_iterator(dir_)) {
          if (e.path().filename().string().find(".tmp-") == std::string::npos) continue;
          writing = e.is_directory() ? !fs::is_empty(e.path()) : fs::file_size(e.path()) > 10000;
        }
      }
      EXPECT_TRUE(writing);
      kill(pid, signal);
      const ProgramRun run = FinishExport(pid, Path("stderr.txt"));
      EXPECT_EQ(run.status, 128 + signal) << run.err;
      EXPECT_TRUE(Leftovers().empty());
    }
  }
}

}  // namespace

namespace {

TEST_F(ExportProgram, SvgFilesAreNamedWithNumberAndHeight) {
  // From the top the 5 mm box has slices 1..5 at z = 5, 4, 3, 2, 1.
  const ProgramRun run = Run({Path("box.stl"), "-o", Path("cut"), "--format", "svg"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_ / "cut")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"slice-0001-z5.00mm.svg", "slice-0002-z4.00mm.svg",
                                             "slice-0003-z3.00mm.svg", "slice-0004-z2.00mm.svg",
                                             "slice-0005-z1.00mm.svg"}));
}

}  // namespace
