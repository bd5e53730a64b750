// PNG files of sheets: the chunks libpng wrote for them, and image data that
// inflates to exactly the sheet's rows (filter byte 0, then the row), with
// the white rows around the ink taken from pieces made once per run.
#include "export/raster/png_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One chunk read back: its four-letter type and its data, without the length and CRC.
struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
};

// Big-endian, matching the writer's Put32.
std::uint32_t Read32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The chunks after the signature, each CRC checked.
std::vector<Chunk> ReadChunks(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The whole file is read into memory.
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(file.size() >= 8 && std::equal(signature, signature + 8, file.begin()));
  std::vector<Chunk> chunks;
  // Each step needs 12 bytes (length, type and CRC) and moves on by 12 plus the data size.
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t size = Read32(&file[at]);
    Chunk chunk{std::string(file.begin() + at + 4, file.begin() + at + 8),
                std::vector<std::uint8_t>(file.begin() + at + 8, file.begin() + at + 8 + size)};
    // The CRC is checked over the type and data, the span the writer's Chunk covers.
    EXPECT_EQ(Read32(&file[at + 8 + size]), crc32_z(0, &file[at + 4], size + 4)) << chunk.type;
    chunks.push_back(std::move(chunk));
    at += 12 + size;
  }
  return chunks;
}

// The IDAT data, joined in file order, forms one zlib stream. The 16 spare bytes let a slightly
// long result inflate, so the comparison catches it.
std::vector<std::uint8_t> InflateIdat(const std::vector<Chunk>& chunks, std::size_t expectedBytes) {
  std::vector<std::uint8_t> stream;
  for (const Chunk& c : chunks)
    if (c.type == "IDAT") stream.insert(stream.end(), c.data.begin(), c.data.end());
  std::vector<std::uint8_t> out(expectedBytes + 16);
  uLongf size = out.size();
  EXPECT_EQ(uncompress(out.data(), &size, stream.data(), stream.size()), Z_OK);
  // Keeps only the bytes actually produced.
  out.resize(size);
  return out;
}

// The sheet's rows pixel by pixel: 1 (white) unless a placed bitmap has
// index 0 there; filter byte 0 in front of each row, unused bits white.
std::vector<std::uint8_t> ExpectedRows(const Sheet& sheet) {
  std::vector<std::uint8_t> rows;
  for (std::int32_t r = 0; r < sheet.heightPx; ++r) {
    rows.push_back(0);
    // Columns step by 8, so the last byte is padded. With a width of 13 there are two bytes, and
    // columns 13–15 stay 1 through the c < widthPx test.
    for (std::int32_t c0 = 0; c0 < sheet.widthPx; c0 += 8) {
      std::uint8_t byte = 0;
      for (std::int32_t c = c0; c < c0 + 8; ++c) {
        int bit = 1;
        // Any bitmap with index 0 makes the pixel ink. A later bitmap can never turn it white
        // again.
        for (const PlacedBitmap& p : sheet.bitmaps) {
          const std::int32_t x = c - p.x, y = r - p.y;
          if (c < sheet.widthPx && x >= 0 && y >= 0 && x < p.bitmap->width && y < p.bitmap->height &&
              PixelIndex(*p.bitmap, x, y) == 0)
            bit = 0;
        }
        // Bits go in most significant first, as in the writer's rows.
        byte = static_cast<std::uint8_t>(byte << 1 | bit);
      }
      rows.push_back(byte);
    }
  }
  return rows;
}

