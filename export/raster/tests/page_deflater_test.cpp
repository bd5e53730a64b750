// A page deflated from white pieces and its ink rows inflates to exactly the
// page's rows, whatever rows the ink occupies.
#include "export/raster/page_deflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

namespace {

struct PageCase {
  const char* name;
  std::int32_t height;
  std::int32_t inkTop, inkBottom;  // rows [inkTop, inkBottom) get ink
};

std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& stream, std::size_t expectedBytes) {
  std::vector<std::uint8_t> out(expectedBytes + 16);
  uLongf size = out.size();
  const int status = uncompress(out.data(), &size, stream.data(), stream.size());
  EXPECT_EQ(status, Z_OK);
  out.resize(status == Z_OK ? size : 0);
  return out;
}

}  // namespace

TEST(PageDeflater, InflatesToThePageRows) {
  // Heights around powers of two: the white rows are made of pieces of 2^k rows.
  const PageCase cases[] = {
      {"no ink", 37, 0, 0},
      {"ink on the first row", 64, 0, 1},
      {"ink on the last row", 65, 64, 65},
      {"ink in the middle", 1000, 300, 517},
      {"ink everywhere", 9, 0, 9},
      {"one row, no ink", 1, 1, 1},
  };
  // 13 bytes a row used, 16 in memory: the padding must not be read.
  const std::size_t rowBytes = 13, stride = 16;
  PageDeflater deflater;  // one deflater for every case, as for the pages of a run
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> page(stride * static_cast<std::size_t>(c.height), 0xFF);
    std::vector<std::uint8_t> expected;
    for (std::int32_t r = 0; r < c.height; ++r) {
      std::uint8_t* row = page.data() + stride * static_cast<std::size_t>(r);
      if (r >= c.inkTop && r < c.inkBottom)
        for (std::size_t b = 0; b < rowBytes; ++b) row[b] = static_cast<std::uint8_t>(r * 7 + b * 31);
      row[rowBytes] = 0x5A;  // padding, never part of the image
      expected.insert(expected.end(), row, row + rowBytes);
    }
    std::vector<std::uint8_t> stream;
    ASSERT_TRUE(deflater.DeflatePage(page.data(), stride, rowBytes, c.height, c.inkTop, c.inkBottom,
                                     [&](const std::uint8_t* data, std::size_t size) {
                                       stream.insert(stream.end(), data, data + size);
                                       return true;
                                     }));
    EXPECT_EQ(Inflate(stream, expected.size()), expected);
  }
}

TEST(PageDeflater, WhiteRowsCostLittle) {
  // An A4 page at 600 dpi without ink: 4.3 MB of rows in a few kilobytes.
  const std::size_t rowBytes = 620;
  const std::int32_t height = 7015;
  std::vector<std::uint8_t> page(rowBytes * height, 0xFF);
  std::vector<std::uint8_t> stream;
  PageDeflater deflater;
  ASSERT_TRUE(deflater.DeflatePage(page.data(), rowBytes, rowBytes, height, 0, 0,
                                   [&](const std::uint8_t* data, std::size_t size) {
                                     stream.insert(stream.end(), data, data + size);
                                     return true;
                                   }));
  EXPECT_LT(stream.size(), 64u * 1024u);
  EXPECT_EQ(Inflate(stream, page.size()), page);
}

TEST(PageDeflater, StopsWhenTheSinkFails) {
  std::vector<std::uint8_t> page(100, 0xFF);
  PageDeflater deflater;
  EXPECT_FALSE(deflater.DeflatePage(page.data(), 10, 10, 10, 2, 5,
                                    [](const std::uint8_t*, std::size_t) { return false; }));
}
