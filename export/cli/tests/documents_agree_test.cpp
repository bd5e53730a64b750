// --help, the README and the manual page describe one program: the same
// options and the same exit statuses in each, so that none of the three can
// fall behind the others unseen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "export/cli/tests/program_runner.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes. A file that cannot be opened gives empty text, so the comparisons
// below fail instead of throwing.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Keeps the first capture group of each match in a set, so order and repetition do not count: an
// option named three times in the README counts once.
std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    found.insert((*it)[1].str());
  return found;
}

// roff writes a hyphen as "\-".
std::string Unescaped(std::string roff) {
  // Erases only the backslash and searches again from the same place, so "\-\-force" becomes
  // "--force".
  for (std::size_t at = roff.find("\\-"); at != std::string::npos; at = roff.find("\\-", at)) roff.erase(at, 1);
  return roff;
}

struct Documents {
  std::string help, readme, manual;
};

Documents ReadDocuments() {
  Documents d;
  // A per-process folder keeps concurrent test runs from sharing files.
  const fs::path dir = fs::temp_directory_path() / ("lamelor-docs-test-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // Runs the built program with --help and captures its output in help.txt.
  const ProgramRun run = FinishExport(
      StartExport({"--help"}, (dir / "stderr.txt").string(), (dir / "help.txt").string()),
      (dir / "stderr.txt").string());
  EXPECT_EQ(run.status, 0) << run.err;
  d.help = ReadText(dir / "help.txt");
  fs::remove_all(dir);
  // The README's part on the export program, up to the next chapter.
  const std::string readme = ReadText(fs::path(LAMELOR_SOURCE_DIR) / "README.md");
  const std::size_t start = readme.find("\n## lamelor-export\n");
  // The README section runs to the next second-level heading, or to the end of the file if none
  // follows.
  const std::size_t end = readme.find("\n## ", start + 1);
  EXPECT_NE(start, std::string::npos);
  d.readme = readme.substr(start, end - start);
  d.manual = Unescaped(ReadText(fs::path(LAMELOR_SOURCE_DIR) / "packaging/man/lamelor-export.1"));
  return d;
}

TEST(Documents, HelpReadmeAndManualNameTheSameOptions) {
  const Documents d = ReadDocuments();
  // Two hyphens, then at least two characters starting and ending with a lowercase letter, so "-o"
  // and trailing hyphens are not matched. Any such word in prose counts too, so the README and
  // manual may not mention an option that --help lacks.
  const std::regex option(R"((--[a-z][a-z-]*[a-z]))");
  const std::set<std::string> help = Matches(d.help, option);
  // Guards against a reading that found nothing, which would make the equality checks pass
  // trivially.
  EXPECT_GT(help.size(), 25u);  // the reading found the options at all
  EXPECT_TRUE(help.count("--output") && help.count("--max-pages") && help.count("--center"));
  EXPECT_EQ(Matches(d.readme, option), help) << "README.md";
  EXPECT_EQ(Matches(d.manual, option), help) << "packaging/man/lamelor-export.1";
}

TEST(Documents, HelpReadmeAndManualListTheSameExitStatuses) {
  const Documents d = ReadDocuments();
  const std::size_t footer = d.help.find("Exit status:");
  ASSERT_NE(footer, std::string::npos);
  // Only the footer is searched, each status in the shape kExitStatuses uses: two spaces, the
  // number, two spaces.
  const std::set<std::string> help = Matches(d.help.substr(footer), std::regex(R"(\n  (\d+)  )"));
  const std::set<std::string> expected = {"0", "1", "2", "3", "4", "5", "6", "7", "129", "130", "141", "143"};
  EXPECT_EQ(help, expected);
  // The README lists statuses as table rows "| N |", and the manual as ".B N" lines within EXIT
  // STATUS up to the next .SH.
  EXPECT_EQ(Matches(d.readme, std::regex(R"(\n\| (\d+) \|)")), expected) << "README.md";
  const std::size_t section = d.manual.find(".SH EXIT STATUS");
  ASSERT_NE(section, std::string::npos);
  const std::size_t next = d.manual.find(".SH ", section + 1);
  EXPECT_EQ(Matches(d.manual.substr(section, next - section), std::regex(R"(\n\.B (\d+)\n)")), expected)
      << "packaging/man/lamelor-export.1";
}

}  // namespace
