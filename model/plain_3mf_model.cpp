#include "model/plain_3mf_model.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include "model/image_buffer.h"
#include "model/lib3mf_reader.h"
#include "model/parallel_for.h"

namespace {

constexpr std::string_view kCoreNamespace = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02";
constexpr std::string_view kProductionNamespace =
    "http://schemas.microsoft.com/3dmanufacturing/production/2015/06";
constexpr std::string_view kMaterialNamespace =
    "http://schemas.microsoft.com/3dmanufacturing/material/2015/02";
// The other namespaces lib3mf 1.8.1 reads: their attributes mean something to it.
constexpr std::string_view kOtherKnownNamespaces[] = {
    "http://schemas.microsoft.com/3dmanufacturing/2013/01",  // the core's draft
    "http://schemas.microsoft.com/3dmanufacturing/beamlattice/2017/02",
    "http://schemas.microsoft.com/3dmanufacturing/slice/2015/07",
};

// lib3mf refuses a coordinate of larger magnitude.
constexpr float kMaxCoordinate = 1e9f;
// Below this sum of squared differences from the identity, lib3mf says a
// build item or component has no transform.
constexpr double kIdentityThreshold = 0.0000001;
constexpr std::uint32_t kNotAnObject = UINT32_MAX;
// In the order of lib3mf's model units, as MillimetresPer3mfUnit takes them.
constexpr std::string_view kUnits[] = {"micron", "millimeter", "centimeter", "inch", "foot", "meter"};
constexpr std::string_view kObjectTypes[] = {"model", "support", "solidsupport", "surface", "other"};

template <typename Number>
bool ReadWhole(std::string_view text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end;
}

bool ReadCoordinate(std::string_view text, float& value) {
  return ReadWhole(text, value) && std::fabs(value) <= kMaxCoordinate;
}

// A property index or resource reference: lib3mf fails on one that is not a number.
bool IsIndex(std::string_view text) {
  std::uint32_t value = 0;
  return ReadWhole(text, value);
}

// Twelve numbers, the columns of the 3 x 4 matrix one after the other (the
// translation last); lib3mf splits them at spaces alone.
bool ReadTransform(std::string_view text, Affine& transform) {
  float values[12];
  int count = 0;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    if (word.empty()) continue;
    double value = 0;
    if (count == 12 || !ReadWhole(word, value) || !(std::fabs(value) <= FLT_MAX)) return false;
    values[count++] = static_cast<float>(value);
  }
  if (count != 12) return false;
  // lib3mf's identity test, over its 4 x 4 matrix in the same order.
  double delta = 0;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      const double field = r == 3 ? (c == 3 ? 1.0 : 0.0) : double{values[3 * c + r]};
      const double difference = field - (r == c ? 1.0 : 0.0);
      delta += difference * difference;
    }
  }
  transform = Affine{};
  if (delta < kIdentityThreshold) return true;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) transform.m[r][c] = values[3 * c + r];
  return true;
}

// 8-4-4-4-12 hexadecimal digits, either case (lib3mf compares them lowered).
bool ReadUuid(std::string_view text, std::pair<std::uint64_t, std::uint64_t>& uuid) {
  if (text.size() != 36) return false;
  std::uint64_t halves[2] = {0, 0};
  int digits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
      continue;
    }
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
      digit = static_cast<unsigned>((c | 0x20) - 'a' + 10);
    } else {
      return false;
    }
    halves[digits / 16] = halves[digits / 16] << 4 | digit;
    ++digits;
  }
  uuid = {halves[0], halves[1]};
  return true;
}

// The shortest vertex and triangle elements: <vertex x="0" y="0" z="0"/>
// and <triangle v1="0" v2="1" v3="2"/>.
constexpr std::uint64_t kMinVertexBytes = 27;
constexpr std::uint64_t kMinTriangleBytes = 32;

