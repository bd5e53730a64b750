/*
 * Tests a fast 3MF reader against lib3mf. Packages are built in memory, written to a temporary
 * directory, then read both by ReadPlain3mf and by ReadWithLib3mf, and the flattened corners are
 * compared byte for byte. A second group checks that for each listed case the reader returns
 * kNotPlain and leaves the caller's soup exactly as it was. The last test scans random model text
 * in parts of 1, 7, 30 and 100 bytes and requires the same accept or refuse outcome, and the same
 * objects, as one scan of the whole text. The fixture's SetUp must create the directory before
 * Write is used, and TearDown deletes it.
 */
#include "model/plain_3mf_reader.h"

#include <Model/COM/NMR_DLLInterfaces.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "model/lib3mf_reader.h"
#include "model/plain_3mf_model.h"
#include "model/tests/package_builder.h"

namespace {

namespace fs = std::filesystem;

// Model puts both namespaces on every model element, so the p: prefix used by p:path and p:UUID
// attributes resolves.
const char kCoreNamespace[] = R"(xmlns="http://schemas.microsoft.com/3dmanufacturing/core/2015/02")";
const char kProductionNamespace[] =
    R"(xmlns:p="http://schemas.microsoft.com/3dmanufacturing/production/2015/06")";

// A tetrahedron as object `id`, its corners written as given.
std::string Tetrahedron(int id, const char* x1 = "10", const char* y2 = "20", const char* z3 = "30") {
  // The corner strings are pasted in without escaping, so a caller can pass decimal text of any
  // length or form; corners 1, 2 and 3 lie on the x, y and z axes, and the four triangles only
  // index vertices 0 to 3.
  return "<object id=\"" + std::to_string(id) + "\" type=\"model\"><mesh><vertices>" +
         R"(<vertex x="0" y="0" z="0"/><vertex x=")" + x1 + R"(" y="0" z="0"/>)" + R"(<vertex x="0" y=")" +
         y2 + R"(" z="0"/><vertex x="0" y="0" z=")" + z3 + R"("/>)" +
         "</vertices><triangles>"
         R"(<triangle v1="0" v2="2" v3="1"/><triangle v1="0" v2="1" v3="3"/>)"
         R"(<triangle v1="1" v2="2" v3="3"/><triangle v1="0" v2="3" v3="2"/>)"
         "</triangles></mesh></object>";
}

// head goes before the namespaces; when it is empty, an extra space is left in the tag, which XML
// allows.
std::string Model(const std::string& resources, const std::string& build, const std::string& head = "") {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)") + "<model " + head + " " + kCoreNamespace +
         " " + kProductionNamespace + "><resources>" + resources + "</resources><build>" + build +
         "</build></model>";
}

class Plain3mfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array, and
    // it then holds the created directory's path.
    char pattern[] = "/tmp/lamelor-plain-3mf-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Every call writes the same file name, so each Write replaces the previous package; a path must
  // be used before the next Write.
  std::string Write(const std::string& bytes) {
    const std::string path = dir_ + "/model.3mf";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The fast path reads the package, to lib3mf's facets bit for bit.
  void ExpectSameAsLib3mf(const std::string& path, const std::string& what) {
    FacetSoup plain, library;
    // The fast path must accept the package (kRead, not kNotPlain) before anything is compared,
    // and lib3mf must read the same file without error.
    ASSERT_EQ(ReadPlain3mf(path, plain), Plain3mf::kRead) << what;
    std::string reason;
    ASSERT_TRUE(ReadWithLib3mf(path, library, reason)) << what << ": " << reason;
    // Without this check, two readers that both produced no facets would still compare equal
    // below.
    EXPECT_GT(plain.FacetCount(), 0u) << what;
    // AllCorners flattens the plain soup into the layout of library.corners; memcmp compares bit
    // patterns, so a +0 against a -0, which == would accept, fails.
    const std::vector<Float3> corners = plain.AllCorners();
    ASSERT_EQ(corners.size(), library.corners.size()) << what;
    EXPECT_EQ(std::memcmp(corners.data(), library.corners.data(), corners.size() * sizeof(Float3)), 0)
        << what;
  }
  std::string dir_;
};

