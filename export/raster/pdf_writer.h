// One PDF document, one page per sheet, written as the sheets come.
//
// Why not Qt's PDF engine, which the window's printing uses: it costs 40 to
// 70 ms per A4 600 dpi page on its own (a whole-page image copy and
// compression at its default level), it turns a coloured one-bit page into
// a 32-bit picture, and it writes no outline. This writer keeps exactly the
// page the window hands to the printer: each bitmap is one image, 1-bit
// DeviceGray for black; for another colour an Indexed palette of the two
// table colours with 2-bit samples (exact and lossless; image extractors
// read a 1-bit indexed image as black and white), placed unscaled at its
// offset on a MediaBox of the sheet's pixels x 72 / dpi points. Only the
// rows and byte columns that hold print colour are embedded; the rest of the
// bitmap is white paper either way. Objects are written as they are made,
// stream lengths as objects after their streams, and the page tree, the
// outline (one entry per page, titled as the job) and the cross-reference
// table at the end, so memory holds one page at a time plus a few numbers
// per page. Output bytes depend only on the sheets: no dates, no ids.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/sheets/ink_box.h"
#include "export/raster/page_deflater.h"
#include "export/sheets/sheet_writer.h"

struct z_stream_s;

class PdfWriter : public SheetWriter {
 public:
  // Writes the document to `out`, which the caller opened for writing and
  // closes after Finish.
  PdfWriter(std::FILE* out, std::string documentTitle, std::string producer);
  ~PdfWriter() override;

  bool WriteSheet(const Sheet& sheet) override;
  bool Finish() override;

  // The run's own slice bitmaps (those a sheet places without owning them)
  // hold ink only inside `limit`, in bitmap pixels (see SliceInkLimit): the
  // search for ink looks there only. Bitmaps drawn for a sheet are searched
  // whole. The bytes written are the same either way.
  void LimitSliceInk(const InkBox& limit) { sliceInkLimit_ = limit; }

 private:
  struct PageEntry {
    std::uint32_t object;
    std::string title;
    bool listFirst;
  };

  std::uint32_t NewObject();
  void BeginObject(std::uint32_t number);
  void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Write(const void* data, std::size_t size);
  // The image stream of one bitmap's ink; the object number of its length.
  bool WriteImage(std::uint32_t image, std::uint32_t length, const PageBitmap& bitmap, std::int32_t left,
                  std::int32_t top, std::int32_t right, std::int32_t bottom);

  // A black bitmap the window hands to the printer whole, as one image of
  // its full size, so that the page holds the same image as the window's.
  bool WriteWholeImage(std::uint32_t image, std::uint32_t length, const PageBitmap& bitmap);

  std::FILE* out_;
  std::string documentTitle_, producer_;
  std::uint64_t position_ = 0;
  bool failed_ = false;
  std::vector<std::uint64_t> offsets_;  // by object number; 0: not written yet
  std::vector<PageEntry> pages_;
  std::optional<InkBox> sliceInkLimit_;
  std::vector<unsigned char> compressed_;
  std::vector<std::uint8_t> wideRow_;  // one row of 2-bit samples
  // One compressor for every image, reset between them: setting one up costs
  // about a millisecond (a quarter megabyte of tables), resetting microseconds.
  std::unique_ptr<z_stream_s> deflater_;
  PageDeflater pageDeflater_;
};

// A PDF text string. ASCII as a literal: parentheses and backslashes
// escaped, the text as bytes. Anything else (UTF-8, as file names are)
// as PdfUtf16Text.
std::string PdfLiteral(const std::string& text);

// `utf8` as a hexadecimal PDF string in UTF-16BE after the byte order mark
// FE FF, which every reader takes for Unicode; bytes that are not UTF-8
// become U+FFFD.
std::string PdfUtf16Text(const std::string& utf8);