// Room for `count` elements, if memory allows: growing instead would copy
// them and touch twice the memory. Vertices get room for as many as the
// rest of the part can hold; triangles for as many as the rest can hold or,
// if fewer, a closed mesh's usual count, about twice its vertices (Euler's
// formula), an eighth more for handles and holes. More still can come;
// the vector then grows as usual.
template <typename Element>
void MakeRoom(std::vector<Element>& elements, std::uint64_t count) {
  // On huge pages, as model images are (model/image_buffer.h): a fault per
  // 4 KiB page would cost as much as reading the corners.
  try {
    ReserveOnHugePages(elements,
                       static_cast<std::size_t>(std::min<std::uint64_t>(count, elements.max_size())));
  } catch (const std::bad_alloc&) {
    // The vector then grows as the elements come.
  }
}

// `word` at `at`, then past it. A loop rather than a call to memcmp: the
// words are a few bytes, met for every vertex and triangle.
inline bool MatchText(std::string_view text, std::size_t& at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (text[at + i] != word[i]) return false;
  at += word.size();
  return true;
}

inline void SkipSpace(std::string_view text, std::size_t& at) {
  while (at < text.size() && IsXmlSpace(text[at])) ++at;
}

// White space, `name`, '=' and the opening double quote, then past it.
inline bool MatchAttributeStart(std::string_view text, std::size_t& at, std::string_view name) {
  std::size_t p = at;
  if (p == text.size() || !IsXmlSpace(text[p])) return false;
  SkipSpace(text, p);
  if (!MatchText(text, p, name) || !MatchText(text, p, "=\"")) return false;
  at = p;
  return true;
}

// An attribute whose value is a coordinate ReadCoordinate takes, then past
// it: read straight from the text, since a number cannot hold the closing
// quote, the value is whole exactly when the quote follows.
inline bool MatchCoordinate(std::string_view text, std::size_t& at, std::string_view name, float& value) {
  if (!MatchAttributeStart(text, at, name)) return false;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data() + at, end, value);
  if (error != std::errc() || stop == end || *stop != '"' || !(std::fabs(value) <= kMaxCoordinate))
    return false;
  at = static_cast<std::size_t>(stop - text.data()) + 1;
  return true;
}

// The same for an index, as ReadWhole reads a std::uint32_t: digits alone.
inline bool MatchIndex(std::string_view text, std::size_t& at, std::string_view name, std::uint32_t& value) {
  if (!MatchAttributeStart(text, at, name)) return false;
  std::size_t p = at;
  std::uint64_t number = 0;
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
    number = 10 * number + static_cast<std::uint64_t>(text[p] - '0');
    if (number > UINT32_MAX) return false;
  }
  if (p == at || p == text.size() || text[p] != '"') return false;
  value = static_cast<std::uint32_t>(number);
  at = p + 1;
  return true;
}

inline bool MatchEmptyEnd(std::string_view text, std::size_t& at) {
  SkipSpace(text, at);
  return MatchText(text, at, "/>");
}

// Three different corners among `vertexCount` vertices.
bool CornersArePlain(const std::uint32_t (&corners)[3], std::size_t vertexCount) {
  return corners[0] != corners[1] && corners[1] != corners[2] && corners[0] != corners[2] &&
         corners[0] < vertexCount && corners[1] < vertexCount && corners[2] < vertexCount;
}

// Where `endTag` first stands in `text`, or its size. Looked for by its
// "</" first, which in a run of elements stands nowhere else: a search
// that stopped at every element's '<' would cost a call per element.
std::size_t FindEndTag(std::string_view text, std::string_view endTag) {
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  while (const void* found = memmem(at, static_cast<std::size_t>(end - at), "</", 2)) {
    at = static_cast<const char*>(found);
    if (std::string_view(at, static_cast<std::size_t>(end - at)).substr(0, endTag.size()) == endTag)
      return static_cast<std::size_t>(at - text.data());
    at += 2;
  }
  return text.size();
}