// Each model through the fast path, stored and deflated, gives lib3mf's facets.
TEST_F(Plain3mfTest, SameFacetsAsLib3mf) {
  const std::string tetrahedron = Tetrahedron(1);
  const struct {
    const char* what;
    std::string model;
  } cases[] = {
      {"units and build item transforms",
       Model(
           tetrahedron,
           R"(<item objectid="1" transform="0.866025403784 0.5 0 -0.5 0.866025403784 0 0 0 2 1.5 -2.25 7"/>)"
           // Within lib3mf's identity threshold: no transform at all to it.
           R"(<item objectid="1" transform="1 0 0 0 1 0 0 0 1 0.0002 0.0002 0"/>)",
           R"(unit="inch")")},
      {"nested components",
       Model(tetrahedron +
                 R"(<object id="2" type="model"><components>)"
                 R"(<component objectid="1" transform="1 0 0 0 1 0 0 0 1 0 0 5"/><component objectid="1"/>)"
                 R"(</components></object><object id="3" type="support"><components>)"
                 R"(<component objectid="2" transform="0 1 0 -1 0 0 0 0 1 3 0 0"/></components></object>)",
             R"(<item objectid="3" transform="2 0 0 0 2 0 0 0 2 0 0 0"/><item objectid="2"/>)",
             R"(unit="micron")")},
      // Decimals whose correctly rounded float differs from the float of
      // their double: coordinates go one way in lib3mf, transforms the other.
      {"rounding", Model(Tetrahedron(1, "27.7384862899780273437499999", "169.6393203735351562500000001",
                                     "152.9911575317382812500000001"),
                         R"(<item objectid="1" transform="1 0 0 0 1 0 0 0 1 169.6393203735351562500000001 )"
                         R"(90.4487266540527343749999999 51.7587375640869140625000001"/>)")},
      {"comments, quotes, white space and what carries no geometry",
       "\xEF\xBB\xBF<!-- from a test -->\n<model unit='centimeter' xml:lang=\"en-US\"\n\t" +
           std::string(kCoreNamespace) + " " + kProductionNamespace +
           R"( xmlns:m="http://schemas.microsoft.com/3dmanufacturing/material/2015/02")"
           R"( xmlns:v="urn:vendor" requiredextensions="p">)"
           "\r\n  <metadata name=\"Title\">Parts &amp; pieces</metadata><metadata name=\"v:note\"/>"
           R"(<resources><basematerials id="7"><base name="red" displaycolor="#FF0000"/></basematerials>)"
           R"(<m:colorgroup id="8"><m:color color="#00FF00"/></m:colorgroup>)"
           R"(<object id = "1" type="model" name="a > b" pid="7" pindex="0" v:tag="x" )"
           R"(p:UUID="cec9dc19-88f7-4a2f-be28-73b497adc5a6"><metadatagroup/><mesh><vertices><!-- corners -->)"
           "<vertex x='0' y='0' z='0'/>\n<vertex\n\tx=\"10\" y=\"0\" z=\"0\"></vertex>"
           R"(<vertex x="0" y="20" z="0" /><vertex x="0" y="0" z="-0"/></vertices>)"
           R"(<triangles><triangle v1="0" v2="2" v3="1" pid="8" p1="0"/><triangle v1="0" v2="1" v3="3"/>)"
           R"(<triangle v1="1" v2="2" v3="3"/></triangles></mesh></object></resources>)"
           R"(<build p:UUID="d936ee17-43dd-4089-a515-a23fc10898e6"><item objectid="1" partnumber="x"/></build>)"
           "</model>\n<!-- end -->\n"},
  };
  // Each model is packaged twice, once deflated and once stored, so both ZIP methods go through
  // the reader.
  for (const auto& c : cases)
    for (const bool deflated : {true, false})
      ExpectSameAsLib3mf(Write(Package(c.model, deflated)),
                         std::string(c.what) + (deflated ? "" : ", stored"));
}

