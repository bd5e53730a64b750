/*
 * Checks the six text lines ModelSummaryLines builds from a path, an StlImage, the bounds and a
 * decimal separator: path, header, triangle count, max, min and size. Header cases overwrite the
 * image's first 80 bytes to pin down where the header copy stops. Number cases vary the bounds and
 * the separator to pin down digits, trailing zeros and the exponent form.
 */
#include "model/model_summary.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/tests/stl_builder.h"

namespace {

// Four identical facets; the builder's header reads as "test", which SixLines expects.
StlImage FourFacets() {
  return BuildStlImage({{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}});
}

struct HeaderCase {
  const char* name;
  std::vector<unsigned char> header;  // the first bytes; the rest of the 80 are 0
  std::string expected;               // line 1
};

// The header copy takes bytes up to the first one below 32 or above 127, and never more than 80.
TEST(ModelSummaryLines, HeaderLine) {
  std::vector<unsigned char> printable80(80);
  for (int i = 0; i < 80; ++i) printable80[i] = static_cast<unsigned char>('!' + i);  // '!' .. 'p'
  std::string printable80Text(printable80.begin(), printable80.end());
  std::vector<unsigned char> spaces80(80, ' ');
  const HeaderCase cases[] = {
      {"zero byte first", {0, 'a', 'b'}, "Header: "},
      {"control byte first", {'\n', 'a'}, "Header: "},
      {"stops at the first zero", {'c', 'u', 'b', 'e', 0, 'x'}, "Header: cube"},
      {"stops at byte 31", {'a', 31, 'b'}, "Header: a"},
      {"all 80 printable", printable80, "Header: " + printable80Text},
      {"80 blanks", spaces80, "Header: " + std::string(80, ' ')},
      // DEL (127) is copied; 128 and above (a Latin-1 accented letter) end the copy.
      {"byte 127 copied", {'a', 127, 'b'}, std::string("Header: a\x7f" "b")},
      {"byte 128 stops", {'a', 128, 'b'}, "Header: a"},
      {"accented letter stops", {'p', 0xE7, 'a'}, "Header: p"},
      {"byte 255 stops", {'z', 255}, "Header: z"},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    StlImage image = FourFacets();
    // Clears the builder's header first, so every byte past the case's own bytes is a zero that
    // ends the copy.
    std::memset(image.bytes.get(), 0, 80);
    std::memcpy(image.bytes.get(), c.header.data(), c.header.size());
    const std::vector<std::string> lines = ModelSummaryLines("m.stl", image, {}, {}, '.');
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], c.expected);
  }
}

// The 80 header bytes are all printable, then the count: the copy must stop at 80.
TEST(ModelSummaryLines, HeaderNeverRunsIntoTheCount) {
  // If the copy ran past byte 80, the line would end in an extra 'A'.
  StlImage image = BuildStlImage(std::vector<TestFacet>(0x41));  // count 0x41 = 'A'
  std::memset(image.bytes.get(), 'h', 80);
  EXPECT_EQ(ModelSummaryLines("m.stl", image, {}, {}, '.')[1], "Header: " + std::string(80, 'h'));
}

TEST(ModelSummaryLines, SixLines) {
  const StlImage image = FourFacets();
  const std::vector<std::string> lines =
      ModelSummaryLines("/home/user/part.stl", image, {-1.5f, 0, 2}, {20, 30.25f, 2}, '.');
  // Order is path, header, count, max, min, then size as max minus min per axis.
  const std::vector<std::string> expected = {
      "/home/user/part.stl",
      "Header: test",
      "Triangles: 4",
      "Max: 20 30.25 2",
      "Min: -1.5 0 2",
      // 20 - (-1.5), 30.25 - 0, and a flat z.
      "Size: 21.5 30.25 0",
  };
  EXPECT_EQ(lines, expected);
}

struct NumberCase {
  const char* name;
  Float3 min, max;
  char separator;
  const char* maxLine;
  const char* minLine;
  const char* sizeLine;
};

// Numbers show up to 15 significant digits with trailing zeros and a bare point dropped, and the
// given separator in place of '.'.
TEST(ModelSummaryLines, NumbersAsTheUserSeesThem) {
  const NumberCase cases[] = {
      // 10.1f = 10.1000003814697265625 and 0.1f = 0.100000001490116119384765625;
      // their difference in double, 10.000000379979610443..., is not rounded back to float.
      {"float error shows in the size", {0.1f, 0, 0}, {10.1f, 1, 1}, '.', "Max: 10.1000003814697 1 1",
       "Min: 0.100000001490116 0 0", "Size: 10.0000003799796 1 1"},
      {"whole numbers have no point", {-20, 0, 5}, {20, 40, 100}, '.', "Max: 20 40 100", "Min: -20 0 5",
       "Size: 40 40 95"},
      // 1e-5f = 0.00000999999974737875163555...: 15 digits, scientific below 0.0001.
      {"comma separator", {0.5f, -0.25f, 0}, {1.5f, 2, 1e-5f}, ',', "Max: 1,5 2 9,99999974737875E-6",
       "Min: 0,5 -0,25 0", "Size: 1 2,25 9,99999974737875E-6"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = ModelSummaryLines("m.stl", FourFacets(), c.min, c.max, c.separator);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3], c.maxLine);
    EXPECT_EQ(lines[4], c.minLine);
    EXPECT_EQ(lines[5], c.sizeLine);
  }
}

}  // namespace
