#include "model/xml_scan.h"

#include <cstring>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Letters, digits, '_', '-', '.', ':' and every byte of a multi-byte
// UTF-8 character; a table, as it is asked for every byte of every name.
struct NameChars {
  bool is[256] = {};
  constexpr NameChars() {
    for (int c = 0; c < 256; ++c)
      is[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.' || c == ':' || c >= 0x80;
  }
};
constexpr NameChars kNameChars;

bool IsNameChar(char c) { return kNameChars.is[static_cast<unsigned char>(c)]; }

// How far a part of an item got: complete, cut short by the end of the
// text, or not what we read.
enum class Scan { kOk, kShort, kBad };

XmlStep Verdict(Scan scan, bool final) {
  if (scan == Scan::kShort && !final) return XmlStep::kNeedMore;
  return XmlStep::kMalformed;
}

// A name at `at`: at most one colon, inside it.
Scan ScanName(std::string_view text, std::size_t& at, std::string_view& name) {
  std::size_t p = at;
  int colons = 0;
  while (p < text.size() && IsNameChar(text[p])) colons += text[p++] == ':';
  if (p == text.size()) return Scan::kShort;
  name = text.substr(at, p - at);
  at = p;
  if (name.empty() || colons > 1) return Scan::kBad;
  const char first = name.front();
  if ((first >= '0' && first <= '9') || first == '-' || first == '.' || first == ':' || name.back() == ':')
    return Scan::kBad;
  return Scan::kOk;
}

// Attributes up to the tag's end: "/>" or ">" for a start tag, "?>" for the
// declaration.
Scan ScanAttributes(std::string_view text, std::size_t& at, bool declaration, XmlItem& item) {
  // Position and count in locals, each attribute written in place: this
  // loop runs for every attribute of the part.
  std::size_t p = at;
  int count = 0;
  for (;;) {
    const std::size_t before = p;
    while (p < text.size() && IsSpace(text[p])) ++p;
    if (p == text.size()) return Scan::kShort;
    const char c = text[p];
    if (c == (declaration ? '?' : '/') || (c == '>' && !declaration)) {
      item.empty = c != '>';
      if (item.empty) {
        if (p + 1 == text.size()) return Scan::kShort;
        if (text[p + 1] != '>') return Scan::kBad;
        ++p;
      }
      at = p + 1;
      item.attributeCount = count;
      return Scan::kOk;
    }
    // Attributes are separated by white space.
    if (p == before || count == kMaxXmlAttributes) return Scan::kBad;
    XmlAttribute& attribute = item.attributes[count];
    const Scan name = ScanName(text, p, attribute.name);
    if (name != Scan::kOk) return name;
    // lib3mf 1.8.1 takes one white space character before the '=', not two.
    if (IsSpace(text[p])) ++p;
    if (p == text.size()) return Scan::kShort;
    if (text[p] != '=') return Scan::kBad;
    ++p;
    while (p < text.size() && IsSpace(text[p])) ++p;
    if (p == text.size()) return Scan::kShort;
    const char quote = text[p];
    if (quote != '"' && quote != '\'') return Scan::kBad;
    // Values are short: a plain loop, that refuses '<' and '&' on the way,
    // beats a search for the quote.
    std::size_t end = p + 1;
    for (; end < text.size() && text[end] != quote; ++end)
      if (text[end] == '<' || text[end] == '&') return Scan::kBad;
    if (end == text.size()) return Scan::kShort;
    attribute.value = text.substr(p + 1, end - p - 1);
    p = end + 1;
    ++count;
  }
}

bool StartsWith(std::string_view text, std::size_t at, std::string_view prefix, bool& shortText) {
  const std::size_t available = text.size() - at;
  if (available < prefix.size()) {
    shortText = text.substr(at) == prefix.substr(0, available);
    return false;
  }
  shortText = false;
  return text.substr(at, prefix.size()) == prefix;
}

}  // namespace

XmlStep NextXmlItem(std::string_view text, bool final, XmlItem& item, std::size_t& used) {
  std::size_t at = 0;
  for (;;) {
    // White space between tags is passed over here, not handed out.
    while (at < text.size() && IsSpace(text[at])) ++at;
    used = at;
    if (at == text.size()) return final ? XmlStep::kEnd : XmlStep::kNeedMore;
    if (text[at] != '<') {
      const void* next = std::memchr(text.data() + at, '<', text.size() - at);
      const std::size_t end = next == nullptr
                                  ? text.size()
                                  : static_cast<std::size_t>(static_cast<const char*>(next) - text.data());
      item.kind = XmlItem::Kind::kText;
      item.text = text.substr(at, end - at);
      used = end;
      return XmlStep::kItem;
    }
    bool shortText = false;
    if (StartsWith(text, at, "<!--", shortText)) {
      const std::size_t close = text.find("-->", at + 4);
      if (close == std::string_view::npos) return Verdict(Scan::kShort, final);
      at = close + 3;
      continue;
    }
    if (shortText) return Verdict(Scan::kShort, final);
    break;
  }

  if (at + 1 == text.size()) return Verdict(Scan::kShort, final);
  Scan scan = Scan::kOk;
  const char second = text[at + 1];
  if (second == '!') return XmlStep::kMalformed;  // a document type or CDATA
  if (second == '?') {
    bool shortText = false;
    if (!StartsWith(text, at, "<?xml", shortText))
      return Verdict(shortText ? Scan::kShort : Scan::kBad, final);
    at += 5;
    item.kind = XmlItem::Kind::kDeclaration;
    item.name = text.substr(at - 3, 3);
    scan = ScanAttributes(text, at, true, item);
  } else if (second == '/') {
    at += 2;
    item.kind = XmlItem::Kind::kEndTag;
    scan = ScanName(text, at, item.name);
    if (scan == Scan::kOk) {
      // lib3mf 1.8.1 loses its place on white space before the '>'.
      if (text[at] != '>') return XmlStep::kMalformed;
      ++at;
    }
  } else {
    ++at;
    item.kind = XmlItem::Kind::kStartTag;
    scan = ScanName(text, at, item.name);
    if (scan == Scan::kOk) scan = ScanAttributes(text, at, false, item);
  }
  if (scan != Scan::kOk) return Verdict(scan, final);
  used = at;
  return XmlStep::kItem;
}

bool IsUtf8Declaration(const XmlItem& declaration) {
  for (int i = 0; i < declaration.attributeCount; ++i) {
    const XmlAttribute& attribute = declaration.attributes[i];
    if (attribute.name == "encoding") {
      const std::string_view v = attribute.value;
      if (v.size() != 5 || (v[0] | 0x20) != 'u' || (v[1] | 0x20) != 't' || (v[2] | 0x20) != 'f' ||
          v[3] != '-' || v[4] != '8')
        return false;
    } else if (attribute.name != "version" && attribute.name != "standalone") {
      return false;
    }
  }
  return true;
}

bool IsXmlSpace(std::string_view text) {
  for (const char c : text)
    if (!IsSpace(c)) return false;
  return true;
}

std::size_t ByteOrderMarkLength(std::string_view text) { return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; }

std::string_view XmlAttributeValue(const XmlItem& item, std::string_view name, bool& found) {
  for (int i = 0; i < item.attributeCount; ++i) {
    if (item.attributes[i].name == name) {
      found = true;
      return item.attributes[i].value;
    }
  }
  found = false;
  return {};
}