// Plain vertex or triangle elements from the start of `text` (see
// TakePlainElement), `one` alone or as many as follow, into `into`: a
// vertex's position, a triangle's three corner indices. The bytes taken; a
// triangle that names a corner twice or beyond the `vertexCount` vertices
// ends the run, as Take refuses it.
std::size_t TakePlainVertices(std::string_view text, std::vector<Float3>& into, bool one) {
  std::size_t taken = 0;
  do {
    std::size_t at = taken;
    SkipSpace(text, at);
    Float3 p;
    if (!MatchText(text, at, "<vertex") || !MatchCoordinate(text, at, "x", p.x) ||
        !MatchCoordinate(text, at, "y", p.y) || !MatchCoordinate(text, at, "z", p.z) ||
        !MatchEmptyEnd(text, at))
      break;
    into.push_back(p);
    taken = at;
  } while (!one);
  return taken;
}

std::size_t TakePlainTriangles(std::string_view text, std::size_t vertexCount,
                               std::vector<std::uint32_t>& into, bool one) {
  std::size_t taken = 0;
  do {
    std::size_t at = taken;
    SkipSpace(text, at);
    std::uint32_t corners[3];
    if (!MatchText(text, at, "<triangle") || !MatchIndex(text, at, "v1", corners[0]) ||
        !MatchIndex(text, at, "v2", corners[1]) || !MatchIndex(text, at, "v3", corners[2]) ||
        !MatchEmptyEnd(text, at) || !CornersArePlain(corners, vertexCount))
      break;
    into.insert(into.end(), std::begin(corners), std::end(corners));
    taken = at;
  } while (!one);
  return taken;
}

// A run of elements `tag` names, taken by `take(part, into)` in parts of
// about `partBytes` on the machine's cores, into `into`. Parts begin where
// an element seems to begin; a part counts only when the one before it
// read up to exactly there, which no element in a comment or value could
// make it do. `broken`: the run was broken before (by a comment, say), and
// is read on one core, since parts started after every break would cost
// more than they read; set when this run breaks too.
template <typename Element, typename Take>
std::size_t TakeRunInParts(std::string_view run, std::size_t partBytes, std::string_view tag,
                           std::size_t minBytesPerEntry, std::vector<Element>& into, bool& broken,
                           Take take) {
  std::vector<std::size_t> starts = {0};
  partBytes = std::max<std::size_t>(partBytes, 1);
  for (std::size_t at = partBytes; at < run.size() && !broken; at = starts.back() + partBytes) {
    std::size_t start = run.find(tag, at);
    if (start == std::string_view::npos) break;
    // With the white space before it, which the part before does not take.
    while (start > at && IsXmlSpace(run[start - 1])) --start;
    starts.push_back(start);
  }
  starts.push_back(run.size());
  const std::size_t partCount = starts.size() - 1;
  std::vector<std::vector<Element>> found(partCount);
  std::vector<std::size_t> taken(partCount, 0);
  ParallelFor(partCount, [&](std::size_t i) {
    const std::string_view part = run.substr(starts[i], starts[i + 1] - starts[i]);
    if (i != 0) ReserveOnHugePages(found[i], part.size() / minBytesPerEntry);
    taken[i] = take(part, i == 0 ? into : found[i]);
  });
  std::size_t used = taken[0];
  broken = used != starts[1];
  for (std::size_t i = 1; i < partCount && used == starts[i]; ++i) {
    into.insert(into.end(), found[i].begin(), found[i].end());
    used += taken[i];
  }
  return used;
}

std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

}  // namespace

bool Plain3mfModelScan::Lookup(std::string_view prefix, Namespace& found) const {
  for (const auto& [name, space] : prefixes_) {
    if (name == prefix) {
      found = space;
      return true;
    }
  }
  return false;
}

