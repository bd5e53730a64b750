// Loading robot-support-750k.stl (751,896 facets) as binary STL, and the
// same facets as OBJ and as 3MF, through the export's reader (ReadAnyMesh).
// Goal: OBJ and 3MF at most 3 times the binary STL. Both go through their
// fast paths (model/plain_obj_reader.h, model/plain_3mf_reader.h), on every
// core. The 3MF's floor is inflating its 61 MB model part on one core:
// about 28 ms with libdeflate (90 ms with zlib), more than the 17 ms the
// whole binary STL takes since model images live on huge pages, and the
// part's text is then read on top; so the 3MF stays above the goal (lib3mf
// took about 1.2 s).
//
// The OBJ and 3MF files are written once per run into a temporary folder:
// corners shared between facets become one vertex (as exporters write
// them); the OBJ's coordinates with nine significant digits so that every
// float comes back the same, the 3MF through lib3mf's writer in millimetres
// (which writes six decimals, so its floats are the STL's rounded).
#include <Model/COM/NMR_DLLInterfaces.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/mesh_reader.h"
#include "model/stl_reader.h"
#include "model/tests/recording_sink.h"

namespace {

namespace fs = std::filesystem;

const std::string kModel = std::string(LAMELOR_MODELS_DIR) + "/robot-support-750k.stl";

struct SharedMesh {
  std::vector<Float3> vertices;
  std::vector<std::uint32_t> corners;  // three per facet
};

SharedMesh ShareCorners(const StlImage& image) {
  SharedMesh mesh;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byHash;
  const std::uint32_t count = TriangleCount(image);
  mesh.corners.reserve(3 * std::size_t{count});
  for (std::uint32_t i = 0; i < count; ++i)
    for (int k = 0; k < 3; ++k) {
      const Float3 v = LoadVertex(image.bytes.get(), i, k);
      std::uint32_t bits[3];
      std::memcpy(bits, &v, sizeof bits);
      const std::uint64_t hash = (std::uint64_t{bits[0]} * 0x9E3779B1u) ^ (std::uint64_t{bits[1]} << 21) ^
                                 (std::uint64_t{bits[2]} * 0x85EBCA77u);
      std::vector<std::uint32_t>& bucket = byHash[hash];
      std::uint32_t index = UINT32_MAX;
      for (const std::uint32_t candidate : bucket)
        if (std::memcmp(&mesh.vertices[candidate], &v, sizeof v) == 0) index = candidate;
      if (index == UINT32_MAX) {
        index = static_cast<std::uint32_t>(mesh.vertices.size());
        mesh.vertices.push_back(v);
        bucket.push_back(index);
      }
      mesh.corners.push_back(index);
    }
  return mesh;
}

void WriteObj(const SharedMesh& mesh, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) std::abort();
  std::fprintf(file, "# robot-support-750k\no robot\n");
  for (const Float3& v : mesh.vertices) std::fprintf(file, "v %.9g %.9g %.9g\n", v.x, v.y, v.z);
  for (std::size_t i = 0; i < mesh.corners.size(); i += 3)
    std::fprintf(file, "f %u %u %u\n", mesh.corners[i] + 1, mesh.corners[i + 1] + 1, mesh.corners[i + 2] + 1);
  std::fclose(file);
}

void Write3mf(const SharedMesh& mesh, const std::string& path) {
  using namespace NMR;
  PLib3MFModel* model = nullptr;
  PLib3MFModelMeshObject* object = nullptr;
  PLib3MFModelBuildItem* item = nullptr;
  PLib3MFModelWriter* writer = nullptr;
  std::vector<MODELMESHVERTEX> vertices(mesh.vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i)
    vertices[i] = {{mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z}};
  std::vector<MODELMESHTRIANGLE> triangles(mesh.corners.size() / 3);
  for (std::size_t i = 0; i < triangles.size(); ++i)
    triangles[i] = {{mesh.corners[3 * i], mesh.corners[3 * i + 1], mesh.corners[3 * i + 2]}};
  if (lib3mf_createmodel(&model) != LIB3MF_OK || lib3mf_model_addmeshobject(model, &object) != LIB3MF_OK ||
      lib3mf_meshobject_setgeometry(object, vertices.data(), static_cast<DWORD>(vertices.size()),
                                    triangles.data(), static_cast<DWORD>(triangles.size())) != LIB3MF_OK ||
      lib3mf_model_addbuilditem(model, object, nullptr, &item) != LIB3MF_OK ||
      lib3mf_model_querywriter(model, "3mf", &writer) != LIB3MF_OK ||
      lib3mf_writer_writetofileutf8(writer, path.c_str()) != LIB3MF_OK)
    std::abort();
  for (PLib3MFBase* p : {writer, item, static_cast<PLib3MFBase*>(object), model}) lib3mf_release(p);
}

struct Files {
  std::string folder, obj, threeMf;
  ~Files() {
    if (!folder.empty()) fs::remove_all(folder);
  }
};

// Empty paths when the model is absent.
const Files& TheFiles() {
  static const Files files = [] {
    Files made;
    StlImage image;
    RecordingSink sink;
    if (ReadStlFile(kModel, image, sink) <= 0) return made;
    char pattern[] = "/tmp/lamelor-mesh-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    made.folder = pattern;
    made.obj = made.folder + "/robot-support-750k.obj";
    made.threeMf = made.folder + "/robot-support-750k.3mf";
    const SharedMesh mesh = ShareCorners(image);
    WriteObj(mesh, made.obj);
    Write3mf(mesh, made.threeMf);
    return made;
  }();
  return files;
}

void Load(benchmark::State& state, const std::string& path) {
  if (path.empty()) {
    state.SkipWithError(("real model " + kModel + " not found").c_str());
    return;
  }
  StlImage image;
  for (auto _ : state) {
    RecordingSink sink;
    if (ReadAnyMesh(path, image, sink) <= 0) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(image.bytes.get());
  }
  state.counters["facets"] = image.empty() ? 0 : TriangleCount(image);
  state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}

void BM_LoadBinaryStl(benchmark::State& state) { Load(state, TheFiles().obj.empty() ? "" : kModel); }
void BM_LoadObj(benchmark::State& state) { Load(state, TheFiles().obj); }
void BM_Load3mf(benchmark::State& state) { Load(state, TheFiles().threeMf); }

BENCHMARK(BM_LoadBinaryStl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadObj)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load3mf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
