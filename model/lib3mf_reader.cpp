/*
 * Gathers every build item of a 3MF package into a facet soup through lib3mf's C interface.
 * ReadWithLib3mf creates a model and its 3MF reader, reads the file, turns the declared unit into
 * a millimetre scale, then walks the build items. For each item, AddObject appends the corners of
 * mesh objects and recurses into components, composing the transforms on the way down. Every
 * lib3mf handle sits in a Held, so each early return releases what was taken, and each failure
 * carries the library's last error in the reason.
 */
#include "model/lib3mf_reader.h"

#include <Model/COM/NMR_DLLInterfaces.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace NMR;

// Owns one lib3mf object and releases it.
class Held {
 public:
  Held() = default;
  ~Held() {
    if (p_ != nullptr) lib3mf_release(p_);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // The slot lib3mf writes a new handle into; the destructor releases that handle when the Held
  // leaves scope, on early returns as well.
  PLib3MFBase** Out() { return &p_; }
  PLib3MFBase* get() const { return p_; }

 private:
  PLib3MFBase* p_ = nullptr;
};

// Builds the reason as `what`, then ": " and the library's message when it has a non-empty one,
// then " (error 0x…)" only when the code is not zero.
std::string LastError(PLib3MFBase* from, const char* what) {
  DWORD code = 0;
  LPCSTR message = nullptr;
  std::string text = what;
  if (from != nullptr && lib3mf_getlasterror(from, &code, &message) == LIB3MF_OK && message != nullptr &&
      *message != '\0')
    text += std::string(": ") + message;
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(code));
  if (code != 0) text += std::string(" (error ") + hex + ")";
  return text;
}

// Copies three rows of four columns from lib3mf's transform into the Affine; no fourth row is
// read.
Affine FromLib3mf(const MODELTRANSFORM& t) {
  Affine a;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) a.m[r][c] = t.m_fFields[r][c];
  return a;
}

bool AddObject(PLib3MFModelObjectResource* object, const Affine& toMillimetres, int depth, FacetSoup& soup,
               std::string& reason) {
  // Depth is 0 at a build item's object and grows by one per component level, so objects down to
  // depth 64 are read.
  if (depth > kMax3mfComponentDepth) {
    reason = "components nested more than 64 deep";
    return false;
  }
  BOOL isMesh = false, isComponents = false;
  if (lib3mf_object_ismeshobject(object, &isMesh) != LIB3MF_OK ||
      lib3mf_object_iscomponentsobject(object, &isComponents) != LIB3MF_OK) {
    reason = LastError(object, "object type");
    return false;
  }
  if (isMesh) {
    DWORD vertexCount = 0, triangleCount = 0;
    if (lib3mf_meshobject_getvertexcount(object, &vertexCount) != LIB3MF_OK ||
        lib3mf_meshobject_gettrianglecount(object, &triangleCount) != LIB3MF_OK) {
      reason = LastError(object, "mesh size");
      return false;
    }
    // An empty mesh adds nothing and succeeds without fetching any vertices.
    if (triangleCount == 0) return true;
    std::vector<MODELMESHVERTEX> vertices(vertexCount);
    std::vector<MODELMESHTRIANGLE> triangles(triangleCount);
    DWORD got = 0;
    // Vertices are fetched only when there are some; a mesh with triangles but no vertices is then
    // refused at the index check below, since every index is at least 0.
    if ((vertexCount > 0 &&
         lib3mf_meshobject_getvertices(object, vertices.data(), vertexCount, &got) != LIB3MF_OK) ||
        lib3mf_meshobject_gettriangleindices(object, triangles.data(), triangleCount, &got) != LIB3MF_OK) {
      reason = LastError(object, "mesh");
      return false;
    }
    // Three corners per triangle, reserved once so the appends below do not reallocate.
    soup.corners.reserve(soup.corners.size() + 3 * std::size_t{triangleCount});
    for (const MODELMESHTRIANGLE& t : triangles) {
      Float3 corner[3];
      for (int k = 0; k < 3; ++k) {
        // Each index is checked before it indexes the vertex array: a mesh of 4 vertices whose
        // triangle names vertex 4 is refused.
        if (t.m_nIndices[k] >= vertexCount) {
          reason = "a triangle names a vertex that is not in the mesh";
          return false;
        }
        const FLOAT* p = vertices[t.m_nIndices[k]].m_fPosition;
        // The transform takes the corner to millimetres, composed from the unit scale down through
        // the build item and every component above this mesh.
        corner[k] = toMillimetres.Apply({p[0], p[1], p[2]});
      }
      soup.Add(corner[0], corner[1], corner[2]);
    }
    return true;
  }
  // An object that is neither a mesh nor components adds nothing and is not an error.
  if (!isComponents) return true;
  DWORD count = 0;
  if (lib3mf_componentsobject_getcomponentcount(object, &count) != LIB3MF_OK) {
    reason = LastError(object, "components");
    return false;
  }
  for (DWORD i = 0; i < count; ++i) {
    // Both handles are released at the end of each pass, so a long component list holds one pair
    // at a time.
    Held component, child;
    MODELTRANSFORM transform;
    BOOL hasTransform = false;
    if (lib3mf_componentsobject_getcomponent(object, i, component.Out()) != LIB3MF_OK ||
        lib3mf_component_getobjectresource(component.get(), child.Out()) != LIB3MF_OK ||
        lib3mf_component_hastransform(component.get(), &hasTransform) != LIB3MF_OK ||
        (hasTransform && lib3mf_component_gettransform(component.get(), &transform) != LIB3MF_OK)) {
      // Reports the component's own error when it was obtained, and the parent object's otherwise.
      reason = LastError(component.get() != nullptr ? component.get() : object, "component");
      return false;
    }
    const Affine toParent = hasTransform ? FromLib3mf(transform) : Affine{};
    // The child gets this level's transform composed with the component's; a failure anywhere
    // below ends the whole read with that level's reason.
    if (!AddObject(child.get(), toMillimetres.After(toParent), depth + 1, soup, reason)) return false;
  }
  return true;
}

}  // namespace