bool Plain3mfModelScan::PrefixedAttributeIsPlain(const XmlAttribute& attribute, bool uuidAllowed) {
  Namespace space = Namespace::kCore;
  if (!Lookup(NamePrefix(attribute.name), space)) return false;
  if (space == Namespace::kForeign) return true;
  if (space != Namespace::kProduction || !uuidAllowed || LocalName(attribute.name) != "UUID") return false;
  std::pair<std::uint64_t, std::uint64_t> uuid;
  if (!ReadUuid(attribute.value, uuid)) return false;
  uuids_.push_back(uuid);
  return true;
}

bool Plain3mfModelScan::HasNoOwnAttributes(const XmlItem& item, bool uuidAllowed) {
  for (int i = 0; i < item.attributeCount; ++i)
    if (NamePrefix(item.attributes[i].name).empty() ||
        !PrefixedAttributeIsPlain(item.attributes[i], uuidAllowed))
      return false;
  return true;
}

bool Plain3mfModelScan::AddResourceId(std::string_view text, bool isObject) {
  std::uint32_t id = 0;
  if (!ReadWhole(text, id) || id == 0 || !resources_.emplace(id, kNotAnObject).second) return false;
  if (isObject) objectId_ = id;
  return true;
}

bool Plain3mfModelScan::ObjectIndex(std::string_view text, std::uint32_t& index) const {
  std::uint32_t id = 0;
  if (!ReadWhole(text, id)) return false;
  const auto found = resources_.find(id);
  if (found == resources_.end() || found->second == kNotAnObject) return false;
  index = found->second;
  return true;
}

bool Plain3mfModelScan::StartModel(const XmlItem& item) {
  seenModel_ = true;
  // The declarations first: an attribute may come before its prefix's.
  bool coreIsDefault = false;
  for (int i = 0; i < item.attributeCount; ++i) {
    const XmlAttribute& a = item.attributes[i];
    if (a.name == "xmlns") {
      if (a.value != kCoreNamespace || coreIsDefault) return false;
      coreIsDefault = true;
    } else if (NamePrefix(a.name) == "xmlns") {
      const std::string_view prefix = LocalName(a.name);
      Namespace space = Namespace::kForeign;
      if (prefix == "xml" || prefix == "xmlns" || Lookup(prefix, space)) return false;
      if (a.value == kCoreNamespace) {
        space = Namespace::kCore;
      } else if (a.value == kProductionNamespace) {
        space = Namespace::kProduction;
      } else if (a.value == kMaterialNamespace) {
        space = Namespace::kMaterial;
      } else {
        for (const std::string_view known : kOtherKnownNamespaces)
          if (a.value == known) space = Namespace::kKnown;
      }
      prefixes_.emplace_back(prefix, space);
    }
  }
  if (!coreIsDefault) return false;
  std::string_view required;
  bool seenUnit = false, seenRequired = false;
  for (int i = 0; i < item.attributeCount; ++i) {
    const XmlAttribute& a = item.attributes[i];
    if (a.name == "xmlns" || NamePrefix(a.name) == "xmlns" || a.name == "xml:lang") continue;
    if (a.name == "unit" && !seenUnit) {
      seenUnit = true;
      const auto unit = std::find(std::begin(kUnits), std::end(kUnits), a.value);
      if (unit == std::end(kUnits)) return false;
      model_.millimetresPerUnit = MillimetresPer3mfUnit(static_cast<unsigned>(unit - std::begin(kUnits)));
    } else if (a.name == "requiredextensions" && !seenRequired) {
      seenRequired = true;
      required = a.value;
    } else if (NamePrefix(a.name).empty() || !PrefixedAttributeIsPlain(a, false)) {
      return false;
    }
  }
  // Prefixes separated by spaces, as lib3mf splits them; only the
  // production extension, whose UUIDs we check as lib3mf does.
  while (!required.empty()) {
    const std::size_t space = required.find(' ');
    const std::string_view prefix = required.substr(0, space);
    required.remove_prefix(space == std::string_view::npos ? required.size() : space + 1);
    Namespace extension = Namespace::kCore;
    if (!prefix.empty() && (!Lookup(prefix, extension) || extension != Namespace::kProduction)) return false;
  }
  return true;
}

