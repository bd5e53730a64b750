// The content of a 3MF model part for the fast path (model/plain_3mf_reader.h),
// taken item by item from model/xml_scan.h as the part is inflated: mesh
// objects, component objects and build items, with their transforms and
// the model's unit. Nothing else is kept.
//
// What it takes is what lib3mf 1.8.1 reads the same way, tried on packages
// written by hand; whatever lib3mf reads differently or refuses, and
// whatever we would need to understand first, makes Take return false:
//   - elements other than model, resources, object, mesh, vertices, vertex,
//     triangles, triangle, components, component, build, item, metadata,
//     metadatagroup, basematerials, base, and the materials extension's
//     colorgroup and color (which carry no geometry), each only where it
//     belongs; text outside metadata; namespace declarations below model;
//   - attributes we do not know, in the core namespace or an extension
//     lib3mf knows (the production extension's UUID apart; its path, an
//     object in another part, is refused); attributes of namespaces lib3mf
//     does not know are passed over, as lib3mf passes them over;
//   - a default namespace other than the core one, an undeclared prefix, a
//     required extension other than the production one, a unit or object
//     type not named exactly;
//   - a number std::from_chars does not read whole (lib3mf's own readers
//     take "1.5abc" as 1.5, " 5" as 5 and "4294967296" as 0), a coordinate
//     beyond lib3mf's limit of 1e9 or not finite, a transform of other than
//     twelve finite float values separated by spaces;
//   - an object id of 0 or given twice (objects, base materials and colour
//     groups taken as sharing their ids), a reference to an object not
//     defined before, an object
//     without a mesh or components, a triangle with two equal corners or a
//     corner out of range, a UUID not in the 8-4-4-4-12 form or given twice.
//
// Numbers, as lib3mf 1.8.1 rounds them (found by writing values whose two
// roundings differ): a vertex coordinate is read with strtof, correctly
// rounded to float as std::from_chars<float> reads it; a transform value is
// read as a double and then narrowed to float, so
// "169.6393203735351562500000001" is 0x1.534754p+7 in a transform and
// 0x1.534756p+7 as a coordinate. And a transform within 1e-7 of the
// identity (the sum of the squared differences of its float values) is no
// transform at all to lib3mf: "1 0 0 0 1 0 0 0 1 0.0002 0.0002 0" moves
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/facet_soup.h"
#include "model/xml_scan.h"

struct Plain3mfComponent {
  std::uint32_t object = 0;  // index into Plain3mfModel::objects
  Affine transform;
};

struct Plain3mfObject {
  // A mesh object: its vertices in the model's coordinates, and three
  // indices into them per triangle, in the file's order.
  std::vector<Float3> vertices;
  std::vector<std::uint32_t> triangles;
  // A components object.
  std::vector<Plain3mfComponent> components;
  // Triangles reached through the components too (saturating), and how
  // many levels of components lie below.
  std::uint64_t facets = 0;
  int depth = 0;
  // How many build items and components name it.
  std::uint32_t itemUses = 0, componentUses = 0;
};

struct Plain3mfBuildItem {
  std::uint32_t object = 0;
  Affine transform;
};

struct Plain3mfModel {
  double millimetresPerUnit = 1;
  std::vector<Plain3mfObject> objects;
  std::vector<Plain3mfBuildItem> items;
};

class Plain3mfModelScan {
 public:
  // The document's next item; false when the part is not plain (see above).
  // `bytesAfter`: how much of the part follows the item, a bound on how
  // many vertices or triangles can still come, so that room for them is
  // made once rather than grown and copied.
  bool Take(const XmlItem& item, std::uint64_t bytesAfter);
  // A vertex or triangle element in the plainest form exporters write
  // (<vertex x="1" y="2" z="3"/>, <triangle v1="0" v2="1" v3="2"/>, double
  // quotes, nothing more), read straight from the start of `text` where the
  // open element expects one: the bytes it took, white space before it
  // included. 0 for anything else, which then goes through Take, to the
  // same end: this only spares the vertices and triangles, most of a part,
  // the general scan.
  std::size_t TakePlainElement(std::string_view text);
  // The same for as many plain elements as follow one another from the
  // start of `text`, the rest of the part, read in parts of about
  // `partBytes` on the machine's cores: a run of a million vertices or
  // triangles. What it takes and how does not depend on the parts.
  std::size_t TakePlainElements(std::string_view text, std::size_t partBytes);
  // After the last item: false when the document is incomplete or not
  // plain; otherwise `model` holds its content.
  bool Finish(Plain3mfModel& model);

 private:
  enum class Element : std::uint8_t {
    kDocument,
    kModel,
    kResources,
    kObject,
    kMesh,
    kVertices,
    kVertex,
    kTriangles,
    kTriangle,
    kComponents,
    kComponent,
    kBuild,
    kItem,
    kMetadata,
    kMetadataGroup,
    kBaseMaterials,
    kBase,
    kColorGroup,  // materials extension
    kColor,       // materials extension
  };
  enum class Namespace : std::uint8_t { kCore, kProduction, kMaterial, kKnown, kForeign };

  bool Start(const XmlItem& item);
  bool End(Element element);
  bool StartModel(const XmlItem& item);
  bool StartObject(const XmlItem& item);
  bool MetadataIsPlain(const XmlItem& item) const;
  bool MaterialIsPlain(const XmlItem& item, std::string_view own);
  bool AddVertex(const XmlItem& item);
  bool AddTriangle(const XmlItem& item);
  bool AddCorners(const std::uint32_t (&corners)[3]);
  bool AddComponent(const XmlItem& item);
  bool AddBuildItem(const XmlItem& item);
  bool ReadReference(const XmlItem& item, bool partNumber, std::uint32_t& object, Affine& transform);
  bool AddResourceId(std::string_view text, bool isObject);
  bool ObjectIndex(std::string_view text, std::uint32_t& index) const;
  // Attributes with a prefix: a UUID where `uuidAllowed`, any attribute of
  // a namespace lib3mf does not know; false for the rest.
  bool PrefixedAttributeIsPlain(const XmlAttribute& attribute, bool uuidAllowed);
  bool IsEndOf(std::string_view name, Element element) const;
  // An element without attributes of its own.
  bool HasNoOwnAttributes(const XmlItem& item, bool uuidAllowed);
  bool Lookup(std::string_view prefix, Namespace& found) const;

  static constexpr int kMaxDepth = 8;
  Element open_[kMaxDepth] = {Element::kDocument};
  int depth_ = 1;
  bool seenItem_ = false, seenModel_ = false, modelClosed_ = false, seenResources_ = false,
       seenBuild_ = false;
  std::vector<std::pair<std::string, Namespace>> prefixes_;
  Plain3mfModel model_;
  // Resource id -> object index; kNotAnObject for base materials, colour
  // groups and the object being read.
  std::unordered_map<std::uint32_t, std::uint32_t> resources_;
  std::uint64_t bytesAfter_ = 0;
  Plain3mfObject object_;         // the object being read
  std::vector<Float3> vertices_;  // its vertices
  std::uint32_t objectId_ = 0;
  bool objectHasContent_ = false, seenVertices_ = false, seenTriangles_ = false;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> uuids_;
  // Where the run of elements TakePlainElements last looked at must end.
  const char* runEnd_ = nullptr;
  bool runBroken_ = false;
};

// A model part's whole text through `scan` (up to Finish), its runs of
// vertices and triangles read in parts of about `partBytes`; false when it
// is not plain.
bool ScanModelText(std::string_view text, std::size_t partBytes, Plain3mfModelScan& scan);
