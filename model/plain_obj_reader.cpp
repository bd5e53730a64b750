#include "model/plain_obj_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "model/file_reading.h"
#include "model/image_buffer.h"
#include "model/parallel_for.h"

namespace {

// Below this a part would cost more to start on a thread than to read.
constexpr std::size_t kMinPartBytes = 256 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

class Line {
 public:
  explicit Line(std::string_view text) : text_(text) {}

  std::string_view Word() {
    SkipBlanks();
    std::size_t end = 0;
    while (end < text_.size() && !IsBlank(text_[end])) ++end;
    const std::string_view word = text_.substr(0, end);
    text_.remove_prefix(end);
    return word;
  }
  bool AtEnd() {
    SkipBlanks();
    return text_.empty();
  }
  bool Float(float& value) {
    SkipBlanks();
    const char* first = text_.data();
    if (!text_.empty() && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, text_.data() + text_.size(), value);
    if (error != std::errc() || (end != text_.data() + text_.size() && !IsBlank(*end))) return false;
    text_.remove_prefix(static_cast<std::size_t>(end - text_.data()));
    return true;
  }
  // One face corner "v", "v/t", "v//n" or "v/t/n": its position index.
  bool Corner(long long& index) {
    SkipBlanks();
    const auto [end, error] = std::from_chars(text_.data(), text_.data() + text_.size(), index);
    if (error != std::errc() || index == 0) return false;
    std::size_t used = static_cast<std::size_t>(end - text_.data());
    while (used < text_.size() && !IsBlank(text_[used])) {
      const char c = text_[used];
      if (c != '/' && c != '-' && (c < '0' || c > '9')) return false;
      ++used;
    }
    text_.remove_prefix(used);
    return true;
  }

 private:
  void SkipBlanks() {
    while (!text_.empty() && IsBlank(text_.front())) text_.remove_prefix(1);
  }
  std::string_view text_;
};

// Lines that carry nothing for the facets and mean the same to assimp.
bool IsIgnorable(std::string_view word) {
  return word == "vn" || word == "vt" || word == "o" || word == "g" || word == "s" || word == "usemtl" ||
         word == "mtllib" || word == "l" || word == "p";
}

// The file's position index (1-based, or negative from the last vertex
// read) as an index into `count` vertices; false when out of range.
bool Resolve(long long index, std::size_t count, std::size_t& at) {
  if (index > 0 && static_cast<unsigned long long>(index) <= count) {
    at = static_cast<std::size_t>(index - 1);
    return true;
  }
  if (index < 0 && static_cast<unsigned long long>(-index) <= count) {
    at = count - static_cast<std::size_t>(-index);
    return true;
  }
  return false;
}

// A file is read in parts of whole lines, each on a core of its own: its
// vertex and face lines are counted first, so that every part knows how many
// vertices come before it, to resolve its faces' indices as a reader from
// the start would, and where its corners go in the soup. Vertices are then
// read into their places, and last the faces' corners into theirs.
struct ObjPart {
  std::string_view text;
  std::size_t vertexLines = 0, faceLines = 0;
  std::size_t firstVertex = 0;  // how many vertices the parts before hold
  std::size_t firstCorner = 0;  // where its corners go
  std::size_t keptCorners = 0;  // how many it wrote: thin facets are left out
  // The lines the vertices and the faces lie among, and how many vertices
  // come before the first face: exporters write all vertices, then all
  // faces, and each pass reads only its own lines.
  std::string_view vertexText, faceText;
  std::size_t verticesBeforeFaces = 0;
  bool plain = true;
};

// The line at the start of `text` and the rest after it.
std::string_view TakeLine(std::string_view& text) {
  const void* newline = std::memchr(text.data(), '\n', text.size());
  const std::size_t end = newline == nullptr
                              ? text.size()
                              : static_cast<std::size_t>(static_cast<const char*>(newline) - text.data());
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(newline == nullptr ? text.size() : end + 1);
  return line;
}

// The line's first word, as Line::Word reads it.
std::string_view FirstWord(std::string_view line) { return Line(line).Word(); }

// Counts the vertex and face lines, finds where they lie, and checks that
// every other line is one the facets can do without.
void CountLines(ObjPart& part) {
  const char* const begin = part.text.data();
  const char *vertexBegin = nullptr, *vertexEnd = nullptr, *faceBegin = nullptr;
  for (std::string_view rest = part.text; !rest.empty();) {
    const char* const lineBegin = rest.data();
    const std::string_view word = FirstWord(TakeLine(rest));
    if (word == "v") {
      if (vertexBegin == nullptr) vertexBegin = lineBegin;
      vertexEnd = rest.data();
      ++part.vertexLines;
      if (faceBegin == nullptr) ++part.verticesBeforeFaces;
    } else if (word == "f") {
      if (faceBegin == nullptr) faceBegin = lineBegin;
      ++part.faceLines;
    } else if (!word.empty() && word.front() != '#' && !IsIgnorable(word)) {
      part.plain = false;
      return;
    }
  }
  const auto offset = [&](const char* at) { return static_cast<std::size_t>(at - begin); };
  if (vertexBegin != nullptr)
    part.vertexText = part.text.substr(offset(vertexBegin), offset(vertexEnd) - offset(vertexBegin));
  if (faceBegin != nullptr) part.faceText = part.text.substr(offset(faceBegin));
}

// The vertices into `positions` from the part's first.
void ReadVertices(ObjPart& part, std::vector<Float3>& positions) {
  Float3* next = positions.data() + part.firstVertex;
  for (std::string_view rest = part.vertexText; !rest.empty();) {
    Line line(TakeLine(rest));
    if (line.Word() != "v") continue;
    Float3 p;
    // Further numbers (a weight, a colour) are assimp's to judge.
    if (!line.Float(p.x) || !line.Float(p.y) || !line.Float(p.z) || !line.AtEnd()) {
      part.plain = false;
      return;
    }
    *next++ = p;
  }
}

void ReadFaces(ObjPart& part, const std::vector<Float3>& positions, std::uint32_t* corners) {
  std::uint32_t* next = corners + part.firstCorner;
  std::size_t before = part.firstVertex + part.verticesBeforeFaces;  // vertices read before the line
  for (std::string_view rest = part.faceText; !rest.empty();) {
    Line line(TakeLine(rest));
    const std::string_view word = line.Word();
    if (word == "v") {
      ++before;
    } else if (word == "f") {
      long long indices[3];
      std::size_t at[3];
      for (int k = 0; k < 3; ++k) {
        if (!line.Corner(indices[k]) || !Resolve(indices[k], before, at[k])) {
          part.plain = false;
          return;
        }
      }
      if (!line.AtEnd()) {
        part.plain = false;
        return;
      }
      if (!FacetSoup::Keeps(positions[at[0]], positions[at[1]], positions[at[2]])) continue;
      for (const std::size_t corner : at) *next++ = static_cast<std::uint32_t>(corner);
    }
  }
  part.keptCorners = static_cast<std::size_t>(next - (corners + part.firstCorner));
}

std::vector<ObjPart> SplitIntoParts(std::string_view text, std::size_t partBytes) {
  std::vector<ObjPart> parts;
  while (!text.empty()) {
    std::size_t end = std::min(text.size(), std::max<std::size_t>(partBytes, 1));
    const void* newline = std::memchr(text.data() + end - 1, '\n', text.size() - (end - 1));
    end = newline == nullptr ? text.size()
                             : static_cast<std::size_t>(static_cast<const char*>(newline) - text.data()) + 1;
    ObjPart& part = parts.emplace_back();
    part.text = text.substr(0, end);
    text.remove_prefix(end);
  }
  return parts;
}

bool AllPlain(const std::vector<ObjPart>& parts) {
  return std::all_of(parts.begin(), parts.end(), [](const ObjPart& part) { return part.plain; });
}

}  // namespace