bool Plain3mfModelScan::StartObject(const XmlItem& item) {
  object_ = Plain3mfObject();
  objectHasContent_ = seenVertices_ = seenTriangles_ = false;
  bool seenId = false, seenType = false;
  for (int i = 0; i < item.attributeCount; ++i) {
    const XmlAttribute& a = item.attributes[i];
    if (!NamePrefix(a.name).empty()) {
      if (!PrefixedAttributeIsPlain(a, true)) return false;
    } else if (a.name == "id" && !seenId) {
      seenId = true;
      if (!AddResourceId(a.value, true)) return false;
    } else if (a.name == "type" && !seenType) {
      seenType = true;
      if (std::find(std::begin(kObjectTypes), std::end(kObjectTypes), a.value) == std::end(kObjectTypes))
        return false;
    } else if (a.name == "pid" || a.name == "pindex") {
      if (!IsIndex(a.value)) return false;
    } else if (a.name != "name" && a.name != "partnumber") {
      return false;
    }
  }
  return seenId;
}

bool Plain3mfModelScan::AddVertex(const XmlItem& item) {
  float xyz[3];
  unsigned seen = 0;
  for (int i = 0; i < item.attributeCount; ++i) {
    const XmlAttribute& a = item.attributes[i];
    const int axis = a.name.size() == 1 ? a.name[0] - 'x' : -1;
    if (axis >= 0 && axis < 3) {
      if ((seen & (1u << axis)) != 0 || !ReadCoordinate(a.value, xyz[axis])) return false;
      seen |= 1u << axis;
    } else if (NamePrefix(a.name).empty() || !PrefixedAttributeIsPlain(a, false)) {
      return false;
    }
  }
  if (seen != 7) return false;
  vertices_.push_back({xyz[0], xyz[1], xyz[2]});
  return true;
}

bool Plain3mfModelScan::AddTriangle(const XmlItem& item) {
  std::uint32_t corners[3];
  unsigned seen = 0;
  for (int i = 0; i < item.attributeCount; ++i) {
    const XmlAttribute& a = item.attributes[i];
    const std::string_view name = a.name;
    const int k = name.size() == 2 && (name[0] == 'v' || name[0] == 'p') ? name[1] - '1' : -1;
    if (k >= 0 && k < 3 && name[0] == 'v') {
      if ((seen & (1u << k)) != 0 || !ReadWhole(a.value, corners[k])) return false;
      seen |= 1u << k;
    } else if ((k >= 0 && k < 3) || name == "pid") {
      if (!IsIndex(a.value)) return false;
    } else if (NamePrefix(name).empty() || !PrefixedAttributeIsPlain(a, false)) {
      return false;
    }
  }
  return seen == 7 && AddCorners(corners);
}

bool Plain3mfModelScan::AddCorners(const std::uint32_t (&corners)[3]) {
  if (!CornersArePlain(corners, vertices_.size())) return false;
  object_.triangles.insert(object_.triangles.end(), std::begin(corners), std::end(corners));
  return true;
}

// A component's or build item's attributes: the object, once, and its
// transform, at most once; a build item may also carry a part number.
bool Plain3mfModelScan::ReadReference(const XmlItem& item, bool partNumber, std::uint32_t& object,
                                      Affine& transform) {
  bool seenObject = false, seenTransform = false;
  for (int i = 0; i < item.attributeCount; ++i) {
    const XmlAttribute& a = item.attributes[i];
    if (!NamePrefix(a.name).empty()) {
      if (!PrefixedAttributeIsPlain(a, true)) return false;
    } else if (a.name == "objectid" && !seenObject) {
      seenObject = true;
      if (!ObjectIndex(a.value, object)) return false;
    } else if (a.name == "transform" && !seenTransform) {
      seenTransform = true;
      if (!ReadTransform(a.value, transform)) return false;
    } else if (!partNumber || a.name != "partnumber") {
      return false;
    }
  }
  return seenObject;
}

