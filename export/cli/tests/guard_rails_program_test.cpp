// The program's guard rails from the outside: each mistake a user can make
// that once passed as success or lost data gives its status and a message
// that says what to change, the model stays as it was and nothing is left
// behind. Also the messages of a run that meets an open outline.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

#include <pty.h>

#include "export/cli/tests/program_folder.h"
#include "model/tests/stl_builder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class GuardRails : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // A 10 mm cube standing 5 mm high: slices at z = 5, 4, 3, 2, 1 from the top.
    WriteBytes("box.stl", BuildStlBytes(BoxFacets({0, 0, 0}, {10, 10, 5}), "box"));
  }

  // Every name in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename() != "stderr.txt") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

struct GuardCase {
  const char* name;
  std::vector<std::string> args;  // "@" before a name: that file in the test folder
  int status;
  std::string message;  // a whole line of standard error, without its newline
};

TEST_F(GuardRails, MistakesAreRefusedWithTheirStatusAndNothingIsLost) {
  // Vertices that are not numbers: a NaN in the first facet, two infinities in the fifth.
  std::vector<TestFacet> broken = BoxFacets({0, 0, 0}, {10, 10, 5});
  broken[0].v[1].x = std::numeric_limits<float>::quiet_NaN();
  broken[4].v[2].z = std::numeric_limits<float>::infinity();
  broken[4].v[0].y = -std::numeric_limits<float>::infinity();
  WriteBytes("broken.stl", BuildStlBytes(broken));
  std::vector<TestFacet> oneNaN = BoxFacets({0, 0, 0}, {10, 10, 5});
  oneNaN[3].v[0].z = std::numeric_limits<float>::quiet_NaN();
  WriteBytes("nan.stl", BuildStlBytes(oneNaN));
  fs::create_hard_link(dir_ / "box.stl", dir_ / "same.pdf");
  fs::create_directory(dir_ / "folder.stl");
  const std::vector<std::string> inputs = Names();
  std::map<std::string, std::string> before;
  for (const std::string& name : inputs)
    if (name != "folder.stl") before[name] = ReadFile(dir_ / name);

  const std::string box = Path("box.stl");
  const GuardCase cases[] = {
      {"the output is the model",
       {"@box.stl", "-o", "@box.stl", "--format", "pdf", "--force"},
       5,
       "lamelor-export: " + box + ": this is the model file; the output would replace it"},
      {"the output is the model under another name",
       {"@box.stl", "-o", "@same.pdf", "--force"},
       5,
       "lamelor-export: " + Path("same.pdf") + ": this is the model file; the output would replace it"},
      {"a folder output named as the model",
       {"@box.stl", "-o", "@box.stl", "--format", "png", "--force"},
       5,
       "lamelor-export: " + box + ": this is the model file; the output would replace it"},
      // 1000 mm at 600 dpi lies far beyond A4's 4960 x 7015 pixels.
      {"an offset off the sheet",
       {"@box.stl", "-o", "@out.pdf", "--offset", "1000,1000"},
       3,
       "lamelor-export: the section does not fit the sheet at this offset: the model is 10.00 x 10.00 mm, at "
       "the offset 1000.00, 1000.00 mm it reaches 1010.00 x 1010.00 mm, and the sheet is 210.00 x 297.00 mm; "
       "give a smaller --offset, or --center"},
      // 201 mm is trunc(201 x 23.622047) = 4748 pixels = 200.998 mm; with the
      // cube's 236 pixels it reaches 4984 of A4's 4960.
      {"an offset that cuts the section at the edge",
       {"@box.stl", "-o", "@out.pdf", "--offset", "201,0"},
       3,
       "lamelor-export: the section does not fit the sheet at this offset: the model is 10.00 x 10.00 mm, at "
       "the offset 201.00, 0.00 mm it reaches 211.00 x 10.00 mm, and the sheet is 210.00 x 297.00 mm; give a "
       "smaller --offset, or --center"},
      // 1e-9 is the float 9.99999972e-10: 5 mm over it is 5000000141.4, beyond 32 bits.
      {"a slice count nobody means",
       {"@box.stl", "-o", "@out.pdf", "--increment", "1e-9"},
       2,
       "lamelor-export: the run would write about 5000000142 pages (the model has about 5000000142 slices at "
       "this increment), more than --max-pages allows (100000); give a larger --increment, --first and "
       "--last, or --max-pages 5000000142 to write them all"},
      {"more slices than --max-pages",
       {"@box.stl", "-o", "@out.pdf", "--max-pages", "4"},
       2,
       "lamelor-export: the run would write 5 pages (the model has 5 slices at this increment), more than "
       "--max-pages allows (4); give a larger --increment, --first and --last, or --max-pages 5 to write them "
       "all"},
      {"vertices that are not numbers",
       {"@broken.stl", "-o", "@out.pdf"},
       4,
       "lamelor-export: " + Path("broken.stl") + ": 3 vertices are not finite numbers"},
      {"one vertex that is not a number",
       {"@nan.stl", "-o", "@out.pdf"},
       4,
       "lamelor-export: " + Path("nan.stl") + ": 1 vertex is not a finite number"},
      // 10 x 1e38 is beyond the float range: the four corners at x = 10
      // become infinite, 18 of the 36 vertices of the 12 facets (3 + 3 + 3 + 6 + 3
      // on the five sides that touch x = 10).
      {"a scale beyond the float range",
       {"@box.stl", "-o", "@out.pdf", "--scale", "x:1e38"},
       2,
       "lamelor-export: after --scale and --rotate, 18 vertices are not finite numbers: a factor too large?"},
      {"first above last",
       {"@box.stl", "-o", "@out.pdf", "--first", "4", "--last", "2"},
       2,
       "lamelor-export: --first 4 is above --last 2"},
      {"a folder on standard output",
       {"@box.stl", "-o", "-", "--format", "png"},
       5,
       "lamelor-export: -o -: standard output takes a PDF only (--format pdf); png and svg write a folder"},
      {"a model that is absent", {"@absent.stl", "-o", "@out.pdf"}, 4,
       "lamelor-export: " + Path("absent.stl") + ": No such file or directory"},
      {"a model that is a folder", {"@folder.stl", "-o", "@out.pdf"}, 4,
       "lamelor-export: " + Path("folder.stl") + ": Is a directory"},
      {"a PDF into a folder",
       {"@box.stl", "-o", "@folder.stl", "--format", "pdf", "--force"},
       5,
       "lamelor-export: " + Path("folder.stl") + ": Is a directory (a PDF is written to a file: give its name)"},
      {"a PDF into a folder that is absent",
       {"@box.stl", "-o", "@absent/out.pdf"},
       5,
       "lamelor-export: " + Path("absent") + ": No such file or directory"},
      {"an increment that is not a number",
       {"@box.stl", "-o", "@out.pdf", "--increment", "abc"},
       2,
       "lamelor-export: --increment: 'abc' is not a number"},
      {"a scale factor that is not a number",
       {"@box.stl", "-o", "@out.pdf", "--scale", "x:abc"},
       2,
       "lamelor-export: --scale x:abc: 'abc' is not a number"},
      {"--center with --offset", {"@box.stl", "-o", "@out.pdf", "--center", "--offset", "5,5"}, 2,
       "lamelor-export: --offset excludes --center"},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(a.rfind('@', 0) == 0 ? Path(a.substr(1)) : a);
    const ProgramRun run = Run(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(("\n" + run.err).find("\n" + c.message + "\n"), std::string::npos) << run.err;
    // Nothing lost: every input as it was, no output, no temporary.
    EXPECT_EQ(Names(), inputs);
    for (const auto& [name, bytes] : before) EXPECT_EQ(ReadFile(dir_ / name), bytes) << name;
  }
  // The limits are limits, not refusals: at the edge the same runs write.
  EXPECT_EQ(Run({box, "-o", Path("out.pdf"), "--max-pages", "5"}).status, 0);
  // 200 mm is 4724 pixels; with the cube's 236 it reaches A4's 4960 exactly.
  EXPECT_EQ(Run({box, "-o", Path("edge.pdf"), "--offset", "200,0"}).status, 0);
}

TEST_F(GuardRails, StandardOutputTakesThePdf) {
  const ProgramRun run = Run({Path("box.stl"), "-o", "-", "--dpi", "100"}, Path("stdout.pdf"));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string pdf = ReadFile(dir_ / "stdout.pdf");
  EXPECT_EQ(pdf.substr(0, 8), "%PDF-1.4");
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
  // The same document as into a file: the writer streams, nothing is sought back.
  ASSERT_EQ(Run({Path("box.stl"), "-o", Path("file.pdf"), "--dpi", "100"}).status, 0);
  EXPECT_EQ(pdf, ReadFile(dir_ / "file.pdf"));
  EXPECT_FALSE(fs::exists(dir_ / "-"));

  // A full disk names what was being written.
  const ProgramRun full = Run({Path("box.stl"), "-o", "-", "--dpi", "100"}, "/dev/full");
  EXPECT_EQ(full.status, 5);
  EXPECT_NE(full.err.find("lamelor-export: standard output: No space left on device\n"), std::string::npos)
      << full.err;
}

TEST_F(GuardRails, OddRowsNameTheirSliceCountAndHeight) {
  // The cube without its +x side: every row of a section crosses only the
  // -x wall. At 25 dpi a row is 25.4 / 25 = 1.016 mm, from y = 0 up to the
  // last row below 10: nine rows after the first.
  std::vector<TestFacet> open = BoxFacets({0, 0, 0}, {10, 10, 5});
  open.erase(open.begin() + 6, open.begin() + 8);
  WriteBytes("open.stl", BuildStlBytes(open));
  const ProgramRun run = Run({Path("open.stl"), "-o", Path("out.pdf"), "--dpi", "25", "--first", "3",
                              "--last", "3", "--center"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string expected;
  for (const char* y : {"0", "1.016", "2.032", "3.048", "4.064", "5.08", "6.096", "7.112", "8.128", "9.144"})
    expected += std::string("lamelor-export: slice 3: row at y = ") + y +
                " mm has 1 crossing (an odd number: the row is left blank)\n";
  expected +=
      "lamelor-export: 1 slice has an outline that is not closed (rows with an odd number of crossings, or a "
      "single segment); --repair may close them\n";
  EXPECT_EQ(run.err, expected);
}

}  // namespace

namespace {

// On a terminal the run ends with what it did: slices, output, size, time.
TEST_F(GuardRails, ATerminalRunEndsWithWhatItWrote) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string terminal = ttyname(slave);
  const pid_t pid = StartExport({Path("box.stl"), "-o", Path("out.pdf"), "--dpi", "100"}, terminal);
  ASSERT_GT(pid, 0);
  close(slave);
  std::string said;
  char buffer[4096];
  // Read until the program closes its end (EIO on Linux once no one holds the terminal).
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  close(master);
  const ProgramRun run = FinishExport(pid, "/dev/null");
  ASSERT_EQ(run.status, 0) << said;
  const std::string kilobytes = std::to_string(fs::file_size(dir_ / "out.pdf") / 1000);
  const std::string last = "lamelor-export: 5 pages written to " + Path("out.pdf") + " (";
  const std::size_t at = said.rfind(last);
  ASSERT_NE(at, std::string::npos) << said;
  // A few kB of PDF, then the time in seconds; the terminal ends the line with CR LF.
  const std::string rest = said.substr(at + last.size());
  EXPECT_EQ(rest.rfind(kilobytes + ".", 0), 0u) << rest;
  EXPECT_NE(rest.find(" kB) in "), std::string::npos) << rest;
  EXPECT_EQ(rest.substr(rest.size() - 4), " s\r\n") << rest;
}

}  // namespace

namespace {

// The window's offset 0,0 leaves the section in the sheet's corner, where
// printers leave paper blank: one warning per run, and --center as the way out.
TEST_F(GuardRails, CenterPutsTheSectionInTheMiddleAndTheCornerIsWarnedOnce) {
  // 30 mm at 100 dpi is trunc(118.11) = 118 pixels, the cube's 10 mm
  // trunc(39.37) = 39: (118 - 39) / 2 = 39 pixels of paper on the left and top.
  const std::vector<std::string> common = {Path("box.stl"), "--paper", "30x30", "--dpi", "100"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = common;
    args.insert(args.end(), more.begin(), more.end());
    return Run(args);
  };
  const ProgramRun centred = with({"-o", Path("centred.pdf"), "--center"});
  ASSERT_EQ(centred.status, 0) << centred.err;
  EXPECT_EQ(centred.err, "");  // 39 pixels are 9.9 mm, outside the 8 mm margin
  ASSERT_EQ(with({"-o", Path("placed.pdf"), "--offset", "39,39", "--offset-unit", "px"}).status, 0);
  EXPECT_EQ(ReadFile(dir_ / "centred.pdf"), ReadFile(dir_ / "placed.pdf"));

  const ProgramRun corner = with({"-o", Path("corner.pdf")});
  ASSERT_EQ(corner.status, 0) << corner.err;
  EXPECT_EQ(corner.err,
            "lamelor-export: the section comes within 8.00 mm (--margin) of the sheet's edge, where many printers "
            "print nothing; --center or --offset moves it\n");
  // A section 5 mm in, with a 4 mm margin: clear of it, no warning.
  const ProgramRun clear = with({"-o", Path("clear.pdf"), "--offset", "5,5", "--margin", "4"});
  EXPECT_EQ(clear.status, 0);
  EXPECT_EQ(clear.err, "");
}

}  // namespace