PlainObj ReadPlainObjText(std::string_view text, std::size_t partBytes, FacetSoup& soup) {
  std::vector<ObjPart> parts = SplitIntoParts(text, partBytes);
  ParallelFor(parts.size(), [&](std::size_t i) { CountLines(parts[i]); });
  if (!AllPlain(parts)) return PlainObj::kNotPlain;
  std::size_t vertices = 0, corners = 0;
  for (ObjPart& part : parts) {
    part.firstVertex = vertices;
    vertices += part.vertexLines;
    part.firstCorner = corners;
    corners += 3 * part.faceLines;
  }
  // A file without a triangle gets assimp's verdict and words; one of more
  // vertices than 32-bit indices reach (a file of a hundred gigabytes) goes
  // there too.
  if (corners == 0 || vertices > std::uint64_t{UINT32_MAX} + 1) return PlainObj::kNotPlain;
  std::vector<Float3> positions;
  ReserveOnHugePages(positions, vertices);
  positions.resize(vertices);
  ParallelFor(parts.size(), [&](std::size_t i) { ReadVertices(parts[i], positions); });
  if (!AllPlain(parts)) return PlainObj::kNotPlain;

  // The corners' indices go straight to their places; what a part leaves
  // out is closed up afterwards.
  std::vector<std::uint32_t> triangles;
  ReserveOnHugePages(triangles, corners);
  triangles.resize(corners);
  ParallelFor(parts.size(), [&](std::size_t i) { ReadFaces(parts[i], positions, triangles.data()); });
  if (!AllPlain(parts)) return PlainObj::kNotPlain;
  std::size_t kept = 0;
  for (const ObjPart& part : parts) {
    if (kept != part.firstCorner)
      std::memmove(triangles.data() + kept, triangles.data() + part.firstCorner,
                   part.keptCorners * sizeof(std::uint32_t));
    kept += part.keptCorners;
  }
  if (kept == 0) return PlainObj::kNotPlain;
  triangles.resize(kept);
  soup.AddIndexed(positions, triangles);
  return PlainObj::kRead;
}

PlainObj ReadPlainObj(const std::string& path, FacetSoup& soup) {
  const WholeFile file(path);
  if (file.OutOfMemory()) throw std::bad_alloc();
  if (file.data() == nullptr) return PlainObj::kNotPlain;
  const std::size_t size = static_cast<std::size_t>(file.size());
  return ReadPlainObjText(std::string_view(file.data(), size), PartBytesForCores(size, kMinPartBytes), soup);
}
