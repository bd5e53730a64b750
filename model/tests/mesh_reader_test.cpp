#include "model/mesh_reader.h"

#include <Model/COM/NMR_DLLInterfaces.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/assimp_mesh_reader.h"
#include "model/lib3mf_reader.h"
#include "model/model_bounds.h"
#include "model/tests/package_builder.h"
#include "model/tests/recording_sink.h"
#include "model/tests/stl_builder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The box every format below describes: x -5..15, y 0..10, z 2..32, as six
// quads (or the twelve triangles those make), outward facing.
const char kCornersText[] = "-5 0 2\n15 0 2\n15 10 2\n-5 10 2\n-5 0 32\n15 0 32\n15 10 32\n-5 10 32\n";
const int kQuads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
constexpr Float3 kLow{-5, 0, 2}, kHigh{15, 10, 32};

std::string QuadLines(const char* prefix, int base) {
  std::string text;
  for (const auto& q : kQuads) {
    text += prefix;
    for (int k = 0; k < 4; ++k) text += " " + std::to_string(q[k] + base);
    text += "\n";
  }
  return text;
}

std::string ObjBox() {
  std::string text = "# a box\nmtllib missing.mtl\no box\n";
  for (std::string_view rest = kCornersText; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    text += "v " + std::string(rest.substr(0, end)) + "\n";
    rest.remove_prefix(end + 1);
  }
  // A line and a point, which have no inside.
  return text + QuadLines("f", 1) + "l 1 2\np 3\n";
}

std::string PlyTextBox() {
  return std::string(
             "ply\nformat ascii 1.0\nelement vertex 8\nproperty float x\nproperty float y\nproperty float z\n"
             "element face 6\nproperty list uchar int vertex_indices\nend_header\n") +
         kCornersText + QuadLines("4", 0);
}

std::string OffBox() { return std::string("OFF\n8 6 0\n") + kCornersText + QuadLines("4", 0); }

// The keyword is optional: the counts alone make a header.
std::string OffBoxWithoutKeyword() { return std::string("8 6 0\n") + kCornersText + QuadLines("4", 0); }

// Binary PLY, little-endian, written field by field.
std::string PlyBinaryBox() {
  std::string bytes =
      "ply\nformat binary_little_endian 1.0\nelement vertex 8\nproperty float x\nproperty float y\n"
      "property float z\nelement face 6\nproperty list uchar int vertex_indices\nend_header\n";
  const float corners[8][3] = {{-5, 0, 2},  {15, 0, 2},  {15, 10, 2},  {-5, 10, 2},
                               {-5, 0, 32}, {15, 0, 32}, {15, 10, 32}, {-5, 10, 32}};
  bytes.append(reinterpret_cast<const char*>(corners), sizeof corners);
  for (const auto& q : kQuads) {
    bytes += '\x04';
    const std::int32_t indices[4] = {q[0], q[1], q[2], q[3]};
    bytes.append(reinterpret_cast<const char*>(indices), sizeof indices);
  }
  return bytes;
}

// Two triangles of the box's bottom in an AMF document.
std::string AmfBox() {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<amf unit=\"millimeter\">\n<object "
      "id=\"0\"><mesh><vertices>\n";
  const float corners[8][3] = {{-5, 0, 2},  {15, 0, 2},  {15, 10, 2},  {-5, 10, 2},
                               {-5, 0, 32}, {15, 0, 32}, {15, 10, 32}, {-5, 10, 32}};
  for (const auto& c : corners)
    text += "<vertex><coordinates><x>" + std::to_string(c[0]) + "</x><y>" + std::to_string(c[1]) + "</y><z>" +
            std::to_string(c[2]) + "</z></coordinates></vertex>\n";
  text += "</vertices><volume>\n";
  for (const auto& q : kQuads)
    for (int t = 0; t < 2; ++t)
      text += "<triangle><v1>" + std::to_string(q[0]) + "</v1><v2>" + std::to_string(q[1 + t]) + "</v2><v3>" +
              std::to_string(q[2 + t]) + "</v3></triangle>\n";
  return text + "</volume></mesh></object>\n</amf>\n";
}

