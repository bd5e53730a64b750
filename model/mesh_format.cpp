/*
 * Names the mesh format of a file from its first bytes, its size and its extension.
 * DetectMeshFormat applies the binary STL size rule first, then FromContent's probes in a fixed
 * order, then FormatFromExtension, and the first known format wins. One table, kFormats, serves
 * the extension lookup as well as the names and extensions given out for a format. Each probe
 * looks only at the bytes in the head it is given.
 */
#include "model/mesh_format.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "model/stl_image.h"

namespace {

// One row per format: the format, its name in messages, its main extension and its aliases.
struct FormatRow {
  MeshFormat format;
  const char* name;
  const char* extension;
  // Further extensions naming the same format, space separated.
  const char* aliases;
};

// The kUnknown row comes first and carries "stl". FormatFromExtension skips the two STL rows, so
// an .stl name yields kUnknown, and RowOf falls back to this row for any format without a row.
constexpr FormatRow kFormats[] = {
    {MeshFormat::kUnknown, "STL", "stl", ""},
    {MeshFormat::kBinaryStl, "binary STL", "stl", ""},
    {MeshFormat::kTextStl, "text STL", "stl", ""},
    {MeshFormat::kObj, "OBJ", "obj", ""},
    {MeshFormat::kPly, "PLY", "ply", ""},
    {MeshFormat::kOff, "OFF", "off", ""},
    {MeshFormat::k3mf, "3MF", "3mf", ""},
    {MeshFormat::kAmf, "AMF", "amf", ""},
    {MeshFormat::kGltf, "glTF", "gltf", ""},
    {MeshFormat::kGlb, "glTF binary", "glb", ""},
    {MeshFormat::kCollada, "COLLADA", "dae", ""},
    {MeshFormat::k3ds, "3DS", "3ds", ""},
    {MeshFormat::kFbx, "FBX", "fbx", ""},
    {MeshFormat::kMs3d, "MS3D", "ms3d", ""},
    {MeshFormat::kX, "X", "x", ""},
    {MeshFormat::kLwo, "LWO", "lwo", ""},
    {MeshFormat::kAc3d, "AC3D", "ac", "ac3d acc"},
    {MeshFormat::kAse, "ASE", "ase", "ask"},
    {MeshFormat::kNff, "NFF", "nff", "enff"},
    {MeshFormat::kSmd, "SMD", "smd", "vta"},
};

const FormatRow& RowOf(MeshFormat format) {
  for (const FormatRow& row : kFormats)
    if (row.format == format) return row;
  return kFormats[0];
}

// Each char goes through unsigned char before tolower, because a negative char value other than
// EOF is undefined for it.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Walks the list one space-separated word at a time. An empty list matches nothing, so rows
// without aliases never match here. HasWord("ac3d acc", "acc") is true on the second word.
bool HasWord(std::string_view words, std::string_view word) {
  while (!words.empty()) {
    const std::size_t space = words.find(' ');
    if (words.substr(0, space) == word) return true;
    if (space == std::string_view::npos) break;
    words.remove_prefix(space + 1);
  }
  return false;
}

// substr clamps to the text, so a text shorter than the prefix compares unequal and is no match.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Assembles the bytes least significant first, so the value is the same on any host byte order.
std::uint32_t Little32(const std::byte* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

// The six C whitespace characters, tested without the locale that std::isspace would consult.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view SkipSpace(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  return text;
}

// The first element's name of an XML text, past the declaration, comments
// and doctype; empty when the text is not XML.
std::string_view XmlRootName(std::string_view text) {
  for (;;) {
    text = SkipSpace(text);
    if (text.empty() || text.front() != '<') return {};
    // Declarations and doctypes end at the first '>', comments at "-->". One left unclosed in the
    // probe gives no root name.
    if (StartsWith(text, "<?") || StartsWith(text, "<!")) {
      const bool comment = StartsWith(text, "<!--");
      const std::size_t close = comment ? text.find("-->") : text.find('>');
      if (close == std::string_view::npos) return {};
      text.remove_prefix(close + (comment ? 3 : 1));
      continue;
    }
    text.remove_prefix(1);
    std::size_t end = 0;
    while (end < text.size() && !IsSpace(text[end]) && text[end] != '>' && text[end] != '/') ++end;
    // The name stops at a blank, '>' or '/', so "<amf unit=…>" and "<amf/>" both give "amf".
    return text.substr(0, end);
  }
}

// An OBJ begins with lines of its own keywords and comments; the first line
// that is neither blank nor a comment decides.
bool LooksLikeObj(std::string_view text) {
  static constexpr std::string_view kKeywords[] = {"v", "vt", "vn", "vp", "f",      "l",
                                                   "p", "o",  "g",  "s",  "mtllib", "usemtl"};
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = SkipSpace(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    std::size_t wordEnd = 0;
    while (wordEnd < line.size() && !IsSpace(line[wordEnd])) ++wordEnd;
    // A word cut off by the end of the probe is no evidence.
    if (wordEnd == line.size() && end == std::string_view::npos) return false;
    const std::string_view word = line.substr(0, wordEnd);
    // Only the first meaningful line is judged: "# made by hand\nv 1 2 3\n" passes on "v", while a
    // text whose first such line is "solid x" does not.
    return std::find(std::begin(kKeywords), std::end(kKeywords), word) != std::end(kKeywords);
  }
  return false;
}

MeshFormat FromContent(const std::byte* head, std::size_t size, std::uint64_t fileSize,
                       std::string_view extension) {
  const std::string_view text(reinterpret_cast<const char*>(head), size);
  // A zip comes first. AMF and COLLADA are believed only when the extension names them, and every
  // other zip is taken as 3MF.
  if (StartsWith(text, "PK\x03\x04")) {
    // Zipped AMF and COLLADA exist; a zip is otherwise a 3MF package.
    const MeshFormat hinted = FormatFromExtension(extension);
    return hinted == MeshFormat::kAmf || hinted == MeshFormat::kCollada ? hinted : MeshFormat::k3mf;
  }
  if (StartsWith(text, "glTF")) return MeshFormat::kGlb;
  if (StartsWith(text, "ply\n") || StartsWith(text, "ply\r")) return MeshFormat::kPly;
  if (StartsWith(text, "Kaydara FBX Binary")) return MeshFormat::kFbx;
  if (StartsWith(text, "MS3D000000")) return MeshFormat::kMs3d;
  if (StartsWith(text, "xof ")) return MeshFormat::kX;
  // The size check makes the form type at bytes 8 to 11 present in full before it is compared.
  if (size >= 12 && StartsWith(text, "FORM") && (text.substr(8, 4) == "LWO2" || text.substr(8, 4) == "LWOB"))
    return MeshFormat::kLwo;
  if (StartsWith(text, "AC3D")) return MeshFormat::kAc3d;
  if (StartsWith(text, "*3DSMAX_ASCIIEXPORT")) return MeshFormat::kAse;
  // 3DS: a main chunk 0x4D4D whose length is the file's.
  if (size >= 6 && StartsWith(text, "MM") && Little32(head + 2) == fileSize) return MeshFormat::k3ds;
  // OFF and its variants (COFF, NOFF, STOFF, 4OFF, ...): the first word ends in OFF.
  {
    const std::string_view first = SkipSpace(text);
    std::size_t end = 0;
    while (end < first.size() && !IsSpace(first[end])) ++end;
    const std::string_view word = first.substr(0, end);
    // The first word must end before the probe does and be 3 to 8 characters ending in "OFF":
    // "COFF 4 2 0" counts, but an "OFF" that runs to the very end of the probe does not.
    if (end < first.size() && word.size() >= 3 && word.size() <= 8 && word.substr(word.size() - 3) == "OFF")
      return MeshFormat::kOff;
    // A file reaches this point only when the size rule has not already called it binary STL, so
    // "solid" here means text.
    if (end < first.size() && word == "solid") return MeshFormat::kTextStl;
  }
  std::string_view body = text;
  // A UTF-8 byte order mark is dropped for the XML, JSON, OBJ and SMD tests only; the tests above
  // see the raw bytes.
  if (StartsWith(body, "\xEF\xBB\xBF")) body.remove_prefix(3);
  const std::string_view root = XmlRootName(body);
  if (root == "amf") return MeshFormat::kAmf;
  if (root == "COLLADA") return MeshFormat::kCollada;
  // A JSON glTF needs an opening brace and an "asset" key anywhere in the probe.
  if (!SkipSpace(body).empty() && SkipSpace(body).front() == '{' &&
      body.find("\"asset\"") != std::string_view::npos)
    return MeshFormat::kGltf;
  if (LooksLikeObj(body)) return MeshFormat::kObj;
  // SMD needs a leading "version" and the word "nodes" anywhere in the probe.
  if (StartsWith(SkipSpace(body), "version") && body.find("nodes") != std::string_view::npos)
    return MeshFormat::kSmd;
  return MeshFormat::kUnknown;
}

}  // namespace

