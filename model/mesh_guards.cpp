#include "model/mesh_guards.h"

#include <charconv>
#include <memory>
#include <string>
#include <string_view>

#include "model/file_reading.h"

namespace {

// The first `limit` bytes of the file (fewer when it is shorter).
bool ReadStart(const std::string& path, std::size_t limit, std::string& text, std::uint64_t& fileSize) {
  const int fd = OpenModelFile(path, fileSize);
  if (fd < 0) return false;
  const FileCloser closer(fd);
  text.resize(fileSize < limit ? static_cast<std::size_t>(fileSize) : limit);
  text.resize(
      static_cast<std::size_t>(ReadAt(fd, reinterpret_cast<std::byte*>(text.data()), text.size(), 0)));
  return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next whitespace-separated word, past comments from '#' to the line's end.
std::string_view NextWord(std::string_view& text) {
  for (;;) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    if (text.empty() || text.front() != '#') break;
    const std::size_t end = text.find('\n');
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
  }
  std::size_t end = 0;
  while (end < text.size() && !IsSpace(text[end])) ++end;
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

bool ParseCount(std::string_view word, std::uint64_t& count) {
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), count);
  return error == std::errc() && end == word.data() + word.size();
}

// Where the header's end_header line begins, or npos. assimp 5.2.5 takes
// only a line that is that word alone, up to a blank or the line's end
// (after a NUL byte it never finds it: such a header is refused for that).
std::size_t EndHeaderLine(std::string_view text) {
  constexpr std::string_view kWord = "end_header";
  for (std::size_t at = text.find(kWord); at != std::string_view::npos; at = text.find(kWord, at + 1)) {
    const std::size_t after = at + kWord.size();
    const bool startsLine = at > 0 && (text[at - 1] == '\n' || text[at - 1] == '\0');
    if (startsLine && after < text.size() && IsSpace(text[after])) return at;
  }
  return std::string_view::npos;
}

// assimp 5.2.5's PLY importer never returns on a header without its
// "end_header" line: it seeks past the end of the file and tries again,
// forever (even on "ply\nformat ascii 1.0\nelement vertex 4\n"), and the
// same when a NUL byte stands anywhere before that line. The word
// elsewhere is no such line: in a comment or after other words on a line
// it hangs the same, and run into what follows it ("end_header\x03" then
// the data) too; "format binary_end_header" makes it read far past its
// buffer (a crash; all found by mesh_import_fuzz). And it
// makes room for every element a header announces before reading one, so
// a 100-byte file announcing 300 million vertices takes minutes and
// gigabytes before it fails: no element takes less than a byte.
bool PlyHeaderIsSound(const std::string& path, std::string& reason) {
  std::string start;
  std::uint64_t fileSize = 0;
  if (!ReadStart(path, kMaxPlyHeaderBytes, start, fileSize)) {
    reason = "the file cannot be opened";
    return false;
  }
  const std::size_t end = EndHeaderLine(start);
  if (end == std::string_view::npos) {
    reason = "the header has no end_header line";
    return false;
  }
  std::string_view header(start.data(), end);
  if (header.find('\0') != std::string_view::npos) {
    reason = "the header holds a NUL byte";
    return false;
  }
  std::uint64_t elements = 0;
  for (std::string_view word = NextWord(header); !word.empty(); word = NextWord(header)) {
    if (word != "element") continue;
    NextWord(header);
    std::uint64_t count = 0;
    if (ParseCount(NextWord(header), count)) elements += count > fileSize ? fileSize + 1 : count;
  }
  if (elements > fileSize) {
    reason = "the header announces more elements than the file has bytes";
    return false;
  }
  return true;
}

// assimp 5.2.5's OFF importer reads past its vertices (a crash) on face
// lines that are not a corner count followed by that many indices of
// existing vertices (found by mesh_import_fuzz). Every face line is checked
// first: lines after the counts, blank lines and comments left out, the
// vertices first, then the faces.
bool OffFacesAreSound(const std::string& path, std::uint64_t fileSize, std::uint64_t vertices,
                      std::uint64_t faces, std::string& reason) {
  std::string text;
  if (!ReadStart(path, static_cast<std::size_t>(fileSize), text, fileSize)) {
    reason = "the file cannot be opened";
    return false;
  }
  std::string_view rest(text);
  NextWord(rest);  // the keyword
  for (int i = 0; i < 3 && !rest.empty(); ++i) {
    // The three counts, then the end of their line.
    if (i == 2) {
      const std::size_t end = rest.find('\n');
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    } else {
      NextWord(rest);
    }
  }
  std::uint64_t line = 0;
  while (!rest.empty() && line < vertices + faces) {
    const std::size_t end = rest.find('\n');
    std::string_view words = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    const std::size_t hash = words.find('#');
    if (hash != std::string_view::npos) words = words.substr(0, hash);
    std::string_view probe = words;
    if (NextWord(probe).empty()) continue;
    if (line++ < vertices) continue;
    std::uint64_t corners = 0;
    if (!ParseCount(NextWord(words), corners)) break;
    for (std::uint64_t k = 0; k < corners; ++k) {
      std::uint64_t index = 0;
      if (!ParseCount(NextWord(words), index) || index >= vertices) {
        reason =
            "face " + std::to_string(line - vertices) + " is not a corner count and that many vertex indices";
        return false;
      }
    }
  }
  return true;
}

// The same for OFF: assimp 5.2.5 reserves the vertex and face counts of the
// header ("OFF\n2000000000 1 0\n" ran for over a minute and two gigabytes).
// A vertex line takes at least 6 bytes ("0 0 0\n"), a face line 2 ("0\n").
bool OffCountsFit(const std::string& path, std::string& reason) {
  std::string start;
  std::uint64_t fileSize = 0;
  if (!ReadStart(path, 4096, start, fileSize)) {
    reason = "the file cannot be opened";
    return false;
  }
  std::string_view text(start);
  const std::string_view keyword = NextWord(text);
  // The variants that put a dimension before the counts are left to assimp.
  if (keyword.find('n') != std::string_view::npos) return true;
  std::uint64_t vertices = 0, faces = 0;
  if (!ParseCount(NextWord(text), vertices) || !ParseCount(NextWord(text), faces)) return true;
  if (vertices > fileSize / 6 || faces > fileSize / 2 || 6 * vertices + 2 * faces > fileSize) {
    reason = "the header announces more vertices and faces than the file can hold";
    return false;
  }
  return OffFacesAreSound(path, fileSize, vertices, faces, reason);
}

}  // namespace

bool AcceptedByGuards(const std::string& path, MeshFormat format, std::string& reason) {
  if (format == MeshFormat::kPly) return PlyHeaderIsSound(path, reason);
  if (format == MeshFormat::kOff) return OffCountsFit(path, reason);
  return true;
}