// A DirectX text file: one mesh of six quads under a frame that moves it
// by (+1, +2, +3) (the matrix is row-major, translation last).
std::string XBox() {
  std::string text =
      "xof 0303txt 0032\nFrame Box {\nFrameTransformMatrix "
      "{\n1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,"
      "1.0,2.0,3.0,1.0;;\n}\nMesh {\n8;\n";
  const char* corners[8] = {"-5;0;2;",  "15;0;2;",  "15;10;2;",  "-5;10;2;",
                            "-5;0;32;", "15;0;32;", "15;10;32;", "-5;10;32;"};
  for (int i = 0; i < 8; ++i) text += std::string(corners[i]) + (i < 7 ? ",\n" : ";\n");
  text += "6;\n";
  for (int i = 0; i < 6; ++i) {
    const auto& q = kQuads[i];
    text += "4;" + std::to_string(q[0]) + "," + std::to_string(q[1]) + "," + std::to_string(q[2]) + "," +
            std::to_string(q[3]) + (i < 5 ? ";,\n" : ";;\n");
  }
  return text + "}\n}\n";
}

// COLLADA: the same tetrahedron twice, once where it was drawn and once
// under a node moved by (100, 0, 0), in a Z-up document whose unit is the
// centimetre (both taken as they stand: coordinates are millimetres).
std::string ColladaTwoTetrahedra() {
  return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit name="centimeter" meter="0.01"/><up_axis>Z_UP</up_axis></asset>
  <library_geometries>
    <geometry id="tet"><mesh>
      <source id="tet-pos"><float_array id="tet-arr" count="12">0 0 0 4 0 0 0 5 0 0 0 6</float_array>
        <technique_common><accessor source="#tet-arr" count="4" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
        </accessor></technique_common></source>
      <vertices id="tet-vtx"><input semantic="POSITION" source="#tet-pos"/></vertices>
      <triangles count="4"><input semantic="VERTEX" source="#tet-vtx" offset="0"/>
        <p>0 2 1 0 1 3 1 2 3 0 3 2</p></triangles>
    </mesh></geometry>
  </library_geometries>
  <library_visual_scenes><visual_scene id="scene">
    <node id="a"><instance_geometry url="#tet"/></node>
    <node id="b"><translate>100 0 0</translate><instance_geometry url="#tet"/></node>
  </visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";
}

// glTF 2.0: the tetrahedron's buffer (4 corners as floats, then 12 unsigned
// short indices), as a data URI in a .gltf or as the BIN chunk of a .glb;
// its node scales by 2 and moves by (0, 0, 10).
std::string TetrahedronBuffer() {
  const float corners[12] = {0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6};
  const std::uint16_t indices[12] = {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2};
  std::string bytes(reinterpret_cast<const char*>(corners), sizeof corners);
  bytes.append(reinterpret_cast<const char*>(indices), sizeof indices);
  return bytes;
}

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) n |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) n |= std::uint8_t(bytes[i + 2]);
    out += kDigits[n >> 18 & 63];
    out += kDigits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

std::string GltfJson(const std::string& bufferUri) {
  return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
"nodes":[{"mesh":0,"scale":[2,2,2],"translation":[0,0,10]}],
"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],
"buffers":[{"byteLength":72)" +
         (bufferUri.empty() ? std::string() : ",\"uri\":\"" + bufferUri + "\"") + R"(}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},{"buffer":0,"byteOffset":48,"byteLength":24}],
"accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[0,0,0],"max":[4,5,6]},
{"bufferView":1,"componentType":5123,"count":12,"type":"SCALAR"}]})";
}

std::string GltfTetrahedron() {
  return GltfJson("data:application/octet-stream;base64," + Base64(TetrahedronBuffer()));
}

