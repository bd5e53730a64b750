/*
 * Finds the model member of a 3MF package by reading its two bookkeeping parts with a small walker
 * for flat XML documents. The root relationships give the model's member name and every other
 * target. The content types, judged against that model name, must declare relationships and the
 * model, so ReadRelationships has to run first. Every other target must name a member that passes
 * CheckZipMember, and a relationships member of the model part's own makes the package not plain.
 * Any refusal returns null.
 */
#include "model/plain_3mf_package.h"

#include <string>

#include "model/xml_scan.h"

namespace {

constexpr std::string_view kContentTypesNamespace =
    "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view kRelationshipsType = "application/vnd.openxmlformats-package.relationships+xml";
constexpr std::string_view kModelType = "application/vnd.ms-package.3dmanufacturing-3dmodel+xml";
constexpr std::string_view kModelRelationship =
    "http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel";
// Both bookkeeping parts are a few hundred bytes; far more is not plain.
constexpr std::uint64_t kMaxBookkeepingBytes = 1 << 20;

// Only the ASCII letters A to Z are lowered, by adding 32, so "RELS" matches "rels" but every
// other byte must match exactly; views of different lengths never match.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

// A document of one root element `root` declaring `rootNamespace` as its
// default, whose children have no content; `child` judges each of them.
template <typename Child>
bool WalkFlatDocument(std::string_view document, std::string_view root, std::string_view rootNamespace,
                      Child child) {
  // The byte order mark is dropped first, so a declaration after it still counts as the first
  // item.
  document.remove_prefix(ByteOrderMarkLength(document));
  // Holds at most two names, the root's and one child's: a start tag at depth 2 is refused before
  // it could be stored, so depth never passes 2.
  std::string_view open[2];
  int depth = 0;
  bool seenRoot = false, first = true;
  for (;;) {
    XmlItem item;
    std::size_t used = 0;
    // The whole document is in hand, so the scan is told its text is final.
    const XmlStep step = NextXmlItem(document, true, item, used);
    // The end is success only after a root was seen and every element closed; an empty document,
    // or one cut inside the root, fails.
    if (step == XmlStep::kEnd) return seenRoot && depth == 0;
    if (step != XmlStep::kItem) return false;
    document.remove_prefix(used);
    const bool wasFirst = first;
    first = false;
    switch (item.kind) {
      case XmlItem::Kind::kDeclaration:
        if (!wasFirst || !IsUtf8Declaration(item)) return false;
        break;
      case XmlItem::Kind::kText:
        if (!IsXmlSpace(item.text)) return false;
        break;
      case XmlItem::Kind::kStartTag:
        if (depth == 0) {
          // The root carries exactly one attribute, the default namespace, with the expected
          // value; a second root is refused.
          if (seenRoot || item.name != root || item.attributeCount != 1 ||
              item.attributes[0].name != "xmlns" || item.attributes[0].value != rootNamespace)
            return false;
          seenRoot = true;
        } else if (depth != 1 || !child(item)) {
          return false;
        }
        // An empty element tag pushes nothing, so only elements that have an end tag are matched
        // against one.
        if (!item.empty) open[depth++] = item.name;
        break;
      case XmlItem::Kind::kEndTag:
        if (depth == 0 || item.name != open[depth - 1]) return false;
        --depth;
        break;
    }
  }
}

// Both fields view the relationships text and stay valid only while that string lives.
struct Relationships {
  std::string_view model;                // the model part's member name
  std::vector<std::string_view> others;  // every other target
};

// A target names a member from the package's root.
std::string_view MemberName(std::string_view target) {
  // "/3D/3dmodel.model" becomes "3D/3dmodel.model"; only one leading slash is removed.
  if (!target.empty() && target.front() == '/') target.remove_prefix(1);
  return target;
}

bool ReadRelationships(std::string_view document, Relationships& found) {
  std::vector<std::string_view> ids;
  bool modelSeen = false;
  const bool plain =
      WalkFlatDocument(document, "Relationships", kRelationshipsNamespace, [&](const XmlItem& item) {
        if (item.name != "Relationship") return false;
        std::string_view target, type;
        bool hasTarget = false, hasType = false;
        for (int i = 0; i < item.attributeCount; ++i) {
          const XmlAttribute& a = item.attributes[i];
          // A repeated Target or Type falls through to the last branch and refuses the element.
          if (a.name == "Target" && !hasTarget) {
            target = a.value;
            hasTarget = true;
          } else if (a.name == "Type" && !hasType) {
            type = a.value;
            hasType = true;
          } else if (a.name == "Id") {
            for (const std::string_view id : ids)
              if (id == a.value) return false;  // lib3mf refuses a repeated Id
            ids.push_back(a.value);
          } else if (a.name != "TargetMode" || a.value != "Internal") {
            return false;
          }
        }
        if (!hasTarget || !hasType) return false;
        // A second model relationship refuses the package; every other target is kept so that its
        // member can be checked.
        if (type == kModelRelationship) {
          if (modelSeen) return false;
          modelSeen = true;
          found.model = MemberName(target);
        } else {
          found.others.push_back(MemberName(target));
        }
        return true;
      });
  return plain && modelSeen;
}

// Relationships declared as such by the "rels" extension, and the model by
// its name or its extension.
bool ContentTypesArePlain(std::string_view document, std::string_view model) {
  const std::size_t slash = model.rfind('/');
  const std::size_t dot = model.rfind('.');
  // "3D/3dmodel.model" gives "model"; in "dir.x/file" the dot lies before the last slash, so the
  // extension is empty and only an Override can declare the model.
  const std::string_view extension =
      dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)
          ? std::string_view()
          : model.substr(dot + 1);
  bool relationshipsDeclared = false, modelDeclared = false;
  const bool plain = WalkFlatDocument(document, "Types", kContentTypesNamespace, [&](const XmlItem& item) {
    const bool isDefault = item.name == "Default";
    if (!isDefault && item.name != "Override") return false;
    bool hasKey = false, hasType = false;
    std::string_view key, type;
    for (int i = 0; i < item.attributeCount; ++i) {
      const XmlAttribute& a = item.attributes[i];
      if (a.name == (isDefault ? "Extension" : "PartName") && !hasKey) {
        key = a.value;
        hasKey = true;
      } else if (a.name == "ContentType" && !hasType) {
        type = a.value;
        hasType = true;
      } else {
        return false;
      }
    }
    if (!hasKey || !hasType) return false;
    // Only a Default entry declares relationships: its extension is compared ignoring case, its
    // content type exactly.
    if (isDefault && type == kRelationshipsType && EqualIgnoringCase(key, "rels"))
      relationshipsDeclared = true;
    // An Override's PartName must be "/" followed by the model's name, byte for byte.
    const bool namesModel = isDefault ? !extension.empty() && EqualIgnoringCase(key, extension)
                                      : !key.empty() && key.front() == '/' && key.substr(1) == model;
    if (type == kModelType && namesModel) modelDeclared = true;
    return true;
  });
  return plain && relationshipsDeclared && modelDeclared;
}