// A package from lib3mf's own writer, with its 64-bit ZIP records and
// production extension, and a mesh with a facet that has no area.
TEST_F(Plain3mfTest, SameFacetsAsLib3mfFromItsWriter) {
  using namespace NMR;
  PLib3MFModel* model = nullptr;
  ASSERT_EQ(lib3mf_createmodel(&model), LIB3MF_OK);
  ASSERT_EQ(lib3mf_model_setunit(model, MODELUNIT_FOOT), LIB3MF_OK);
  PLib3MFModelMeshObject* mesh = nullptr;
  ASSERT_EQ(lib3mf_model_addmeshobject(model, &mesh), LIB3MF_OK);
  // The fifth vertex repeats the position of vertex 0 under its own index, so the triangle {0, 4,
  // 1} has two coincident corners and no area.
  MODELMESHVERTEX vertices[5] = {{{0, 0, 0}}, {{1.1f, 0, 0}}, {{0, 2.2f, 0}}, {{0, 0, 3.3f}}, {{0, 0, 0}}};
  MODELMESHTRIANGLE triangles[5] = {{{0, 2, 1}}, {{0, 1, 3}}, {{1, 2, 3}}, {{0, 3, 2}}, {{0, 4, 1}}};
  ASSERT_EQ(lib3mf_meshobject_setgeometry(mesh, vertices, 5, triangles, 5), LIB3MF_OK);
  // Each row holds three matrix entries and, in its fourth column, a translation; the 0.6 and 0.8
  // entries make a turn about the y axis.
  MODELTRANSFORM tilt = {{{0.6f, 0, 0.8f, 1}, {0, 1, 0, 2}, {-0.8f, 0, 0.6f, 3}}};
  PLib3MFModelBuildItem* item = nullptr;
  ASSERT_EQ(lib3mf_model_addbuilditem(model, mesh, &tilt, &item), LIB3MF_OK);
  PLib3MFModelWriter* writer = nullptr;
  ASSERT_EQ(lib3mf_model_querywriter(model, "3mf", &writer), LIB3MF_OK);
  const std::string path = dir_ + "/written.3mf";
  ASSERT_EQ(lib3mf_writer_writetofileutf8(writer, path.c_str()), LIB3MF_OK);
  // Each handle obtained above is released once, after the file is written and before the fast
  // path reads it.
  for (PLib3MFBase* p : {writer, item, static_cast<PLib3MFBase*>(mesh), model}) lib3mf_release(p);
  ExpectSameAsLib3mf(path, "lib3mf's writer");
}