std::string GlbTetrahedron() {
  std::string json = GltfJson("");
  while (json.size() % 4 != 0) json += ' ';
  const std::string bin = TetrahedronBuffer();  // 72 bytes, already aligned
  auto word = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  const std::uint32_t total =
      12 + 8 + static_cast<std::uint32_t>(json.size()) + 8 + static_cast<std::uint32_t>(bin.size());
  return "glTF" + word(2) + word(total) + word(static_cast<std::uint32_t>(json.size())) + "JSON" + json +
         word(static_cast<std::uint32_t>(bin.size())) + std::string("BIN\0", 4) + bin;
}

class MeshReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lamelor-mesh-reader-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // The box in OBJ, read by assimp and written by its exporter as `format`.
  std::string ExportBox(const std::string& name, const char* format) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(Write("source.obj", ObjBox()), aiProcess_Triangulate);
    EXPECT_NE(scene, nullptr) << importer.GetErrorString();
    const std::string path = dir_ + "/" + name;
    Assimp::Exporter exporter;
    EXPECT_EQ(exporter.Export(scene, format, path), AI_SUCCESS) << exporter.GetErrorString();
    return path;
  }

  std::string dir_;
};

struct FormatCase {
  const char* name;
  std::string (*bytes)();
  std::uint32_t facets;
  Float3 low, high;
};

std::string BinaryStlBox() {
  const std::vector<std::byte> bytes = BuildStlBytes(BoxFacets(kLow, kHigh), "box");
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Every format the tests can write as text or plain bytes; the box has 12
// facets after triangulation, the tetrahedron 4 per instance.
const FormatCase kFormatCases[] = {
    {"box.stl", BinaryStlBox, 12, kLow, kHigh},
    {"box.obj", ObjBox, 12, kLow, kHigh},
    {"box.ply", PlyTextBox, 12, kLow, kHigh},
    {"binary.ply", PlyBinaryBox, 12, kLow, kHigh},
    {"box.off", OffBox, 12, kLow, kHigh},
    {"bare.off", OffBoxWithoutKeyword, 12, kLow, kHigh},
    {"box.amf", AmfBox, 12, kLow, kHigh},
    {"moved.x", XBox, 12, {-4, 2, 5}, {16, 12, 35}},
    {"two.dae", ColladaTwoTetrahedra, 8, {0, 0, 0}, {104, 5, 6}},
    {"tet.gltf", GltfTetrahedron, 4, {0, 0, 10}, {8, 10, 22}},
    {"tet.glb", GlbTetrahedron, 4, {0, 0, 10}, {8, 10, 22}},
    // The content decides: an OBJ named .stl, a PLY named .obj, an STL named .obj.
    {"lying.stl", ObjBox, 12, kLow, kHigh},
    {"lying.obj", PlyBinaryBox, 12, kLow, kHigh},
    {"stl.obj", BinaryStlBox, 12, kLow, kHigh},
};

void ExpectBounds(const StlImage& image, const Float3& low, const Float3& high, const std::string& what) {
  Float3 min, max;
  ComputeModelBounds(image, min, max);
  EXPECT_EQ(min.x, low.x) << what;
  EXPECT_EQ(min.y, low.y) << what;
  EXPECT_EQ(min.z, low.z) << what;
  EXPECT_EQ(max.x, high.x) << what;
  EXPECT_EQ(max.y, high.y) << what;
  EXPECT_EQ(max.z, high.z) << what;
}

TEST_F(MeshReaderTest, EveryFormatGivesItsFacetsAndBounds) {
  for (const FormatCase& c : kFormatCases) {
    StlImage image;
    RecordingSink sink;
    const std::int64_t result = ReadAnyMesh(Write(c.name, c.bytes()), image, sink);
    ASSERT_GT(result, 0) << c.name << ": " << (sink.messages.empty() ? "" : sink.messages[0]);
    EXPECT_TRUE(sink.messages.empty()) << c.name;
    EXPECT_EQ(image.size, stl::kFirstFacetOffset + stl::kFacetBytes * c.facets) << c.name;
    EXPECT_EQ(TriangleCount(image), c.facets) << c.name;
    ExpectBounds(image, c.low, c.high, c.name);
  }
}

// (assimp's X exporter mirrors z, as X files are left-handed, so it is not
// among them; nor is binary FBX, which assimp 5.2.5 writes but cannot read
// back: "FBX-Tokenize ... block offset is out of range".)
TEST_F(MeshReaderTest, FormatsWrittenByAssimpReadBack) {
  const char* formats[][2] = {{"box.3ds", "3ds"},
                              {"exported.dae", "collada"},
                              {"exported.glb", "glb2"},
                              {"exported.ply", "plyb"},
                              {"exported.fbx", "fbxa"}};
  for (const auto& [name, format] : formats) {
    StlImage image;
    RecordingSink sink;
    ASSERT_GT(ReadAnyMesh(ExportBox(name, format), image, sink), 0)
        << name << ": " << ::testing::PrintToString(sink.messages);
    EXPECT_EQ(TriangleCount(image), 12u) << name;
    ExpectBounds(image, kLow, kHigh, name);
  }
}

// The facet records themselves: the file's corners in order, the normal
// from the corners, a zero attribute, and the base name as the header.
TEST_F(MeshReaderTest, OneTriangleBecomesOneFacetRecord) {
  StlImage image;
  RecordingSink sink;
  ASSERT_EQ(ReadAnyMesh(Write("wedge.obj", "v 0 0 0\nv 2 0 0\nv 0 0 3\nf 1 2 3\n"), image, sink), 134);
  const std::byte* facet = image.bytes.get() + stl::kFirstFacetOffset;
  // (2,0,0) x (0,0,3) = (0,-6,0): the unit normal is -y.
  const float expected[12] = {0, -1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(LoadFloat32(facet + 4 * i), expected[i]) << i;
  EXPECT_EQ(facet[48], std::byte{0});
  EXPECT_EQ(facet[49], std::byte{0});
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.bytes.get())), "wedge");
}

