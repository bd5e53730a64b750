/*
 * Tests ReadAnyStlFile, which turns a text or binary STL file into a binary image and returns its
 * size in bytes (84 + 50 per facet), or 0 with one message to the sink when it refuses the file.
 * Each test writes its input into a fresh temporary folder through the fixture, reads it, and
 * inspects the image by byte offset with helpers that decode facet floats and the header's name.
 * The cases cover number rounding, accepted and refused text layouts, binary files whose header
 * begins with "solid", every prefix of a text file, and real model files, which are skipped when
 * absent. A refused text file leaves an image that already held a model unchanged.
 */
#include "model/stl_any_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/tests/model_files.h"
#include "model/tests/recording_sink.h"
#include "model/tests/stl_builder.h"

namespace {

namespace fs = std::filesystem;

class StlAnyReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created path; a failed
    // ASSERT here stops the test before it writes anything.
    char pattern[] = "/tmp/lamelor-any-reader-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes in binary mode so line ends reach the reader untranslated; the stream closes on return,
  // flushing the bytes before the reader opens the path.
  std::string WriteFile(const std::string& name, const void* data, std::size_t size) {
    const std::string path = dir_ + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
  }
  // Every call uses the same name, so in a loop each case overwrites the previous file.
  std::string WriteText(const std::string& text) { return WriteFile("model.stl", text.data(), text.size()); }

  std::string dir_;
};

// Reads the whole file through stream iterators and copies the chars into bytes, to compare
// against the image byte for byte.
std::vector<std::byte> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> chars{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::byte> bytes(chars.size());
  std::memcpy(bytes.data(), chars.data(), chars.size());
  return bytes;
}

// Float 0 to 2 is the normal and 3 to 11 the three vertices; float 3 of facet 1, for example, lies
// 50 + 12 bytes past the first facet.
float FacetFloat(const StlImage& image, std::uint32_t facet, int index) {
  return LoadFloat32(image.bytes.get() + stl::kFirstFacetOffset + stl::kFacetBytes * facet + 4 * index);
}

// strnlen stops at the first zero byte or after the whole header, so an 80-byte name with no
// terminator still ends inside the header.
std::string HeaderText(const StlImage& image) {
  const char* header = reinterpret_cast<const char*>(image.bytes.get());
  return std::string(header, strnlen(header, stl::kHeaderBytes));
}

const char kOneFacet[] =
    "solid wedge\n"
    "  facet normal 0 0 1\n"
    "    outer loop\n"
    "      vertex 0 0 0\n"
    "      vertex 1.5 0 0\n"
    "      vertex 0 -2.25 0.125\n"
    "    endloop\n"
    "  endfacet\n"
    "endsolid wedge\n";

TEST_F(StlAnyReaderTest, OneFacetTextBecomesTheBinaryImage) {
  StlImage image;
  RecordingSink sink;
  // 84 header and count bytes plus one 50-byte facet.
  ASSERT_EQ(ReadAnyStlFile(WriteText(kOneFacet), image, sink), 134);
  EXPECT_TRUE(sink.messages.empty());
  ASSERT_EQ(image.size, 134u);
  EXPECT_EQ(TriangleCount(image), 1u);
  EXPECT_EQ(HeaderText(image), "wedge");
  // The header holds "wedge" and then only zero padding up to its full length.
  for (std::size_t i = 5; i < stl::kHeaderBytes; ++i) EXPECT_EQ(image.bytes[i], std::byte{0});
  const float expected[12] = {0, 0, 1, 0, 0, 0, 1.5f, 0, 0, 0, -2.25f, 0.125f};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(FacetFloat(image, 0, i), expected[i]) << "float " << i;
  // The last two bytes of the 134-byte image are the facet's attribute field, written as zero.
  EXPECT_EQ(image.bytes[132], std::byte{0});
  EXPECT_EQ(image.bytes[133], std::byte{0});
}