bool Plain3mfModelScan::AddComponent(const XmlItem& item) {
  Plain3mfComponent component;
  if (!ReadReference(item, false, component.object, component.transform)) return false;
  Plain3mfObject& child = model_.objects[component.object];
  if (child.componentUses != UINT32_MAX) ++child.componentUses;
  object_.facets = SaturatingSum(object_.facets, child.facets);
  object_.depth = std::max(object_.depth, child.depth + 1);
  object_.components.push_back(component);
  return true;
}

bool Plain3mfModelScan::AddBuildItem(const XmlItem& item) {
  Plain3mfBuildItem built;
  if (!ReadReference(item, true, built.object, built.transform)) return false;
  std::uint32_t& uses = model_.objects[built.object].itemUses;
  if (uses != UINT32_MAX) ++uses;
  model_.items.push_back(built);
  return true;
}

// lib3mf refuses a metadata name whose prefix is not declared.
bool Plain3mfModelScan::MetadataIsPlain(const XmlItem& item) const {
  for (int i = 0; i < item.attributeCount; ++i) {
    const XmlAttribute& a = item.attributes[i];
    if (a.name == "name") {
      const std::size_t colon = a.value.find(':');
      Namespace space = Namespace::kCore;
      if (colon != std::string_view::npos && (a.value.find(':', colon + 1) != std::string_view::npos ||
                                              !Lookup(a.value.substr(0, colon), space)))
        return false;
    } else if (a.name != "preserve" && a.name != "type") {
      return false;
    }
  }
  return true;
}

// A colour group (`own` "id", registered) or colour (`own` "color", passed over).
bool Plain3mfModelScan::MaterialIsPlain(const XmlItem& item, std::string_view own) {
  bool seenOwn = false;
  for (int i = 0; i < item.attributeCount; ++i) {
    const XmlAttribute& a = item.attributes[i];
    if (a.name != own || seenOwn) return false;
    seenOwn = true;
    if (own == "id" && !AddResourceId(a.value, false)) return false;
  }
  return seenOwn;
}