// Facets whose corners meet in a point or on a line are left out.
TEST_F(MeshReaderTest, FacetsWithoutAreaAreLeftOut) {
  StlImage image;
  RecordingSink sink;
  ASSERT_GT(
      ReadAnyMesh(Write("thin.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 1 2\nf 2 3 3\n"), image, sink),
      0);
  EXPECT_EQ(TriangleCount(image), 1u);
}

// A 3MF in centimetres whose build item scales x by 2 and moves by
// (1, 2, 3) cm, and a second item that places a components object (the same
// mesh moved by 5 cm along z) as it stands: millimetres out.
TEST_F(MeshReaderTest, ThreeMfUnitAndTransformsGiveMillimetres) {
  using namespace NMR;
  PLib3MFModel* model = nullptr;
  ASSERT_EQ(lib3mf_createmodel(&model), LIB3MF_OK);
  ASSERT_EQ(lib3mf_model_setunit(model, MODELUNIT_CENTIMETER), LIB3MF_OK);
  PLib3MFModelMeshObject* mesh = nullptr;
  ASSERT_EQ(lib3mf_model_addmeshobject(model, &mesh), LIB3MF_OK);
  MODELMESHVERTEX vertices[4] = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}};
  MODELMESHTRIANGLE triangles[4] = {{{0, 2, 1}}, {{0, 1, 3}}, {{1, 2, 3}}, {{0, 3, 2}}};
  ASSERT_EQ(lib3mf_meshobject_setgeometry(mesh, vertices, 4, triangles, 4), LIB3MF_OK);
  MODELTRANSFORM item = {{{2, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}}};
  PLib3MFModelBuildItem* first = nullptr;
  ASSERT_EQ(lib3mf_model_addbuilditem(model, mesh, &item, &first), LIB3MF_OK);
  PLib3MFModelComponentsObject* group = nullptr;
  ASSERT_EQ(lib3mf_model_addcomponentsobject(model, &group), LIB3MF_OK);
  MODELTRANSFORM up = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 5}}};
  PLib3MFModelComponent* component = nullptr;
  ASSERT_EQ(lib3mf_componentsobject_addcomponent(group, mesh, &up, &component), LIB3MF_OK);
  PLib3MFModelBuildItem* second = nullptr;
  ASSERT_EQ(lib3mf_model_addbuilditem(model, group, nullptr, &second), LIB3MF_OK);
  PLib3MFModelWriter* writer = nullptr;
  ASSERT_EQ(lib3mf_model_querywriter(model, "3mf", &writer), LIB3MF_OK);
  const std::string path = dir_ + "/cm.3mf";
  ASSERT_EQ(lib3mf_writer_writetofileutf8(writer, path.c_str()), LIB3MF_OK);
  for (PLib3MFBase* p : {writer, static_cast<PLib3MFBase*>(component), second, group, first, mesh, model})
    lib3mf_release(p);

  StlImage image;
  RecordingSink sink;
  ASSERT_GT(ReadAnyMesh(path, image, sink), 0) << ::testing::PrintToString(sink.messages);
  ASSERT_EQ(TriangleCount(image), 8u);
  // First item: x 1..3 cm, y 2..3 cm, z 3..4 cm; second: 0..1, 0..1, 5..6 cm.
  ExpectBounds(image, {0, 0, 30}, {30, 30, 60}, "3mf");
  // The first facet is the first item's (0,2,1): corners (1,2,3), (1,3,3), (3,2,3) cm.
  const float corners[9] = {10, 20, 30, 10, 30, 30, 30, 20, 30};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(LoadFloat32(image.bytes.get() + stl::kFirstFacetOffset + 12 + 4 * i), corners[i]);
}