// Correct rounding, checked against values the compiler rounds from the same decimal text.
TEST_F(StlAnyReaderTest, NumbersAreCorrectlyRoundedFloats) {
  // 16777217 lies halfway between the floats 16777216 and 16777218, and 16777219 halfway between
  // 16777218 and 16777220, so ties to even give 16777216 and 16777220; 1e-50 underflows to a zero
  // that keeps its sign, and 1.4e-45 rounds to the smallest subnormal.
  const std::string text =
      "solid\nfacet normal 0.1 +2.5e-1 1e-50\nouter loop\nvertex 16777217 16777219 -1e-50\n"
      "vertex 3.4028234e38 1.4e-45 -0.440789347\nvertex 7 8 9\nendloop\nendfacet\nendsolid\n";
  StlImage image;
  RecordingSink sink;
  ASSERT_GT(ReadAnyStlFile(WriteText(text), image, sink), 0)
      << (sink.messages.empty() ? "" : sink.messages[0]);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(FacetFloat(image, 0, 0)), 0x3DCCCCCDu);  // 0.1f
  EXPECT_EQ(FacetFloat(image, 0, 1), 0.25f);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(FacetFloat(image, 0, 2)), 0u);           // +0: below the float range
  EXPECT_EQ(FacetFloat(image, 0, 3), 16777216.0f);                                // tie to even
  EXPECT_EQ(FacetFloat(image, 0, 4), 16777220.0f);                                // tie to even
  EXPECT_EQ(std::bit_cast<std::uint32_t>(FacetFloat(image, 0, 5)), 0x80000000u);  // -0
  EXPECT_EQ(FacetFloat(image, 0, 6), 3.4028234e38f);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(FacetFloat(image, 0, 7)), 1u);  // smallest subnormal
  EXPECT_EQ(FacetFloat(image, 0, 8), -0.440789347f);
  // A bare "solid" with no name leaves the header all zeros.
  EXPECT_EQ(HeaderText(image), "");
}

// One text input with either an accepted size and no message, or result 0 and exactly one message.
struct TextCase {
  const char* name;
  std::string text;
  std::int64_t result;  // 84 + 50 x facets when accepted
  const char* message;  // the one message when refused
};

// A whole facet on one line shows that keywords need only some white space between them, not line
// breaks.
const std::string kFacet =
    "facet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet\n";

TEST_F(StlAnyReaderTest, TextFilesAcceptedAndRefused) {
  // "solidx" lacks the space after "solid", so the file is judged as binary: with one facet it is
  // too small, and with four facets its size exceeds 284 bytes and disagrees with the count read
  // from the header bytes.
  const TextCase cases[] = {
      {"several solids, any white space",
       "  \r\n\tsolid a b \r\n" + kFacet + kFacet + "endsolid a\nsolid c\n" + kFacet + "endsolid\n\n",
       84 + 3 * 50, nullptr},
      {"one word per line",
       "solid\nfacet\nnormal\n0\n0\n1\nouter\nloop\nvertex\n0\n0\n0\nvertex\n1\n0\n0\nvertex\n0\n1\n0\n"
       "endloop\nendfacet\nendsolid",
       84 + 50, nullptr},
      {"missing vertex", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nendloop\n", 0,
       "Line 6: expected \"vertex\""},
      {"not a number", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0x1 0\n", 0,
       "Line 5: expected a number"},
      {"number too large for a float", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 3.5e38\n", 0,
       "Line 4: number out of range"},
      {"number cut by the end of the file", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0", 0,
       "Line 4: expected a number"},
      {"huge number", "solid x\nfacet normal 0 0 " + std::string(200, '1') + "\n", 0,
       "Line 2: word too long"},
      {"no endsolid", "solid x\n" + kFacet, 0, "Line 2: expected \"facet\" or \"endsolid\""},
      {"keyword misspelt", "solid x\nfacet normal 0 0 1\nouter lop\n", 0, "Line 3: expected \"loop\""},
      {"upper-case keyword", "solid x\nFACET normal 0 0 1\n", 0,
       "Line 2: expected \"facet\" or \"endsolid\""},
      {"text after endsolid", "solid x\n" + kFacet + "endsolid x\n\nfacet\n", 0,
       "Line 5: expected \"solid\""},
      {"no facets", "solid empty\nendsolid empty\n", 0, "File too small to contain data"},
      {"not text and small", "solidx\n" + kFacet, 0, "File too small to contain data"},
      {"not text and large", "solidx\n" + kFacet + kFacet + kFacet + kFacet, 0,
       "Number of triangles not matched the file size"},
      {"empty file", "", 0, "File too small to contain data"},
  };
  // Each case starts from an empty image and sink; a refusal must leave the image empty.
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    StlImage image;
    RecordingSink sink;
    EXPECT_EQ(ReadAnyStlFile(WriteText(c.text), image, sink), c.result);
    if (c.message == nullptr) {
      EXPECT_TRUE(sink.messages.empty());
      EXPECT_EQ(image.size, static_cast<std::uint64_t>(c.result));
      // The facet count read back from the image must agree with the returned size, e.g. 3 facets
      // give 84 + 150 = 234.
      EXPECT_EQ(static_cast<std::int64_t>(84 + 50 * std::int64_t{TriangleCount(image)}), c.result);
    } else {
      EXPECT_EQ(sink.messages, std::vector<std::string>{c.message});
      EXPECT_TRUE(image.empty());
    }
  }
}