// "3D/3dmodel.model" -> "3D/_rels/3dmodel.model.rels"
std::string OwnRelationshipsName(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  // A name without a slash gives "_rels/" before it, so "model" becomes "_rels/model.rels".
  const std::size_t file = slash == std::string_view::npos ? 0 : slash + 1;
  return std::string(part.substr(0, file)) + "_rels/" + std::string(part.substr(file)) + ".rels";
}

}  // namespace

const ZipMember* FindPlainModelPart(std::string_view archive, const std::vector<ZipMember>& members) {
  const ZipMember* contentTypes = FindZipMember(members, "[Content_Types].xml");
  const ZipMember* relationships = FindZipMember(members, "_rels/.rels");
  std::string contentTypesText, relationshipsText;
  // Either bookkeeping part missing, or unreadable within kMaxBookkeepingBytes, makes the package
  // not plain.
  if (contentTypes == nullptr || relationships == nullptr ||
      !ReadZipMember(archive, *contentTypes, kMaxBookkeepingBytes, contentTypesText) ||
      !ReadZipMember(archive, *relationships, kMaxBookkeepingBytes, relationshipsText))
    return nullptr;
  Relationships found;
  if (!ReadRelationships(relationshipsText, found) || !ContentTypesArePlain(contentTypesText, found.model))
    return nullptr;
  const ZipMember* model = FindZipMember(members, found.model);
  if (model == nullptr) return nullptr;
  for (const std::string_view other : found.others) {
    const ZipMember* member = FindZipMember(members, other);
    // A target that names no member refuses the package, like one that fails its check.
    if (member == nullptr || !CheckZipMember(archive, *member)) return nullptr;
  }
  const std::string ownRelationships = OwnRelationshipsName(found.model);
  // A member with that name refuses the package even when no relationship points to it.
  for (const ZipMember& member : members)
    if (member.name == ownRelationships) return nullptr;
  return model;
}