TEST(ThreeMfUnits, MillimetresPerUnit) {
  const double expected[] = {0.001, 1, 10, 25.4, 304.8, 1000};
  for (unsigned unit = 0; unit < 6; ++unit) EXPECT_EQ(MillimetresPer3mfUnit(unit), expected[unit]) << unit;
  EXPECT_EQ(MillimetresPer3mfUnit(6), 0);
}

struct RefusalCase {
  const char* name;
  std::string bytes;
  // The message after the file's path; empty for the STL readers' own.
  const char* start;
  const char* reason;
};

// Found by mesh_import_fuzz: assimp 5.2.5's PLY importer never returns on a
// header without an "end_header" line, and reads far past its buffer when
// the word is run into another; such a file is refused before it gets there.
TEST_F(MeshReaderTest, PlyHeaderWithoutItsEndIsRefusedBeforeAssimp) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"endless.ply", "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\n"},
      // The crash, as the fuzzer left it.
      {"joined.ply", "ply\nformat binary_end_header\n"},
      // These three never return either.
      {"comment.ply", "ply\nformat binary_little_endian 1.0\ncomment end_header\n"},
      {"same-line.ply", "ply\nformat binary_little_endian 1.0 end_header\n"},
      {"run-into.ply",
       "ply\nformat binary_little_endian 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
       "property float z\nend_header\x03\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\n"},
  };
  for (const auto& c : cases) {
    StlImage image;
    RecordingSink sink;
    const std::string path = Write(c.name, c.text);
    EXPECT_EQ(ReadAnyMesh(path, image, sink), 0) << c.name;
    ASSERT_EQ(sink.messages.size(), 1u) << c.name;
    EXPECT_EQ(sink.messages[0],
              path + ": cannot read as PLY (" + AssimpVersionText() + "): the header has no end_header line");
  }
}

// Found by mesh_import_fuzz, the same endless loop: a NUL byte in the
// header, before a well-formed end_header.
TEST_F(MeshReaderTest, PlyHeaderWithANulIsRefusedBeforeAssimp) {
  StlImage image;
  RecordingSink sink;
  const std::string path = Write(
      "nul.ply", std::string("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                             "property float z\n\0end_header\n0 0 0\n1 0 0\n0 1 0\n",
                             119));
  EXPECT_EQ(ReadAnyMesh(path, image, sink), 0);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0],
            path + ": cannot read as PLY (" + AssimpVersionText() + "): the header holds a NUL byte");
}