TEST_F(StlAnyReaderTest, RefusedTextLeavesTheOldModel) {
  // A 12-facet box loaded beforehand; the file below stops after two coordinates of a vertex, and
  // the refusal must leave every byte in place.
  StlImage image = BuildStlImage(BoxFacets({0, 0, 0}, {1, 2, 3}));
  const std::vector<std::byte> before(image.bytes.get(), image.bytes.get() + image.size);
  RecordingSink sink;
  EXPECT_EQ(ReadAnyStlFile(WriteText("solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0\n"), image, sink),
            0);
  ASSERT_EQ(image.size, before.size());
  EXPECT_EQ(std::memcmp(image.bytes.get(), before.data(), before.size()), 0);
}

TEST_F(StlAnyReaderTest, LongNameLineKeepsItsFirst80Bytes) {
  // A 1 MiB name line is accepted even though a 200-digit number is refused as too long; only 80
  // bytes of the name reach the header.
  const std::string name(1 << 20, 'n');
  StlImage image;
  RecordingSink sink;
  ASSERT_EQ(ReadAnyStlFile(WriteText("solid " + name + "\n" + kFacet + "endsolid\n"), image, sink), 134);
  EXPECT_EQ(HeaderText(image), std::string(80, 'n'));
}

TEST_F(StlAnyReaderTest, BinaryWithSolidHeaderDecidedBySize) {
  // Twelve facets make 684 bytes with a count of 12, so the size agrees with the count and the
  // file is copied unchanged despite its "solid " header.
  const std::vector<std::byte> four = BuildStlBytes(BoxFacets({0, 0, 0}, {1, 1, 1}), "solid box");
  StlImage image;
  RecordingSink sink;
  ASSERT_EQ(ReadAnyStlFile(WriteFile("box.stl", four.data(), four.size()), image, sink),
            static_cast<std::int64_t>(four.size()));
  EXPECT_EQ(std::memcmp(image.bytes.get(), four.data(), four.size()), 0);

  // The size says binary, and a binary file needs four facets.
  const std::vector<std::byte> three = BuildStlBytes(BoxFacets({0, 0, 0}, {1, 1, 1}), "solid box", 3);
  // Keeps the header, the count of 3 and the first three facets: 234 bytes, consistent as binary
  // but below the four-facet minimum.
  const std::vector<std::byte> threeFacets(three.begin(), three.begin() + 84 + 3 * 50);
  StlImage small;
  RecordingSink smallSink;
  EXPECT_EQ(ReadAnyStlFile(WriteFile("three.stl", threeFacets.data(), threeFacets.size()), small, smallSink),
            0);
  EXPECT_EQ(smallSink.messages, std::vector<std::string>{"File too small to contain data"});
}

TEST_F(StlAnyReaderTest, EveryPrefixOfATextFileIsHandled) {
  const std::string text = std::string(kOneFacet) + "solid b\n" + kFacet + "endsolid b\n";
  // Every cut from empty to whole must end in exactly one outcome: accepted with a size that
  // matches the count, or refused with one message.
  for (std::size_t n = 0; n <= text.size(); ++n) {
    StlImage image;
    RecordingSink sink;
    const std::int64_t result = ReadAnyStlFile(WriteText(text.substr(0, n)), image, sink);
    ASSERT_EQ(result > 0 ? 0u : 1u, sink.messages.size()) << "prefix " << n;
    if (result > 0) {
      EXPECT_EQ(static_cast<std::uint64_t>(result), 84 + 50 * std::uint64_t{TriangleCount(image)});
    }
  }
}

