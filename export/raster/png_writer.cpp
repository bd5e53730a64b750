/*
 * Encodes one sheet as a one-bit PNG and writes it to a file in the folder, named from the sheet's
 * file name or its slice number. WriteSheet checks the size, opens the file, calls Encode, then
 * writes and closes it; any failure is kept in error_ as the path and a reason. Encode builds the
 * whole file in file_: signature, IHDR, PLTE for a colour, pHYs, tEXt, the IDAT chunks and IEND.
 * Every chunk goes through Chunk. Rows reach the deflater through SheetRow, with the ink rows
 * found first by InkRows.
 */
#include "export/raster/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "export/raster/sheet_raster.h"
#include "export/sheets/sheet_file_names.h"

namespace {

// The fixed eight bytes every PNG file starts with.
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// libpng's output buffer, and so the size of every IDAT chunk but the last.
constexpr std::size_t kIdatBytes = 8192;
// libpng's default limit on either side (PNG_USER_WIDTH_MAX), kept so that
// the same sheets are refused with the same message.
constexpr std::int32_t kMaxSide = 1000000;

// The low 24 bits are compared, so any top byte is ignored. Only entry 0 black with entry 1 white
// qualifies, so the sheet's bits can be stored as greyscale with no palette.
bool IsBlackOnWhite(const PageBitmap& bitmap) {
  return (bitmap.colorTable[0] & 0xFFFFFFu) == 0 && (bitmap.colorTable[1] & 0xFFFFFFu) == 0xFFFFFFu;
}

// Big-endian, as PNG stores every integer: 0x5C46 becomes 00 00 5C 46.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                                 static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
  out.insert(out.end(), bytes, bytes + 4);
}

// Writes bits 23–16, 15–8 and 7–0 of a table entry as one PLTE triple. The top byte is dropped.
void PutColour(std::vector<std::uint8_t>& out, std::uint32_t tableEntry) {
  out.push_back(static_cast<std::uint8_t>((tableEntry >> 16) & 0xFFu));
  out.push_back(static_cast<std::uint8_t>((tableEntry >> 8) & 0xFFu));
  out.push_back(static_cast<std::uint8_t>(tableEntry & 0xFFu));
}

}  // namespace

PngWriter::PngWriter(std::string folder, int digits) : folder_(std::move(folder)), digits_(digits) {}

// Writes the length, then the type and data, then the CRC. The CRC covers only the type and data,
// which is why start is taken after the length. When size is 0, as for IEND, data is never read.
void PngWriter::Chunk(const char* type, const std::uint8_t* data, std::size_t size) {
  Put32(file_, static_cast<std::uint32_t>(size));
  const std::size_t start = file_.size();
  file_.insert(file_.end(), type, type + 4);
  if (size > 0) file_.insert(file_.end(), data, data + size);
  Put32(file_, static_cast<std::uint32_t>(crc32_z(0, file_.data() + start, size + 4)));
}

void PngWriter::InkRows(const Sheet& sheet, std::int32_t& top, std::int32_t& bottom) const {
  top = sheet.heightPx;
  bottom = 0;
  for (const PlacedBitmap& placed : sheet.bitmaps) {
    const bool sliceOwn = std::none_of(sheet.composed.begin(), sheet.composed.end(),
                                       [&](const auto& owned) { return owned.get() == placed.bitmap; });
    const InkBox ink =
        sliceInkLimit_ && sliceOwn ? FindInkBox(*placed.bitmap, *sliceInkLimit_) : FindInkBox(*placed.bitmap);
    if (ink.Empty()) continue;
    const std::int64_t from = std::max<std::int64_t>(0, std::int64_t{placed.y} + ink.top);
    const std::int64_t to = std::min<std::int64_t>(sheet.heightPx, std::int64_t{placed.y} + ink.bottom);
    if (from >= to) continue;
    top = std::min(top, static_cast<std::int32_t>(from));
    bottom = std::max(bottom, static_cast<std::int32_t>(to));
  }
  // With no ink, both ends sit at heightPx, which is an empty range.
  if (top >= bottom) top = bottom = sheet.heightPx;
}

