#include "model/mesh_guards.h"

#include <algorithm>
#include <charconv>
#include <limits>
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

// The OFF header as assimp 5.2.5 reads it. The keyword is optional ("3 1 0"
// alone is a header), the letters that may stand before "OFF" (ST, C, N, 4,
// n) count even without it, a comment ends at '\r' as well as '\n', and a
// count is the digits a word starts with, wrapping at 32 bits
// ("2000000000x" is 2000000000). A guard that read it any other way let
// "666666666 3" (an .off file of 11 bytes) through to an 8 GB allocation
// (found by mesh_import_fuzz).
struct OffHeader {
  std::uint32_t dimensions = 3;
  std::uint32_t vertices = 0;
  std::uint32_t faces = 0;
  // From the first vertex line on.
  std::string_view body;
};

// Past blanks, line ends and comment lines, to the header's next word.
void SkipToOffWord(std::string_view& text) {
  for (;;) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    if (text.empty() || text.front() != '#') return;
    const std::size_t end = text.find_first_of("\r\n");
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
  }
}

// The number the digits at the front make, as assimp reads a count: 0 when
// there is none, wrapping at 32 bits.
std::uint32_t LeadingCount(std::string_view& text) {
  std::uint32_t value = 0;
  while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
    value = value * 10 + static_cast<std::uint32_t>(text.front() - '0');
    text.remove_prefix(1);
  }
  return value;
}

