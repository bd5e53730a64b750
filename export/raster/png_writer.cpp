#include "export/raster/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "export/raster/sheet_raster.h"
#include "export/sheets/sheet_file_names.h"

namespace {

void RaisePngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  // libpng's own words for a failed fwrite ("Write Error") say nothing of
  // why; the system's reason does (a full disk, a lost mount).
  const int reason = errno;
  *error = message;
  if (reason != 0) *error += std::string(": ") + std::strerror(reason);
  png_longjmp(png, 1);
}

void IgnorePngWarning(png_structp, png_const_charp) {}

bool IsBlackOnWhite(const PageBitmap& bitmap) {
  return (bitmap.colorTable[0] & 0xFFFFFFu) == 0 && (bitmap.colorTable[1] & 0xFFFFFFu) == 0xFFFFFFu;
}

png_color PngColour(std::uint32_t tableEntry) {
  return {static_cast<png_byte>((tableEntry >> 16) & 0xFFu), static_cast<png_byte>((tableEntry >> 8) & 0xFFu),
          static_cast<png_byte>(tableEntry & 0xFFu)};
}

// Writes the sheet to an open file; libpng reports errors by long jump, so
// this frame holds nothing that needs a destructor.
bool WritePng(std::FILE* file, const Sheet& sheet, std::uint8_t* row, std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, RaisePngError, IgnorePngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  // Long white runs: the fastest level with run-length matching keeps files small.
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, Z_RLE);
  png_set_filter(png, 0, PNG_FILTER_NONE);

  // The placed bitmaps share one colour table (today there is one bitmap).
  const PageBitmap* first = sheet.bitmaps.empty() ? nullptr : sheet.bitmaps.front().bitmap;
  if (first == nullptr || IsBlackOnWhite(*first)) {
    png_set_IHDR(png, info, static_cast<png_uint_32>(sheet.widthPx), static_cast<png_uint_32>(sheet.heightPx),
                 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
  } else {
    png_set_IHDR(png, info, static_cast<png_uint_32>(sheet.widthPx), static_cast<png_uint_32>(sheet.heightPx),
                 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[2] = {PngColour(first->colorTable[0]), PngColour(first->colorTable[1])};
    png_set_PLTE(png, info, palette, 2);
  }
  // Pixels per metre, to the nearest: the unit PNG stores.
  png_set_pHYs(png, info, static_cast<png_uint_32>(std::lround(sheet.dpiX / 0.0254)),
               static_cast<png_uint_32>(std::lround(sheet.dpiY / 0.0254)), PNG_RESOLUTION_METER);
  png_text title{};
  title.compression = PNG_TEXT_COMPRESSION_NONE;
  title.key = const_cast<char*>("Title");
  title.text = const_cast<char*>(sheet.title.c_str());
  png_set_text(png, info, &title, 1);
  png_write_info(png, info);
  for (std::int32_t r = 0; r < sheet.heightPx; ++r) {
    SheetRow(sheet, r, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

PngWriter::PngWriter(std::string folder, int digits) : folder_(std::move(folder)), digits_(digits) {}

bool PngWriter::WriteSheet(const Sheet& sheet) {
  if (sheet.widthPx < 1 || sheet.heightPx < 1) {
    error_ = "the sheet has no pixels";
    return false;
  }
  row_.resize((static_cast<std::size_t>(sheet.widthPx) + 7) / 8);
  const std::string path =
      folder_ + "/" + (sheet.fileName.empty() ? NumberedName(sheet.sliceNumber, digits_) : sheet.fileName) + ".png";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error_ = path + ": " + std::strerror(errno);
    return false;
  }
  std::string pngError;
  errno = 0;
  bool ok = WritePng(file, sheet, row_.data(), pngError);
  if (std::fclose(file) != 0) {
    ok = false;
    if (pngError.empty()) pngError = std::strerror(errno);
  }
  if (!ok) error_ = path + ": " + (pngError.empty() ? std::string("cannot write the PNG") : pngError);
  return ok;
}