bool PngWriter::Encode(const Sheet& sheet) {
  file_.assign(kSignature, kSignature + sizeof kSignature);
  // The placed bitmaps share one colour table (today there is one bitmap).
  const PageBitmap* first = sheet.bitmaps.empty() ? nullptr : sheet.bitmaps.front().bitmap;
  // A sheet with no bitmaps is all white, so it is written as greyscale.
  const bool grey = first == nullptr || IsBlackOnWhite(*first);
  std::vector<std::uint8_t> data;
  Put32(data, static_cast<std::uint32_t>(sheet.widthPx));
  Put32(data, static_cast<std::uint32_t>(sheet.heightPx));
  // Bit depth 1, then colour type 0 (grey) or 3 (palette), then compression, filter and interlace
  // all 0.
  data.insert(data.end(), {1, static_cast<std::uint8_t>(grey ? 0 : 3), 0, 0, 0});
  Chunk("IHDR", data.data(), data.size());
  if (!grey) {
    data.clear();
    PutColour(data, first->colorTable[0]);
    PutColour(data, first->colorTable[1]);
    Chunk("PLTE", data.data(), data.size());
  }
  // Pixels per metre, to the nearest: the unit PNG stores.
  data.clear();
  // 600 dpi / 0.0254 = 23622.05, which rounds to 23622.
  Put32(data, static_cast<std::uint32_t>(std::lround(sheet.dpiX / 0.0254)));
  Put32(data, static_cast<std::uint32_t>(std::lround(sheet.dpiY / 0.0254)));
  // Unit 1: the two values are pixels per metre.
  data.push_back(1);
  Chunk("pHYs", data.data(), data.size());
  data.assign({'T', 'i', 't', 'l', 'e', 0});
  // The title is copied up to its first NUL, after the "Title" keyword and its NUL separator.
  data.insert(data.end(), sheet.title.c_str(), sheet.title.c_str() + std::strlen(sheet.title.c_str()));
  Chunk("tEXt", data.data(), data.size());

  // Each PNG row is its filter byte (0: none) and the sheet row's bytes.
  const std::size_t rowBytes = 1 + (static_cast<std::size_t>(sheet.widthPx) + 7) / 8;
  // A white row: filter byte 0, then all bits 1, including the unused bits of the last byte.
  whiteRow_.assign(rowBytes, 0xFF);
  whiteRow_[0] = 0;
  row_.resize(rowBytes);
  // SheetRow writes from row_ + 1 onward, so this filter byte stays 0 for every row.
  row_[0] = 0;
  std::int32_t top, bottom;
  InkRows(sheet, top, bottom);
  idat_.clear();
  const bool deflated = deflater_.DeflateRows(
      whiteRow_.data(), rowBytes, sheet.heightPx, top, bottom,
      [&](std::int32_t r) {
        SheetRow(sheet, r, row_.data() + 1);
        return row_.data();
      },
      [&](const std::uint8_t* bytes, std::size_t size) {
        // Compressed bytes pile up in idat_ and leave in whole 8192-byte chunks. With 5000 bytes
        // pending and 5000 arriving, one chunk goes out and 1808 bytes stay.
        idat_.insert(idat_.end(), bytes, bytes + size);
        std::size_t at = 0;
        for (; idat_.size() - at >= kIdatBytes; at += kIdatBytes)
          Chunk("IDAT", idat_.data() + at, kIdatBytes);
        idat_.erase(idat_.begin(), idat_.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
      });
  if (!deflated) return false;
  // The remainder, under 8192 bytes, becomes the last IDAT.
  if (!idat_.empty()) Chunk("IDAT", idat_.data(), idat_.size());
  Chunk("IEND", nullptr, 0);
  return true;
}

bool PngWriter::WriteSheet(const Sheet& sheet) {
  if (sheet.widthPx < 1 || sheet.heightPx < 1) {
    error_ = "the sheet has no pixels";
    return false;
  }
  // The path is built before any check after this one, so that every later message can name it.
  const std::string path =
      folder_ + "/" + (sheet.fileName.empty() ? NumberedName(sheet.sliceNumber, digits_) : sheet.fileName) +
      ".png";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error_ = path + ": " + std::strerror(errno);
    return false;
  }
  // The messages libpng gave for the same failures, with the system's reason.
  std::string pngError;
  // The file is already open here, so a refused or failed sheet leaves its file behind.
  if (sheet.widthPx > kMaxSide || sheet.heightPx > kMaxSide)
    pngError = "Invalid IHDR data";
  else if (!Encode(sheet))
    pngError = "cannot compress the image";
  else if (std::fwrite(file_.data(), 1, file_.size(), file) != file_.size())
    // The system's reason (a full disk, a lost mount), not only that it failed.
    pngError = std::string("Write Error: ") + std::strerror(errno);
  bool ok = pngError.empty();
  // Buffered data can still fail when the file is closed. The file is closed on every path, and an
  // earlier message is kept in preference to this one.
  if (std::fclose(file) != 0) {
    ok = false;
    if (pngError.empty()) pngError = std::strerror(errno);
  }
  if (!ok) error_ = path + ": " + pngError;
  return ok;
}