class PngWriterTest : public testing::Test {
 protected:
  void SetUp() override {
    // The folder is named after the process id, so separate test processes use different folders.
    // remove_all clears anything left from a previous run.
    dir_ = fs::temp_directory_path() / ("lamelor-png-writer-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// The bitmap's print colour is `colour`. Each row from top to bottom gets PaintSpan between r % 7
// and width - r % 5, so the edges vary from row to row.
std::unique_ptr<PageBitmap> Box(std::int32_t width, std::int32_t height, std::int32_t top,
                                std::int32_t bottom, std::uint32_t colour = 0) {
  auto bitmap = CreatePageBitmap(width, height);
  SetPrintColor(*bitmap, colour);
  for (std::int32_t r = top; r < bottom; ++r) PaintSpan(*bitmap, r, r % 7, width - r % 5);
  return bitmap;
}

TEST_F(PngWriterTest, ChunksAsLibpngWroteThemAndRowsOfTheSheet) {
  // 600 dpi is 23622.05 pixels per metre: 23622 (0x5C46); 300 dpi 11811 (0x2E23).
  const auto blackPage = Box(70, 5000, 2100, 2160);
  // Placed at x = -5 on a 56-wide sheet, bitmap columns 5 onward land on sheet columns 0 onward,
  // and the sheet cuts them at 56.
  const auto blackEdges = Box(64, 40, 0, 40);  // ink on the first and last rows, whole bytes
  // A non-black colour forces the palette. The second bitmap spans columns 35..43 of a 41-wide
  // sheet.
  const auto blue = Box(30, 20, 3, 17, 0x93'3A'1Fu);
  const auto blueAgain = Box(9, 9, 0, 9, 0x93'3A'1Fu);
  struct Case {
    const char* name;
    std::int32_t width, height, dpi;
    std::vector<PlacedBitmap> bitmaps;
    std::vector<std::uint8_t> ihdrTail, plte, phys;
  } cases[] = {
      {"black page, ink in the middle",
       70,
       5000,
       600,
       {{blackPage.get(), 0, 0}},
       {1, 0, 0, 0, 0},
       {},
       {0, 0, 0x5C, 0x46, 0, 0, 0x5C, 0x46, 1}},
      {"ink on the first and last rows, offset off the sheet",
       56,
       40,
       600,
       {{blackEdges.get(), -5, 0}},
       {1, 0, 0, 0, 0},
       {},
       {0, 0, 0x5C, 0x46, 0, 0, 0x5C, 0x46, 1}},
      {"no bitmap: all white",
       13,
       300,
       300,
       {},
       {1, 0, 0, 0, 0},
       {},
       {0, 0, 0x2E, 0x23, 0, 0, 0x2E, 0x23, 1}},
      {"a colour: palette, two bitmaps",
       41,
       60,
       300,
       {{blue.get(), 3, 5}, {blueAgain.get(), 35, 50}},
       {1, 3, 0, 0, 0},
       {0x1F, 0x3A, 0x93, 0xFF, 0xFF, 0xFF},
       {0, 0, 0x2E, 0x23, 0, 0, 0x2E, 0x23, 1}},
  };
  // One writer handles all four sheets, as in a run, with four-digit numbers.
  PngWriter writer(dir_.string(), 4);  // one writer for every sheet, as in a run
  std::uint32_t number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet sheet;
    sheet.title = "Slice " + std::to_string(++number);
    sheet.sliceNumber = number;
    sheet.widthPx = c.width;
    sheet.heightPx = c.height;
    sheet.dpiX = sheet.dpiY = c.dpi;
    sheet.bitmaps = c.bitmaps;
    ASSERT_TRUE(writer.WriteSheet(sheet)) << writer.Error();
    // The "slice-000" prefix fits only while number has one digit, as it does for these four
    // cases.
    const std::vector<Chunk> chunks = ReadChunks(dir_ / ("slice-000" + std::to_string(number) + ".png"));

    std::vector<std::string> types;
    for (const Chunk& chunk : chunks)
      if (types.empty() || types.back() != chunk.type) types.push_back(chunk.type);
    std::vector<std::string> expectedTypes = {"IHDR", "pHYs", "tEXt", "IDAT", "IEND"};
    if (!c.plte.empty()) expectedTypes.insert(expectedTypes.begin() + 1, "PLTE");
    ASSERT_EQ(types, expectedTypes);

    // Width and height go in big-endian; these byte positions suit a width below 256 and a height
    // below 65536. A height of 5000 gives 0x13, 0x88.
    std::vector<std::uint8_t> ihdr = {0,
                                      0,
                                      0,
                                      static_cast<std::uint8_t>(c.width),
                                      0,
                                      0,
                                      static_cast<std::uint8_t>(c.height >> 8),
                                      static_cast<std::uint8_t>(c.height)};
    ihdr.insert(ihdr.end(), c.ihdrTail.begin(), c.ihdrTail.end());
    EXPECT_EQ(chunks[0].data, ihdr);
    if (!c.plte.empty()) {
      EXPECT_EQ(chunks[1].data, c.plte);
    }
    // pHYs follows IHDR, or follows PLTE when there is one.
    const std::size_t after = c.plte.empty() ? 1 : 2;
    EXPECT_EQ(chunks[after].data, c.phys);
    const std::string text(chunks[after + 1].data.begin(), chunks[after + 1].data.end());
    // The length 12 is given explicitly because the literal has an embedded NUL after "Title".
    EXPECT_EQ(text, std::string("Title\0Slice ", 12) + std::to_string(number));
    // Every IDAT but the last holds libpng's 8192 bytes.
    for (std::size_t i = after + 2; i + 2 < chunks.size(); ++i) EXPECT_EQ(chunks[i].data.size(), 8192u);
    // IEND carries no data.
    EXPECT_TRUE(chunks.back().data.empty());

    const std::vector<std::uint8_t> expected = ExpectedRows(sheet);
    EXPECT_EQ(InflateIdat(chunks, expected.size()), expected);
  }
}

TEST_F(PngWriterTest, ASideBeyondLibpngsLimitIsRefusedWithItsMessage) {
  Sheet sheet;
  sheet.sliceNumber = 1;
  // One pixel past the 1000000 limit.
  sheet.widthPx = 1000001;
  sheet.heightPx = 1;
  sheet.dpiX = sheet.dpiY = 600;
  PngWriter writer(dir_.string(), 4);
  EXPECT_FALSE(writer.WriteSheet(sheet));
  // The refused sheet's message is its path followed by the same text libpng used.
  EXPECT_EQ(writer.Error(), (dir_ / "slice-0001.png").string() + ": Invalid IHDR data");
}

}  // namespace
