#include "model/plain_obj_reader.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "model/file_reading.h"

namespace {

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

}  // namespace

PlainObj ReadPlainObj(const std::string& path, FacetSoup& soup) {
  std::uint64_t fileSize = 0;
  const int fd = OpenModelFile(path, fileSize);
  if (fd < 0) return PlainObj::kNotPlain;
  const FileCloser closer(fd);
  if (fileSize > SIZE_MAX / 2) return PlainObj::kNotPlain;
  const std::unique_ptr<char[]> text(new char[static_cast<std::size_t>(fileSize)]);
  if (ReadAt(fd, reinterpret_cast<std::byte*>(text.get()), fileSize, 0) != fileSize)
    return PlainObj::kNotPlain;

  std::string_view rest(text.get(), static_cast<std::size_t>(fileSize));
  // Room for every "v" and "f" line at once: growing by doubling would copy
  // and fault in pages a second time.
  std::vector<Float3> positions;
  FacetSoup found;
  {
    std::size_t vertexLines = 0, faceLines = 0;
    for (std::size_t at = 0; at < rest.size(); ++at) {
      if (at != 0 && rest[at - 1] != '\n') {
        const void* next = std::memchr(rest.data() + at, '\n', rest.size() - at);
        if (next == nullptr) break;
        at = static_cast<std::size_t>(static_cast<const char*>(next) - rest.data());
        continue;
      }
      vertexLines += rest[at] == 'v' && at + 1 < rest.size() && rest[at + 1] == ' ';
      faceLines += rest[at] == 'f';
    }
    positions.reserve(vertexLines);
    found.corners.reserve(3 * faceLines);
  }
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    Line line(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    const std::string_view word = line.Word();
    if (word.empty() || word.front() == '#') continue;
    if (word == "v") {
      Float3 p;
      // Further numbers (a weight, a colour) are assimp's to judge.
      if (!line.Float(p.x) || !line.Float(p.y) || !line.Float(p.z) || !line.AtEnd())
        return PlainObj::kNotPlain;
      positions.push_back(p);
    } else if (word == "f") {
      long long corners[3];
      std::size_t at[3];
      for (int k = 0; k < 3; ++k)
        if (!line.Corner(corners[k]) || !Resolve(corners[k], positions.size(), at[k]))
          return PlainObj::kNotPlain;
      if (!line.AtEnd()) return PlainObj::kNotPlain;
      found.Add(positions[at[0]], positions[at[1]], positions[at[2]]);
    } else if (!IsIgnorable(word)) {
      return PlainObj::kNotPlain;
    }
  }
  // A file without a triangle gets assimp's verdict and words.
  if (found.FacetCount() == 0) return PlainObj::kNotPlain;
  if (soup.corners.empty())
    soup.corners.swap(found.corners);
  else
    soup.corners.insert(soup.corners.end(), found.corners.begin(), found.corners.end());
  return PlainObj::kRead;
}