MeshFormat FormatFromExtension(std::string_view extension) {
  const std::string lower = Lower(extension);
  // An empty extension is no format; without this line it could match an empty alias list.
  if (lower.empty()) return MeshFormat::kUnknown;
  for (const FormatRow& row : kFormats) {
    // Skipping the STL rows makes "stl" land on the kUnknown row.
    if (row.format == MeshFormat::kBinaryStl || row.format == MeshFormat::kTextStl) continue;
    if (lower == row.extension || HasWord(row.aliases, lower)) return row.format;
  }
  return MeshFormat::kUnknown;
}

MeshFormat DetectMeshFormat(const std::byte* head, std::size_t headSize, std::uint64_t fileSize,
                            std::string_view extension) {
  // In 64 bits the product cannot wrap, so a huge count never aliases a small size.
  if (headSize >= stl::kFirstFacetOffset &&
      stl::kFirstFacetOffset + stl::kFacetBytes * std::uint64_t{Little32(head + stl::kCountOffset)} ==
          fileSize)
    return MeshFormat::kBinaryStl;
  // A 184-byte file whose count field is 2 (84 + 50 x 2) was answered above. Otherwise content
  // decides, and the extension is used only when content gives kUnknown.
  const MeshFormat byContent = FromContent(head, headSize, fileSize, extension);
  if (byContent != MeshFormat::kUnknown) return byContent;
  return FormatFromExtension(extension);
}

// A format without a row gets the first row's "STL", and MeshFormatExtension gives it "stl" the
// same way.
const char* MeshFormatName(MeshFormat format) { return RowOf(format).name; }

const char* MeshFormatExtension(MeshFormat format) { return RowOf(format).extension; }

// Only '/' separates directories: "dir.v2/model" has no extension, "a/b.OBJ" gives "OBJ", and
// "file." gives an empty one.
std::string PathExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}