// assimp 5.2.5 makes room for every element a PLY or OFF header announces
// before reading one: a small file announcing hundreds of millions took
// minutes and gigabytes. No element takes less than a byte (a PLY element),
// 6 bytes (an OFF vertex line) or 2 (an OFF face line): such headers are
// refused at once.
TEST_F(MeshReaderTest, HeadersAnnouncingMoreThanTheFileHoldsAreRefused) {
  const struct {
    const char* name;
    const char* text;
    const char* reason;
  } cases[] = {
      {"big.ply",
       "ply\nformat ascii 1.0\nelement vertex 300000000\nproperty float x\nproperty float y\n"
       "property float z\nend_header\n0 0 0\n",
       "the header announces more elements than the file has bytes"},
      {"big.off", "OFF\n2000000000 1 0\n0 0 0\n",
       "the header announces more vertices and faces than the file can hold"},
      {"faces.off", "OFF\n# comment\n3 90 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
       "the header announces more vertices and faces than the file can hold"},
      // Found by mesh_import_fuzz: the header as assimp reads it, without
      // its keyword (8 GB asked for by these 11 bytes), with a comment
      // that ends at '\r', with a dimension, or after a byte order mark.
      {"bare.off", "666666666 3", "the header announces more vertices and faces than the file can hold"},
      {"comment.off", "# made by hand\r666666666 3 0\n",
       "the header announces more vertices and faces than the file can hold"},
      {"flat.off", "nOFF\n3\n666666666 3 0\n",
       "the header announces more vertices and faces than the file can hold"},
      {"marked.off",
       "\xEF\xBB\xBF"
       "666666666 3 0\n",
       "the header announces more vertices and faces than the file can hold"},
  };
  for (const auto& c : cases) {
    StlImage image;
    RecordingSink sink;
    EXPECT_EQ(ReadAnyMesh(Write(c.name, c.text), image, sink), 0) << c.name;
    ASSERT_EQ(sink.messages.size(), 1u) << c.name;
    EXPECT_THAT(sink.messages[0], HasSubstr(c.reason)) << c.name;
  }
}

// Found by mesh_import_fuzz: assimp 5.2.5's OFF importer takes one face off
// its count for each face line without a corner count, and reads another
// line in its place: more such lines than faces and the count wraps round
// (a crash). Faces whose indices are not those of its vertices are refused
// too. Every face line is checked, its lines ending where assimp's do,
// before assimp sees the file.
TEST_F(MeshReaderTest, OffFaceLinesAreCheckedBeforeAssimp) {
  const char kTriangle[] = "0 0 0\n1 0 0\n0 1 0\n";
  const struct {
    const char* name;
    std::string text;
    const char* reason;
  } cases[] = {
      {"garbled.off", "OFF\n4 2 0\n0 0 0\n4 0 0\n0 5 0\n0 0 6\n4 4 0\n[03\n",
       "face 1 is not a corner count and that many vertex indices"},
      {"wrapped.off", std::string("OFF\n3 1 0\n") + kTriangle + ";\n;\n",
       "more face lines without a corner count from 1 to 9 than the header announces faces"},
      {"old-mac.off", "OFF\r3 1 0\r0 0 0\r1 0 0\r0 1 0\r;\r;\r",
       "more face lines without a corner count from 1 to 9 than the header announces faces"},
      {"far.off", std::string("OFF\n3 1 0\n") + kTriangle + "3 0 1 3\n",
       "face 1 is not a corner count and that many vertex indices"},
  };
  for (const auto& c : cases) {
    StlImage image;
    RecordingSink sink;
    const std::string path = Write(c.name, c.text);
    EXPECT_EQ(ReadAnyMesh(path, image, sink), 0) << c.name;
    ASSERT_EQ(sink.messages.size(), 1u) << c.name;
    EXPECT_EQ(sink.messages[0], path + ": cannot read as OFF (" + AssimpVersionText() + "): " + c.reason)
        << c.name;
  }
  // One such line, with a face to spare, is only a face fewer to assimp.
  StlImage image;
  RecordingSink sink;
  const std::string twoFaces = std::string("OFF\n3 2 0\n") + kTriangle + "3 0 1 2\n;\n";
  ASSERT_GT(ReadAnyMesh(Write("spare.off", twoFaces), image, sink), 0)
      << ::testing::PrintToString(sink.messages);
  EXPECT_EQ(TriangleCount(image), 1u);
}