// Whatever needs lib3mf's judgement leaves the soup as it was.
TEST_F(Plain3mfTest, StepsAsideForAnythingElse) {
  const std::string tetrahedron = Tetrahedron(1);
  const std::string plain = Model(tetrahedron, R"(<item objectid="1"/>)");
  // Replaces the first occurrence of from in the plain model; from must occur, since find
  // returning npos would make replace throw.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = plain;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Objects 2 to 66 each hold a single component naming the previous object, so item 66 reaches
  // the mesh of object 1 through 65 component levels, one more than 64.
  std::string deep = tetrahedron;
  for (int id = 2; id <= 66; ++id)
    deep += "<object id=\"" + std::to_string(id) + "\"><components><component objectid=\"" +
            std::to_string(id - 1) + "\"/></components></object>";
  const struct {
    const char* what;
    std::string package;
  } cases[] = {
      {"an object in another part",
       Package(replaced(R"(<item objectid="1"/>)", R"(<item objectid="1" p:path="/3D/other.model"/>)"))},
      {"an element we do not know", Package(replaced("</triangles>", "</triangles><beamlattice/>"))},
      {"a unit not named exactly", Package(Model(tetrahedron, R"(<item objectid="1"/>)", R"(unit="mm")"))},
      {"a corner out of range", Package(replaced(R"(v3="3")", R"(v3="4")"))},
      {"two equal corners", Package(replaced(R"(v1="0" v2="1")", R"(v1="1" v2="1")"))},
      {"a number not read whole", Package(replaced(R"(x="10")", R"(x="10mm")"))},
      {"a reference in a value", Package(replaced(R"(x="10")", R"(x="&#49;0")"))},
      {"a coordinate beyond lib3mf's limit", Package(replaced(R"(x="10")", R"(x="2e9")"))},
      {"a transform of eleven values",
       Package(
           replaced(R"(<item objectid="1"/>)", R"(<item objectid="1" transform="1 0 0 0 1 0 0 0 1 0 0"/>)"))},
      {"an object named before it is defined",
       Package(Model(
           R"(<object id="2"><components><component objectid="1"/></components></object>)" + tetrahedron,
           R"(<item objectid="2"/>)"))},
      {"components nested deeper than 64", Package(Model(deep, R"(<item objectid="66"/>)"))},
      {"a UUID given twice",
       Package(replaced(R"(<item objectid="1"/>)",
                        R"(<item objectid="1" p:UUID="cec9dc19-88f7-4a2f-be28-73b497adc5a6"/>)"
                        R"(<item objectid="1" p:UUID="CEC9DC19-88F7-4A2F-BE28-73B497ADC5A6"/>)"))},
      {"a required extension other than production",
       Package(Model(tetrahedron, R"(<item objectid="1"/>)",
                     R"(xmlns:m="http://schemas.microsoft.com/3dmanufacturing/material/2015/02" )"
                     R"(requiredextensions="m")"))},
      {"a bad CRC", Package(plain, true, {.badCrc = true})},
      {"sizes escaped to a 64-bit record that is not there", Package(plain, true, {.escapedSizes = true})},
      {"an encrypted member", Package(plain, true, {.flags = 1})},
      {"a compression method other than deflate", Package(plain, true, {.method = 14})},
      {"a size deflate cannot reach", Package(plain, true, {.declaredSize = 0x7FFFFFFF})},
      {"no model relationship",
       Zip({{"[Content_Types].xml", kContentTypes},
            {"_rels/.rels", std::string(kRelationships)
                                .replace(std::string(kRelationships).find("/3dmodel\""), 8, "/3dmodel2")},
            {"3D/3dmodel.model", plain}})},
      {"not a ZIP", plain},
  };
  // The soup is pre-filled with three copies of a known corner so that any write, clear or append
  // by a refusing reader shows up.
  const Float3 kept{1, 2, 3};
  for (const auto& c : cases) {
    FacetSoup soup;
    soup.corners = {kept, kept, kept};
    // Every case must be refused as kNotPlain rather than read, whether the problem lies in the
    // XML, the relationships or the ZIP layer.
    EXPECT_EQ(ReadPlain3mf(Write(c.package), soup), Plain3mf::kNotPlain) << c.what;
    ASSERT_EQ(soup.corners.size(), 3u) << c.what;
    EXPECT_TRUE(soup.triangles.empty()) << c.what;
    // The first corner is compared bit for bit, not by value, so even a rewrite with an equal
    // value would fail.
    EXPECT_EQ(std::memcmp(&soup.corners[0], &kept, sizeof kept), 0) << c.what;
  }
}

// Runs of vertices and triangles read in parts give what they give read
// on one core: whatever breaks a run (a comment holding elements or the
// end tag, an element in another form, a triangle beyond the vertices),
// wherever the parts begin. Random models, cut from a byte on.
TEST(Plain3mfParts, SameModelWhateverTheParts) {
  // A fixed seed makes the 200 models the same on every run, so a failure printed with its text
  // can be reproduced.
  std::mt19937 random(3);
  const char* spaces[] = {"", " ", "\n\t\t", "\r\n"};
  const auto space = [&] { return std::string(spaces[random() % 4]); };
  // True for about one draw in 25; each rare event makes a model break a run or be refused.
  const auto rare = [&] { return random() % 25 == 0; };
  int plainModels = 0;
  for (int model = 0; model < 200; ++model) {
    std::string resources;
    // One or two objects, but only object 1 is placed in the build, so object 2 is parsed and not
    // built.
    const int objects = 1 + static_cast<int>(random() % 2);
    for (int o = 1; o <= objects; ++o) {
      resources += "<object id=\"" + std::to_string(o) + "\" type=\"model\"><mesh><vertices>";
      const int vertices = 3 + static_cast<int>(random() % 30);
      for (int v = 0; v < vertices; ++v) {
        resources += space();
        // x is a digit, a point and 0 to 999 without padding, such as "3.5" or "6.417"; z is
        // always negative, from -0.25 to -2.25.
        const std::string x = std::to_string(random() % 7) + "." + std::to_string(random() % 1000),
                          y = std::to_string(random() % 5), z = "-" + std::to_string(random() % 3) + ".25";
        // A comment holding what looks like a vertex and the vertices end tag; a scanner that sees
        // elements inside comments would take a wrong end.
        if (rare()) resources += "<!-- <vertex x=\"9\" y=\"9\" z=\"9\"/></vertices> -->";
        // Rarely y comes before x, the other form of a vertex element; the common form may put
        // spaces before "/>".
        resources += rare() ? "<vertex y=\"" + y + "\" x=\"" + x + "\" z=\"" + z + "\"/>"
                            : "<vertex x=\"" + x + "\" y=\"" + y + "\" z=\"" + z + "\"" + space() + "/>";
      }
      resources += space() + "</vertices><triangles>";
      const int triangles = 1 + static_cast<int>(random() % 40);
      for (int t = 0; t < triangles; ++t) {
        std::uint32_t v[3];
        v[0] = static_cast<std::uint32_t>(random() % vertices);
        // v[1] is v[0] plus 1 to vertices - 1, modulo vertices, so it never equals v[0]: with 3
        // vertices, v[0] = 2 and a draw of 1 give (2 + 1 + 1) % 3 = 1.
        v[1] = (v[0] + 1 + static_cast<std::uint32_t>(random() % (vertices - 1))) % vertices;
        // This loop ends because there are at least 3 vertices, so some index differs from both
        // v[0] and v[1].
        do v[2] = static_cast<std::uint32_t>(random() % vertices);
        while (v[2] == v[0] || v[2] == v[1]);
        // An index equal to the vertex count is one past the last vertex, a corner out of range.
        if (rare()) v[2] = static_cast<std::uint32_t>(vertices);
        resources += space();
        if (rare()) resources += "<!-- <triangle v1=\"0\" v2=\"1\" v3=\"2\"/> -->";
        // Rarely v2 is written before v1, the other form of a triangle element.
        resources += rare() ? "<triangle v2=\"" + std::to_string(v[1]) + "\" v1=\"" + std::to_string(v[0])
                            : "<triangle v1=\"" + std::to_string(v[0]) + "\" v2=\"" + std::to_string(v[1]);
        resources += "\" v3=\"" + std::to_string(v[2]) + "\"/>";
      }
      resources += "</triangles></mesh></object>";
    }
    const std::string text = Model(resources, R"(<item objectid="1"/>)");
    Plain3mfModelScan wholeScan;
    Plain3mfModel whole;
    // A part size one byte longer than the text means the whole text is scanned as a single part;
    // a model counts as plain only if both the scan and Finish succeed.
    const bool plain = ScanModelText(text, text.size() + 1, wholeScan) && wholeScan.Finish(whole);
    plainModels += plain;
    // Parts of a single byte put a part boundary at every position in the text, including inside
    // names, numbers and comments.
    for (const std::size_t partBytes : {1, 7, 30, 100}) {
      Plain3mfModelScan partsScan;
      Plain3mfModel parts;
      // The parts must reach the same outcome as the whole scan; models refused both ways have
      // nothing further to compare.
      ASSERT_EQ(ScanModelText(text, partBytes, partsScan) && partsScan.Finish(parts), plain)
          << partBytes << "\n"
          << text;
      if (!plain) continue;
      ASSERT_EQ(parts.objects.size(), whole.objects.size());
      for (std::size_t o = 0; o < whole.objects.size(); ++o) {
        const Plain3mfObject &a = parts.objects[o], &b = whole.objects[o];
        ASSERT_EQ(a.vertices.size(), b.vertices.size()) << partBytes << "\n" << text;
        // Vertices are compared as bytes, so the parsed floats must match exactly, including their
        // signs.
        ASSERT_EQ(std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(Float3)), 0)
            << partBytes << "\n"
            << text;
        ASSERT_EQ(a.triangles, b.triangles) << partBytes << "\n" << text;
      }
    }
  }
  // Both kinds of model were met.
  EXPECT_GT(plainModels, 20);
  // Requiring between 20 and 180 plain models out of 200 shows that both refused and accepted
  // models were exercised by the part scans.
  EXPECT_LT(plainModels, 180);
}

}  // namespace