bool Plain3mfModelScan::Start(const XmlItem& item) {
  const Element parent = open_[depth_ - 1];
  const std::string_view name = item.name;
  Element element = Element::kDocument;
  bool plain = false;
  if (!NamePrefix(name).empty()) {
    // Of the extensions, only the materials' colours: they carry no geometry.
    Namespace space = Namespace::kCore;
    if (!Lookup(NamePrefix(name), space) || space != Namespace::kMaterial) return false;
    if (parent == Element::kResources && LocalName(name) == "colorgroup") {
      element = Element::kColorGroup;
      plain = MaterialIsPlain(item, "id");
    } else if (parent == Element::kColorGroup && LocalName(name) == "color") {
      element = Element::kColor;
      plain = MaterialIsPlain(item, "color");
    }
  } else {
    switch (parent) {
      case Element::kVertices:
        element = Element::kVertex;
        plain = name == "vertex" && AddVertex(item);
        break;
      case Element::kTriangles:
        element = Element::kTriangle;
        plain = name == "triangle" && AddTriangle(item);
        break;
      case Element::kDocument:
        element = Element::kModel;
        plain = name == "model" && !seenModel_ && StartModel(item);
        break;
      case Element::kModel:
        if (name == "resources") {
          element = Element::kResources;
          plain = !seenResources_ && HasNoOwnAttributes(item, false);
          seenResources_ = true;
        } else if (name == "build") {
          element = Element::kBuild;
          plain = seenResources_ && !seenBuild_ && HasNoOwnAttributes(item, true);
          seenBuild_ = true;
        } else if (name == "metadata") {
          element = Element::kMetadata;
          plain = MetadataIsPlain(item);
        }
        break;
      case Element::kResources:
        if (name == "object") {
          element = Element::kObject;
          plain = StartObject(item);
        } else if (name == "basematerials") {
          element = Element::kBaseMaterials;
          bool found = false;
          plain =
              item.attributeCount == 1 && AddResourceId(XmlAttributeValue(item, "id", found), false) && found;
        }
        break;
      case Element::kObject:
        if (name == "mesh" || name == "components") {
          element = name == "mesh" ? Element::kMesh : Element::kComponents;
          plain = !objectHasContent_ && HasNoOwnAttributes(item, false);
          objectHasContent_ = true;
        } else if (name == "metadatagroup") {
          element = Element::kMetadataGroup;
          plain = HasNoOwnAttributes(item, false);
        }
        break;
      case Element::kMesh:
        if (name == "vertices") {
          element = Element::kVertices;
          plain = !seenVertices_ && !seenTriangles_ && HasNoOwnAttributes(item, false);
          seenVertices_ = true;
          MakeRoom(vertices_, bytesAfter_ / kMinVertexBytes);
        } else if (name == "triangles") {
          element = Element::kTriangles;
          plain = !seenTriangles_ && HasNoOwnAttributes(item, false);
          seenTriangles_ = true;
          MakeRoom(object_.triangles,
                   3 * std::min<std::uint64_t>(bytesAfter_ / kMinTriangleBytes,
                                               2 * vertices_.size() + vertices_.size() / 8 + 16));
        }
        break;
      case Element::kComponents:
        element = Element::kComponent;
        plain = name == "component" && AddComponent(item);
        break;
      case Element::kBuild:
        element = Element::kItem;
        plain = name == "item" && AddBuildItem(item);
        break;
      case Element::kMetadataGroup:
        element = Element::kMetadata;
        plain = name == "metadata" && MetadataIsPlain(item);
        break;
      case Element::kBaseMaterials:
        element = Element::kBase;
        plain = name == "base";
        for (int i = 0; i < item.attributeCount && plain; ++i)
          plain = item.attributes[i].name == "name" || item.attributes[i].name == "displaycolor";
        break;
      default:
        break;
    }
  }
  if (!plain) return false;
  if (item.empty) return End(element);
  if (depth_ == kMaxDepth) return false;
  open_[depth_++] = element;
  return true;
}

bool Plain3mfModelScan::End(Element element) {
  if (element == Element::kModel) {
    modelClosed_ = true;
  } else if (element == Element::kObject) {
    if (!objectHasContent_) return false;
    if (object_.components.empty()) object_.facets = object_.triangles.size() / 3;
    // Room made for more than came is given back, lest many objects each
    // hold room for the rest of the part.
    if (object_.triangles.capacity() > 2 * object_.triangles.size()) object_.triangles.shrink_to_fit();
    if (vertices_.capacity() > 2 * vertices_.size()) vertices_.shrink_to_fit();
    object_.vertices.swap(vertices_);
    std::vector<Float3>().swap(vertices_);
    resources_[objectId_] = static_cast<std::uint32_t>(model_.objects.size());
    model_.objects.push_back(std::move(object_));
    object_ = Plain3mfObject();
  }
  return true;
}

bool Plain3mfModelScan::IsEndOf(std::string_view name, Element element) const {
  static constexpr std::string_view kNames[] = {
      "",         "model",      "resources", "object", "mesh", "vertices", "vertex",        "triangles",
      "triangle", "components", "component", "build",  "item", "metadata", "metadatagroup", "basematerials",
      "base",     "colorgroup", "color"};
  if (LocalName(name) != kNames[static_cast<int>(element)]) return false;
  const std::string_view prefix = NamePrefix(name);
  if (element != Element::kColorGroup && element != Element::kColor) return prefix.empty();
  Namespace space = Namespace::kCore;
  return Lookup(prefix, space) && space == Namespace::kMaterial;
}

