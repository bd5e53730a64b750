#include "model/assimp_mesh_reader.h"

#include <assimp/DefaultIOSystem.h>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/version.h>

#include <assimp/Importer.hpp>
#include <exception>
#include <new>
#include <utility>

namespace {

// Importers are chosen by the name's extension. A file whose content says
// another format than its name gets a second name, with the right
// extension, in the same folder: that name opens the file, every other
// name (materials, buffers) opens as usual.
class RenamingIoSystem : public Assimp::DefaultIOSystem {
 public:
  RenamingIoSystem(std::string alias, std::string real) : alias_(std::move(alias)), real_(std::move(real)) {}
  bool Exists(const char* file) const override { return alias_ == file || DefaultIOSystem::Exists(file); }
  Assimp::IOStream* Open(const char* file, const char* mode) override {
    return DefaultIOSystem::Open(alias_ == file ? real_.c_str() : file, mode);
  }

 private:
  std::string alias_;
  std::string real_;
};

std::string NameWithExtension(const std::string& path, const char* extension) {
  const std::string current = PathExtension(path);
  const std::string stem = current.empty() ? path : path.substr(0, path.size() - current.size() - 1);
  return stem + "." + extension;
}

Affine FromAssimp(const aiMatrix4x4& t) {
  Affine a;
  const ai_real* rows[3] = {t[0], t[1], t[2]};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) a.m[r][c] = rows[r][c];
  return a;
}

// Where assimp moves a file's coordinates away from how they stand.
struct Undo {
  // The root node's transform is the importer's own: COLLADA's unit (its
  // up axis is already kept by a setting), 3DS's turn from Z up to Y up.
  bool rootTransform = false;
  // The X importer mirrors z and reverses every face to make the
  // left-handed file right-handed.
  bool mirroredZ = false;
};

Undo UndoFor(MeshFormat format) {
  Undo undo;
  undo.rootTransform = format == MeshFormat::kCollada || format == MeshFormat::k3ds;
  undo.mirroredZ = format == MeshFormat::kX;
  return undo;
}

// Makes the scene safe for assimp 5.2.5's triangulation, which trusts what
// importers left: false with `reason` when a face names a vertex the mesh
// does not have (no importer is relied on to have checked, and the
// triangulation would read past the vertices). Then sets each mesh's
// primitive types from its faces: the triangulation aborts (an assertion at
// TriangulateProcess.cpp:238) on a mesh flagged as holding polygons none of
// whose faces has more than three corners, which importers leave behind on
// truncated files (an AC3D surface cut short, an OFF face line without
// corners).
bool PrepareForTriangulation(const aiScene& scene, std::string& reason) {
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
    aiMesh& mesh = *scene.mMeshes[m];
    unsigned types = 0;
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      for (unsigned k = 0; k < face.mNumIndices; ++k)
        if (face.mIndices[k] >= mesh.mNumVertices) {
          reason = "a face names a vertex that is not in the file";
          return false;
        }
      const unsigned corners = face.mNumIndices;
      types |= corners == 1   ? aiPrimitiveType_POINT
               : corners == 2 ? aiPrimitiveType_LINE
               : corners == 3 ? aiPrimitiveType_TRIANGLE
               : corners > 3  ? aiPrimitiveType_POLYGON
                              : 0;
    }
    // A mesh of corner-less faces only: no flag at all would make the step
    // look at every face and abort the same way; any flag but polygons
    // makes it pass by.
    mesh.mPrimitiveTypes = types != 0 ? types : static_cast<unsigned>(aiPrimitiveType_POINT);
  }
  return true;
}

// The scene's node tree, walked without recursion: a file can nest nodes as
// deep as it likes.
bool GatherNodes(const aiScene& scene, const Undo& undo, FacetSoup& soup, std::string& reason) {
  const Affine root = undo.rootTransform ? Affine{} : FromAssimp(scene.mRootNode->mTransformation);
  std::vector<std::pair<const aiNode*, Affine>> pending{{scene.mRootNode, root}};
  // Room for every mesh's faces once: most scenes place each mesh once.
  std::size_t faces = 0;
  for (unsigned i = 0; i < scene.mNumMeshes; ++i) faces += scene.mMeshes[i]->mNumFaces;
  soup.corners.reserve(soup.corners.size() + 3 * faces);
  while (!pending.empty()) {
    const auto [node, toWorld] = pending.back();
    pending.pop_back();
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
      const unsigned meshIndex = node->mMeshes[i];
      if (meshIndex >= scene.mNumMeshes) {
        reason = "a node names a mesh that is not in the file";
        return false;
      }
      const aiMesh& mesh = *scene.mMeshes[meshIndex];
      const bool identity = toWorld.IsIdentity();
      for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        // Triangulation left polygons as triangles; points and lines stay.
        if (face.mNumIndices != 3) continue;
        Float3 corner[3];
        for (int k = 0; k < 3; ++k) {
          const unsigned v = face.mIndices[k];
          if (v >= mesh.mNumVertices) {
            reason = "a face names a vertex that is not in the file";
            return false;
          }
          const aiVector3D& p = mesh.mVertices[v];
          corner[k] = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
          if (!identity) corner[k] = toWorld.Apply(corner[k]);
          if (undo.mirroredZ) corner[k].z = -corner[k].z;
        }
        if (undo.mirroredZ)
          soup.Add(corner[2], corner[1], corner[0]);
        else
          soup.Add(corner[0], corner[1], corner[2]);
      }
      if (soup.FacetCount() > kMaxImageFacets) return true;
    }
    for (unsigned i = 0; i < node->mNumChildren; ++i) {
      const aiNode* child = node->mChildren[i];
      if (child == nullptr) continue;
      pending.emplace_back(child, toWorld.After(FromAssimp(child->mTransformation)));
    }
  }
  return true;
}

}  // namespace

std::string AssimpVersionText() {
  return "assimp " + std::to_string(aiGetVersionMajor()) + "." + std::to_string(aiGetVersionMinor()) + "." +
         std::to_string(aiGetVersionPatch());
}

bool ReadWithAssimp(const std::string& path, MeshFormat format, FacetSoup& soup, std::string& reason) {
  const std::string alias = NameWithExtension(path, MeshFormatExtension(format));
  try {
    Assimp::Importer importer;
    importer.SetIOHandler(new RenamingIoSystem(alias, path));
    // A COLLADA file's coordinates are taken as they stand, like every
    // other format's: no turning of a Z-up scene to Y-up.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_COLLADA_IGNORE_UP_DIRECTION, true);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_ANIMATIONS, false);
    // Only what the facets need: no normals, no vertex joining, no
    // validation pass (every index is checked while gathering).
    const aiScene* scene = importer.ReadFile(alias, 0);
    if (scene != nullptr) {
      if (!PrepareForTriangulation(*scene, reason)) return false;
      scene = importer.ApplyPostProcessing(aiProcess_Triangulate);
    }
    if (scene == nullptr) {
      reason = importer.GetErrorString();
      if (reason.empty()) reason = "unknown error";
      return false;
    }
    if (scene->mRootNode == nullptr) {
      reason = "the file holds no scene";
      return false;
    }
    return GatherNodes(*scene, UndoFor(format), soup, reason);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    reason = e.what();
    return false;
  }
}