// Found by mesh_import_fuzz: assimp 5.2.5's COLLADA importer never gets
// past a character in a <p> element that is not part of a number, keeping
// a 0 each time it tries (gigabytes in seconds); such a file is refused
// before it gets there.
TEST_F(MeshReaderTest, ColladaIndicesThatAreNotNumbersAreRefusedBeforeAssimp) {
  const std::string indices = "<p>0 2 1 0 1 3 1 2 3 0 3 2</p>";
  const struct {
    const char* name;
    const char* p;
  } cases[] = {
      {"equals.dae", "<p>0 2 1 0 1 3 1 2=3 0 3 2</p>"},
      // What an entity stands for counts, and a form feed is no blank to it.
      {"entity.dae", "<p>0 2 1 0 1 3 1 2&#61;3 0 3 2</p>"},
      {"feed.dae", "<p>0 2 1 0 1 3 1 2 3\f0 3 2</p>"},
  };
  for (const auto& c : cases) {
    std::string text = ColladaTwoTetrahedra();
    ASSERT_NE(text.find(indices), std::string::npos);
    text.replace(text.find(indices), indices.size(), c.p);
    StlImage image;
    RecordingSink sink;
    const std::string path = Write(c.name, text);
    EXPECT_EQ(ReadAnyMesh(path, image, sink), 0) << c.name;
    ASSERT_EQ(sink.messages.size(), 1u) << c.name;
    EXPECT_EQ(sink.messages[0], path + ": cannot read as COLLADA (" + AssimpVersionText() +
                                    "): a <p> element holds more than numbers")
        << c.name;
  }
}

// A refused file leaves the old model alone and says who could not read it.
TEST_F(MeshReaderTest, UnreadableFilesNameTheFileFormatLibraryAndReason) {
  const std::string assimp = AssimpVersionText(), lib3mf = Lib3mfVersionText();
  const RefusalCase cases[] = {
      {"bad.obj", "v 0 0 0\nv 1 0 0\nf 1 2 9\n", "cannot read as OBJ (", ""},
      {"nothing.obj", "# only a comment\nv 0 0 0\n", "cannot read as OBJ (", ""},
      {"lines.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n", "cannot read as OBJ (", "the file holds no triangle"},
      {"short.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nend_header\n1\n",
       "cannot read as PLY (", ""},
      {"bad.3mf", std::string("PK\x03\x04", 4) + "not a zip", "cannot read as 3MF (", ""},
      {"bad.glb", "glTF\x02\x00\x00\x00\x10\x00\x00\x00", "cannot read as glTF binary (", ""},
      {"bad.dae", "<?xml version=\"1.0\"?><COLLADA><library_geometries>", "cannot read as COLLADA (", ""},
      // Found by mesh_import_fuzz: assimp 5.2.5 leaks the X parser's frame
      // and mesh on this error (suppressed for the sanitizers by name).
      {"colon.x", "xof 0303txt 0032\nFrame T {\nMesh {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3:0,1,2;;\n}\n}\n",
       "cannot read as X (", "Separator character"},
      // Found by mesh_import_fuzz: assimp 5.2.5 asks its 3MF importer about
      // a glTF binary of an unknown version, which opens the archive after
      // it and aborts the program on relationships to a missing model part.
      {"package.glb",
       std::string("glTF\x17\x00\x00\x00\x00\x00\x00\x00", 12) +
           Zip({{"_rels/.rels", kRelationships, false}}),
       "cannot read as glTF binary (", "the file holds a ZIP archive with a 3MF package's relationships"},
  };
  for (const RefusalCase& c : cases) {
    StlImage image = BuildStlImage(BoxFacets({0, 0, 0}, {1, 1, 1}));
    const std::uint64_t oldSize = image.size;
    RecordingSink sink;
    const std::string path = Write(c.name, c.bytes);
    EXPECT_EQ(ReadAnyMesh(path, image, sink), 0) << c.name;
    ASSERT_EQ(sink.messages.size(), 1u) << c.name;
    EXPECT_THAT(sink.messages[0], StartsWith(path + ": " + c.start)) << c.name;
    EXPECT_THAT(sink.messages[0], HasSubstr(c.name[4] == '3' && c.name[5] == 'm' ? lib3mf : assimp))
        << c.name;
    EXPECT_THAT(sink.messages[0], HasSubstr(c.reason)) << c.name;
    EXPECT_THAT(sink.messages[0], ::testing::Not(HasSubstr("triangles"))) << c.name;
    EXPECT_EQ(image.size, oldSize) << c.name;
  }
}