TEST_F(StlAnyReaderTest, RealTextFileWithTwoSolids) {
  REQUIRE_MODEL_FILE("multibody-ascii.stl");
  StlImage image;
  RecordingSink sink;
  // 32 facets (16 in bodyB, 16 in bodyA), CRLF line ends.
  ASSERT_EQ(ReadAnyStlFile(ModelPath("multibody-ascii.stl"), image, sink), 84 + 32 * 50);
  // The header takes the name of the first solid in the file.
  EXPECT_EQ(HeaderText(image), "bodyB");
  // Facet 0 as the file writes it.
  EXPECT_EQ(FacetFloat(image, 0, 1), -1.34230289E-014f);
  EXPECT_EQ(FacetFloat(image, 0, 3), -0.440789347f);
  EXPECT_EQ(FacetFloat(image, 0, 4), -0.528135696f);
  EXPECT_EQ(FacetFloat(image, 0, 5), 0.0626728809f);
}

TEST_F(StlAnyReaderTest, RealBinaryFileWithSolidHeader) {
  REQUIRE_MODEL_FILE("plate-with-holes.stl");
  StlImage image;
  RecordingSink sink;
  const std::vector<std::byte> file = ReadWholeFile(ModelPath("plate-with-holes.stl"));
  // 62684 = 84 + 50 × 1252; this reader accepts a binary file whose header begins with "solid "
  // and copies it byte for byte.
  ASSERT_EQ(ReadAnyStlFile(ModelPath("plate-with-holes.stl"), image, sink), 62684);
  EXPECT_EQ(std::memcmp(image.bytes.get(), file.data(), file.size()), 0);
}

// A binary model written as text with nine significant digits, which round
// trips every float, reads back to the very same facet bytes.
TEST_F(StlAnyReaderTest, BinaryModelWrittenAsTextReadsBackBitIdentical) {
  for (const char* model : {"cylinder.stl", "xyz-cube-20mm.stl"}) {
    SCOPED_TRACE(model);
    if (!fs::exists(ModelPath(model))) {
      // GTEST_SKIP leaves the whole test body, so a missing first model also skips the second.
      GTEST_SKIP() << "real model " << ModelPath(model) << " not found";
    }
    const std::vector<std::byte> binary = ReadWholeFile(ModelPath(model));
    std::uint32_t count;
    // The count is copied out in host byte order, matching how the builder writes it.
    std::memcpy(&count, binary.data() + stl::kCountOffset, 4);
    std::string text = "solid converted\n";
    char line[200];
    for (std::uint32_t i = 0; i < count; ++i) {
      float f[12];
      std::memcpy(f, binary.data() + stl::kFirstFacetOffset + stl::kFacetBytes * i, sizeof f);
      // Nine significant digits are enough to round-trip every float, so correct rounding must
      // bring each value back exactly.
      std::snprintf(line, sizeof line, " facet normal %.9g %.9g %.9g\n  outer loop\n", f[0], f[1], f[2]);
      text += line;
      for (int k = 0; k < 3; ++k) {
        std::snprintf(line, sizeof line, "   vertex %.9g %.9g %.9g\n", f[3 + 3 * k], f[4 + 3 * k],
                      f[5 + 3 * k]);
        text += line;
      }
      text += "  endloop\n endfacet\n";
    }
    text += "endsolid converted\n";

    StlImage image;
    RecordingSink sink;
    ASSERT_EQ(ReadAnyStlFile(WriteText(text), image, sink), static_cast<std::int64_t>(binary.size()));
    ASSERT_EQ(TriangleCount(image), count);
    // Only the 12 vertex bytes at each VertexOffset are compared; normals and attribute bytes are
    // not checked.
    for (std::uint32_t i = 0; i < count; ++i)
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(std::memcmp(image.bytes.get() + VertexOffset(i, k), binary.data() + VertexOffset(i, k), 12),
                  0)
            << "facet " << i << " vertex " << k;
  }
}

}  // namespace