std::size_t Plain3mfModelScan::TakePlainElement(std::string_view text) {
  const Element open = open_[depth_ - 1];
  if (open == Element::kVertices) return TakePlainVertices(text, vertices_, true);
  if (open == Element::kTriangles) return TakePlainTriangles(text, vertices_.size(), object_.triangles, true);
  return 0;
}

std::size_t Plain3mfModelScan::TakePlainElements(std::string_view text, std::size_t partBytes) {
  const Element open = open_[depth_ - 1];
  if (open != Element::kVertices && open != Element::kTriangles) return 0;
  const bool vertex = open == Element::kVertices;
  // The run cannot go past the element's end tag; found once for many
  // calls, lest a run broken every few elements (by a comment, say) be
  // searched to its end again each time.
  if (!(runEnd_ > text.data() && runEnd_ <= text.data() + text.size())) {
    runEnd_ = text.data() + FindEndTag(text, vertex ? "</vertices>" : "</triangles>");
    runBroken_ = false;
  }
  const std::string_view run = text.substr(0, static_cast<std::size_t>(runEnd_ - text.data()));
  if (vertex)
    return TakeRunInParts(run, partBytes, "<vertex", kMinVertexBytes, vertices_, runBroken_,
                          [](std::string_view part, std::vector<Float3>& into) {
                            return TakePlainVertices(part, into, false);
                          });
  const std::size_t vertexCount = vertices_.size();
  return TakeRunInParts(run, partBytes, "<triangle", kMinTriangleBytes / 3, object_.triangles, runBroken_,
                        [vertexCount](std::string_view part, std::vector<std::uint32_t>& into) {
                          return TakePlainTriangles(part, vertexCount, into, false);
                        });
}

bool Plain3mfModelScan::Take(const XmlItem& item, std::uint64_t bytesAfter) {
  bytesAfter_ = bytesAfter;
  const bool first = !seenItem_;
  seenItem_ = true;
  switch (item.kind) {
    case XmlItem::Kind::kDeclaration:
      return first && IsUtf8Declaration(item);
    case XmlItem::Kind::kText:
      return open_[depth_ - 1] == Element::kMetadata || IsXmlSpace(item.text);
    case XmlItem::Kind::kEndTag:
      if (depth_ == 1 || !IsEndOf(item.name, open_[depth_ - 1])) return false;
      --depth_;
      return End(open_[depth_]);
    case XmlItem::Kind::kStartTag:
      return Start(item);
  }
  return false;
}

bool Plain3mfModelScan::Finish(Plain3mfModel& model) {
  if (!modelClosed_ || depth_ != 1 || !seenResources_ || !seenBuild_) return false;
  // lib3mf refuses a UUID given twice anywhere in the model.
  std::sort(uuids_.begin(), uuids_.end());
  if (std::adjacent_find(uuids_.begin(), uuids_.end()) != uuids_.end()) return false;
  model = std::move(model_);
  return true;
}

bool ScanModelText(std::string_view text, std::size_t partBytes, Plain3mfModelScan& scan) {
  std::size_t begin = ByteOrderMarkLength(text);
  XmlItem item;  // outside the loop: its attribute array is large
  for (;;) {
    const std::string_view rest = text.substr(begin);
    const std::size_t plain = scan.TakePlainElements(rest, partBytes);
    if (plain != 0) {
      begin += plain;
      continue;
    }
    std::size_t used = 0;
    const XmlStep step = NextXmlItem(rest, true, item, used);
    if (step == XmlStep::kEnd) return true;
    if (step != XmlStep::kItem) return false;
    begin += used;
    if (!scan.Take(item, text.size() - begin)) return false;
  }
}