// What no other format claims goes to the STL readers, with their messages.
TEST_F(MeshReaderTest, OtherFilesKeepTheStlMessages) {
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"tiny.stl", "abc", "File too small to contain data"},
      {"noise.stl", std::string(300, 'x'), "Number of triangles not matched the file size"},
      {"noise", std::string(300, 'x'), "Number of triangles not matched the file size"},
      {"text.obj", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n", "Line 4: expected \"vertex\""},
  };
  for (const auto& c : cases) {
    StlImage image;
    RecordingSink sink;
    EXPECT_EQ(ReadAnyMesh(Write(c.name, c.bytes), image, sink), 0) << c.name;
    ASSERT_EQ(sink.messages.size(), 1u) << c.name;
    EXPECT_EQ(sink.messages[0], c.message) << c.name;
  }
}

}  // namespace

namespace {

// assimp makes an X file right-handed by mirroring z and turning every face
// over; the reader undoes both, so the box's first facet (of its bottom)
// still faces down, at the file's height plus the frame's 3.
TEST_F(MeshReaderTest, XFileKeepsItsOwnHandedness) {
  StlImage image;
  RecordingSink sink;
  ASSERT_GT(ReadAnyMesh(Write("moved.x", XBox()), image, sink), 0);
  const std::byte* facet = image.bytes.get() + stl::kFirstFacetOffset;
  EXPECT_EQ(LoadFloat32(facet + 0), 0.0f);
  EXPECT_EQ(LoadFloat32(facet + 4), 0.0f);
  EXPECT_EQ(LoadFloat32(facet + 8), -1.0f);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(LoadVertex(image.bytes.get(), 0, k).z, 5.0f);
}

}  // namespace

namespace {

// Found by mesh_import_fuzz: an AC3D surface cut short leaves faces of no
// corners in a mesh flagged as holding polygons, on which assimp 5.2.5's
// triangulation aborts the process (an assertion). The reader corrects the
// flags first; the one whole triangle is read.
TEST_F(MeshReaderTest, Ac3dSurfaceCutShortDoesNotAbort) {
  StlImage image;
  RecordingSink sink;
  const std::string path =
      Write("cut.ac",
            "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nnumvert 4\n0 0 0\n4 0 0\n0 5 0\n0 0 6\n"
            "numsurf 3\nSURF 0x10\nmat 0\nrefs 3\n0 0 0\n1 0 0\n2 0 0\nSURF 0x10\no tet\n");
  ASSERT_GT(ReadAnyMesh(path, image, sink), 0) << ::testing::PrintToString(sink.messages);
  EXPECT_EQ(TriangleCount(image), 1u);
  ExpectBounds(image, {0, 0, 0}, {4, 5, 0}, "cut.ac");
}

// Found by mesh_import_fuzz, the same abort: an OFF file whose faces have
// no corners (its face lines cut by NUL bytes) gives a mesh of such faces
// only. Refused, as holding no triangle.
TEST_F(MeshReaderTest, OffFacesWithoutCornersDoNotAbort) {
  StlImage image;
  RecordingSink sink;
  const std::string bytes(
      "OFF\n4 4 \0\0\0\0\0\0\0\0\x30\n0 0 0\n4  0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n"
      "en0 0\n0 5 0\n0 0 6\n3 0 2 1\0C 0 1 3\n3 1 2 3\n3 0 3 2\n",
      122);
  const std::string path = Write("empty-faces.off", bytes);
  EXPECT_EQ(ReadAnyMesh(path, image, sink), 0);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_THAT(sink.messages[0], StartsWith(path + ": cannot read as OFF ("));
}

}  // namespace