std::string Lib3mfVersionText() {
  DWORD major = 0, minor = 0, micro = 0;
  lib3mf_getinterfaceversion(&major, &minor, &micro);
  return "lib3mf " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(micro);
}

// Zero marks a unit outside the table, which ReadWithLib3mf turns into a refusal.
double MillimetresPer3mfUnit(unsigned unit) {
  switch (unit) {
    case MODELUNIT_MICROMETER:
      return 0.001;
    case MODELUNIT_MILLIMETER:
      return 1;
    case MODELUNIT_CENTIMETER:
      return 10;
    case MODELUNIT_INCH:
      return 25.4;
    case MODELUNIT_FOOT:
      return 304.8;
    case MODELUNIT_METER:
      return 1000;
  }
  return 0;
}

bool ReadWithLib3mf(const std::string& path, FacetSoup& soup, std::string& reason) {
  Held model, reader;
  if (lib3mf_createmodel(model.Out()) != LIB3MF_OK) {
    reason = "cannot create a model";
    return false;
  }
  if (lib3mf_model_queryreader(model.get(), "3mf", reader.Out()) != LIB3MF_OK) {
    reason = LastError(model.get(), "no 3MF reader");
    return false;
  }
  if (lib3mf_reader_readfromfileutf8(reader.get(), path.c_str()) != LIB3MF_OK) {
    reason = LastError(reader.get(), "reading the package");
    return false;
  }
  DWORD unit = 0;
  if (lib3mf_model_getunit(model.get(), &unit) != LIB3MF_OK || MillimetresPer3mfUnit(unit) == 0) {
    reason = LastError(model.get(), "unknown unit");
    return false;
  }
  // A centimetre model, for example, gets a scale of 10, so a coordinate of 1.5 becomes 15
  // millimetres.
  const Affine toMillimetres = Scaling(MillimetresPer3mfUnit(unit));
  Held items;
  if (lib3mf_model_getbuilditems(model.get(), items.Out()) != LIB3MF_OK) {
    reason = LastError(model.get(), "build items");
    return false;
  }
  for (;;) {
    BOOL hasNext = false;
    if (lib3mf_builditemiterator_movenext(items.get(), &hasNext) != LIB3MF_OK) {
      reason = LastError(items.get(), "build items");
      return false;
    }
    if (!hasNext) break;
    Held item, object;
    MODELTRANSFORM transform;
    BOOL hasTransform = false;
    if (lib3mf_builditemiterator_getcurrent(items.get(), item.Out()) != LIB3MF_OK ||
        lib3mf_builditem_getobjectresource(item.get(), object.Out()) != LIB3MF_OK ||
        lib3mf_builditem_hasobjecttransform(item.get(), &hasTransform) != LIB3MF_OK ||
        (hasTransform && lib3mf_builditem_getobjecttransform(item.get(), &transform) != LIB3MF_OK)) {
      reason = LastError(item.get() != nullptr ? item.get() : items.get(), "build item");
      return false;
    }
    const Affine toBuild = hasTransform ? FromLib3mf(transform) : Affine{};
    // Facets are appended to the caller's soup, after whatever it already holds.
    if (!AddObject(object.get(), toMillimetres.After(toBuild), 0, soup, reason)) return false;
    // Once the soup passes kMaxImageFacets, later build items are not read and the call still
    // returns true.
    if (soup.FacetCount() > kMaxImageFacets) return true;
  }
  return true;
}