bool SkipPrefix(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// False when assimp turns the header down itself, before it makes room.
bool ReadOffHeader(std::string_view text, OffHeader& header) {
  SkipToOffWord(text);
  SkipPrefix(text, "ST");
  SkipPrefix(text, "C");
  SkipPrefix(text, "N");
  SkipPrefix(text, "4");
  const bool hasDimension = SkipPrefix(text, "n");
  const bool hasKeyword = SkipPrefix(text, "OFF");
  SkipToOffWord(text);
  if (!hasKeyword && (text.empty() || text.front() < '0' || text.front() > '9')) return false;
  if (hasDimension) {
    header.dimensions = LeadingCount(text);
    if (header.dimensions > 3) return false;
    SkipToOffWord(text);
  }
  SkipToOffWord(text);
  header.vertices = LeadingCount(text);
  SkipToOffWord(text);
  header.faces = LeadingCount(text);
  SkipToOffWord(text);
  LeadingCount(text);  // the edges, unused
  SkipToOffWord(text);
  header.body = text;
  return header.vertices != 0 && header.faces != 0;
}

// The next line as assimp 5.2.5's OFF importer takes it: lines end at '\r',
// '\n' or '\f', blank ones are passed over but comments are lines, and a
// line longer than its buffer is taken in pieces.
bool NextOffLine(std::string_view& text, std::string_view& line) {
  constexpr std::size_t kLineBuffer = 4096;
  const auto isEnd = [](char c) { return c == '\r' || c == '\n' || c == '\f'; };
  while (!text.empty() && isEnd(text.front())) text.remove_prefix(1);
  if (text.empty()) return false;
  std::size_t end = 0;
  while (end < text.size() && end < kLineBuffer && !isEnd(text[end])) ++end;
  line = text.substr(0, end);
  text.remove_prefix(end);
  return true;
}

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

// assimp 5.2.5's OFF importer counts a face line without a corner count
// from 1 to 9 off the faces it keeps, but reads another line in its place:
// more such lines than faces and the count wraps round, and what reads the
// faces next reads far past them (a crash, found by mesh_import_fuzz).
// Faces with indices that are missing or of no vertex are refused as well:
// assimp would quietly make them corners of its first or last vertex.
// Every line is read the way assimp reads it: the vertices first, then the
// faces.
bool OffFacesAreSound(const OffHeader& header, std::string& reason) {
  std::string_view rest = header.body, line;
  for (std::uint32_t i = 0; i < header.vertices; ++i)
    if (!NextOffLine(rest, line)) return true;
  std::uint64_t skipped = 0;
  for (std::uint32_t face = 1; face <= header.faces && NextOffLine(rest, line);) {
    SkipBlanks(line);
    const std::uint32_t corners = LeadingCount(line);
    if (corners == 0 || corners > 9) {
      if (++skipped > header.faces) {
        reason = "more face lines without a corner count from 1 to 9 than the header announces faces";
        return false;
      }
      continue;
    }
    for (std::uint32_t k = 0; k < corners; ++k) {
      SkipBlanks(line);
      const bool isNumber = !line.empty() && line.front() >= '0' && line.front() <= '9';
      if (!isNumber || LeadingCount(line) >= header.vertices) {
        reason = "face " + std::to_string(face) + " is not a corner count and that many vertex indices";
        return false;
      }
    }
    ++face;
  }
  return true;
}

// The same for OFF: assimp 5.2.5 makes room for the vertices and faces of
// the header ("OFF\n2000000000 1 0\n" ran for over a minute and two
// gigabytes). A vertex line takes at least 2 bytes a coordinate ("0 0 0\n"),
// a face line 2 ("0\n").
bool OffCountsFit(const std::string& path, std::string& reason) {
  std::string text;
  std::uint64_t fileSize = 0;
  if (!ReadStart(path, std::numeric_limits<std::size_t>::max(), text, fileSize)) {
    reason = "the file cannot be opened";
    return false;
  }
  // assimp reads nothing past a NUL byte, and drops a UTF-8 byte order mark.
  std::string_view seen(text.data(), std::min(text.find('\0'), text.size()));
  if (seen.substr(0, 3) == "\xEF\xBB\xBF") seen.remove_prefix(3);
  OffHeader header;
  if (!ReadOffHeader(seen, header)) return true;
  const std::uint64_t vertexBytes = 2 * std::max<std::uint64_t>(header.dimensions, 1);
  if (header.vertices > fileSize / vertexBytes || header.faces > fileSize / 2 ||
      vertexBytes * header.vertices + 2 * std::uint64_t{header.faces} > fileSize) {
    reason = "the header announces more vertices and faces than the file can hold";
    return false;
  }
  return OffFacesAreSound(header, reason);
}

// assimp 5.2.5's COLLADA importer reads the indices of a <p> element until
// its text ends, and on a character that is neither part of a number nor
// a blank it reads nothing and tries again, keeping a 0 each time, forever:
// "<p>0 2 1 2=3</p>" filled gigabytes in seconds (found by
// mesh_import_fuzz; an entity standing for such a character, or a form
// feed, does the same). The text between <p> and </p> is checked as it
// stands, so an entity or a comment there is refused. A zipped file is left
// to assimp.
bool ColladaIndicesAreNumbers(const std::string& path, std::string& reason) {
  std::string text;
  std::uint64_t fileSize = 0;
  if (!ReadStart(path, std::numeric_limits<std::size_t>::max(), text, fileSize)) {
    reason = "the file cannot be opened";
    return false;
  }
  if (text.compare(0, 4, "PK\x03\x04") == 0) return true;
  const auto isIndexCharacter = [](char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
  };
  for (std::size_t at = text.find("<p"); at != std::string::npos; at = text.find("<p", at + 2)) {
    const std::size_t after = at + 2;
    if (after >= text.size() || (text[after] != '>' && text[after] != '/' && !IsSpace(text[after]))) continue;
    const std::size_t open = text.find('>', after);
    if (open == std::string::npos) break;
    if (text[open - 1] == '/') continue;
    const std::size_t close = text.find("</p>", open);
    const std::size_t end = close == std::string::npos ? text.size() : close;
    if (!std::all_of(text.begin() + static_cast<std::ptrdiff_t>(open + 1),
                     text.begin() + static_cast<std::ptrdiff_t>(end), isIndexCharacter)) {
      reason = "a <p> element holds more than numbers";
      return false;
    }
  }
  return true;
}

// assimp 5.2.5 asks its 3MF importer about every file that no importer
// before it in its list claims, and that importer opens whatever ZIP archive
// it finds in the file: one with a "_rels/.rels" member whose model part is
// missing fails an assertion, which aborts the program (found by
// mesh_import_fuzz: a glTF binary header, then such an archive). 3MF files
// go to lib3mf, never to assimp, so a file for assimp whose archive has
// that member is refused. An archive is looked for as unzip looks for it:
// its end record in the last 64 KB.
bool HoldsNo3mfRelationships(const std::string& path, std::string& reason) {
  constexpr std::size_t kEndRecordReach = 65536 + 22;
  std::uint64_t fileSize = 0;
  const int fd = OpenModelFile(path, fileSize);
  if (fd < 0) {
    reason = "the file cannot be opened";
    return false;
  }
  const FileCloser closer(fd);
  const std::uint64_t tailStart = fileSize > kEndRecordReach ? fileSize - kEndRecordReach : 0;
  std::string tail(static_cast<std::size_t>(fileSize - tailStart), '\0');
  tail.resize(static_cast<std::size_t>(
      ReadAt(fd, reinterpret_cast<std::byte*>(tail.data()), tail.size(), tailStart)));
  if (tail.find("PK\x05\x06") == std::string::npos) return true;
  std::string text;
  if (!ReadStart(path, std::numeric_limits<std::size_t>::max(), text, fileSize)) {
    reason = "the file cannot be opened";
    return false;
  }
  if (text.find("_rels/.rels") != std::string::npos) {
    reason = "the file holds a ZIP archive with a 3MF package's relationships";
    return false;
  }
  return true;
}

}  // namespace

bool AcceptedByGuards(const std::string& path, MeshFormat format, std::string& reason) {
  if (format != MeshFormat::k3mf && !HoldsNo3mfRelationships(path, reason)) return false;
  if (format == MeshFormat::kPly) return PlyHeaderIsSound(path, reason);
  if (format == MeshFormat::kOff) return OffCountsFit(path, reason);
  if (format == MeshFormat::kCollada) return ColladaIndicesAreNumbers(path, reason);
  return true;
}
