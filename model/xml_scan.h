// One step at a time through an XML text, for the 3MF fast path
// (model/plain_3mf_reader.h): the next start tag with its attributes, end
// tag or run of text, comments passed over. No tree is built and nothing is
// copied: names and values point into the text.
//
// It reads the XML that 3MF writers write and refuses, as malformed,
// whatever it does not need to understand: a document type, CDATA, a
// processing instruction other than the declaration, and an attribute value
// holding '<' or a reference ('&'). lib3mf 1.8.1 itself fails on a
// character reference in an attribute, and a value we would have to
// unescape is one we leave to it anyway. Refused too, as lib3mf fails on
// them: white space in an end tag, and more than one white space character
// between an attribute's name and its '='.
#pragma once

#include <cstddef>
#include <string_view>

struct XmlAttribute {
  std::string_view name;  // with its prefix, if any
  std::string_view value;
};

inline constexpr int kMaxXmlAttributes = 32;

struct XmlItem {
  enum class Kind {
    kStartTag,     // <name ...> or <name .../> (`empty`)
    kEndTag,       // </name>
    kText,         // character data up to the next tag (possibly only part of it),
                   // not white space alone, which is passed over
    kDeclaration,  // <?xml ...?>, its pseudo-attributes in `attributes`
  };
  Kind kind = Kind::kText;
  std::string_view name;
  std::string_view text;
  bool empty = false;
  int attributeCount = 0;
  XmlAttribute attributes[kMaxXmlAttributes];
};

enum class XmlStep {
  kItem,       // `item` filled, `used` bytes consumed
  kEnd,        // nothing but comments left, and `final`
  kNeedMore,   // the next item is not complete in `text`; the `used` bytes
               // before it (white space, comments) need not be kept
  kMalformed,  // not XML we read
};

// The next item of `text`, the unread part of the document. `final`: nothing
// follows `text`. Text is handed out as it comes, from its first character
// that is not white space, so a run of text split across two calls comes as
// two items; a tag never is.
XmlStep NextXmlItem(std::string_view text, bool final, XmlItem& item, std::size_t& used);

// Whether a declaration is one of a UTF-8 document (no encoding named, or
// UTF-8): lib3mf 1.8.1 refuses every other.
bool IsUtf8Declaration(const XmlItem& declaration);

// Whether `text` is white space alone; whether `c` is white space.
bool IsXmlSpace(std::string_view text);
inline bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Length of a UTF-8 byte order mark at the start of `text` (0 or 3).
std::size_t ByteOrderMarkLength(std::string_view text);

// The attribute's value, or an empty view with `found` false.
std::string_view XmlAttributeValue(const XmlItem& item, std::string_view name, bool& found);

// The name's part after its prefix ("p:UUID" -> "UUID"), and the prefix ("p",
// or empty). Inline loops: names are a few bytes, and these are asked for
// every element and attribute.
inline std::string_view LocalName(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i)
    if (name[i] == ':') return name.substr(i + 1);
  return name;
}
inline std::string_view NamePrefix(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i)
    if (name[i] == ':') return name.substr(0, i);
  return {};
}
