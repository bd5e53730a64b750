/*
 * Writes a PDF as a sequence of numbered objects. Print and Write are the only output path: they
 * advance position_, and once any write fails they set failed_ and drop all later output.
 * BeginObject records each object's offset for the cross-reference table. WriteSheet reserves a
 * page object and writes each bitmap as an image, through WriteImage (ink box only) or
 * WriteWholeImage (via PageDeflater). It then writes the content stream and the page dictionary.
 * Finish writes the page tree, the outline, the info and catalog objects and the cross-reference
 * table, so each reserved number has an offset by then.
 */
#include "export/raster/pdf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstring>

namespace {

// These numbers are reserved by the constructor, which sizes offsets_ to kInfo + 1, and are
// written only in Finish. Object 0 is the free head of the cross-reference table.
constexpr std::uint32_t kCatalog = 1, kPageTree = 2, kOutlines = 3, kInfo = 4;
constexpr std::size_t kChunkBytes = 1 << 16;

// Shortest text that reads back as the same double: positions and sizes
// survive a reader's parse exactly.
std::string Number(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::string("0");
}

// Four one-bit samples as four two-bit samples of the same index.
constexpr std::array<std::uint8_t, 16> kTwoBitSamples = [] {
  // Bit b of the nibble, counted from the most significant (mask 8 >> b), becomes the two-bit
  // sample 01 at shift 6 - 2b. Every other sample stays 00. Example: n = 1010 binary sets bits 0
  // and 2, giving 01000100 = 0x44.
  std::array<std::uint8_t, 16> table{};
  for (unsigned n = 0; n < 16; ++n)
    for (int bit = 0; bit < 4; ++bit)
      if (n & (8u >> bit)) table[n] |= static_cast<std::uint8_t>(1u << (6 - 2 * bit));
  return table;
}();

bool IsBlackOnWhite(const PageBitmap& bitmap) {
  // Only the low 24 RGB bits are compared. Index 0 black and index 1 white is exactly one-bit
  // DeviceGray.
  return (bitmap.colorTable[0] & 0xFFFFFFu) == 0 && (bitmap.colorTable[1] & 0xFFFFFFu) == 0xFFFFFFu;
}

}  // namespace

std::string PdfLiteral(const std::string& text) {
  // Bytes above ASCII would be read as PDFDocEncoding and come out
  // garbled: such a text is written in UTF-16BE with its byte order mark.
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return PdfUtf16Text(text);
  std::string literal = "(";
  for (char c : text) {
    // Escaped so that a parenthesis or backslash in the text cannot end or alter the literal. All
    // other bytes go as they are.
    if (c == '(' || c == ')' || c == '\\') literal += '\\';
    literal += c;
  }
  return literal + ")";
}

std::string PdfUtf16Text(const std::string& utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string hex = "<FEFF";
  // Writes one 16-bit code unit as four hexadecimal digits.
  const auto unit = [&](std::uint32_t u) {
    for (int shift = 12; shift >= 0; shift -= 4) hex += kHex[(u >> shift) & 0xF];
  };
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  for (std::size_t i = 0; i < size;) {
    const unsigned char lead = bytes[i];
    // The lead byte gives the sequence length: 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx
    // gives 4. Continuation bytes and 0xF8 and above give 0, which is invalid.
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    std::uint32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool valid = length > 0 && i + length <= size;
    for (int k = 1; valid && k < length; ++k) {
      valid = (bytes[i + k] & 0xC0) == 0x80;
      code = (code << 6) | (bytes[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not
    // characters: a file name that is not UTF-8 shows U+FFFD where it breaks.
    static const std::uint32_t kLowest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // kLowest is the smallest code each length may carry. For example, C0 80 decodes to 0, below
    // 0x80, so it is rejected as overlong.
    if (valid && (code < kLowest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) valid = false;
    if (!valid) {
      unit(0xFFFD);
      // Only the lead byte is skipped, so the bytes after it are read again as possible leads. A
      // truncated E2 82 at the end gives two U+FFFD.
      ++i;
      continue;
    }
    // The surrogate pair is built from code - 0x10000. Example: U+1F600 gives 0xF600, which
    // becomes D83D then DE00.
    if (code >= 0x10000) {
      unit(0xD800 + ((code - 0x10000) >> 10));
      unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      unit(code);
    }
    i += static_cast<std::size_t>(length);
  }
  return hex + ">";
}

PdfWriter::PdfWriter(std::FILE* out, std::string documentTitle, std::string producer)
    : out_(out),
      documentTitle_(std::move(documentTitle)),
      producer_(std::move(producer)),
      offsets_(kInfo + 1, 0) {
  // The binary comment tells transfer programs that the file is not text.
  Print("%%PDF-1.4\n%%\xE2\xE3\xCF\xD3\n");
}

PdfWriter::~PdfWriter() {
  if (deflater_) deflateEnd(deflater_.get());
}

// The offset stays 0 until BeginObject. The cross-reference table lists offset 0 for any reserved
// number that was never begun.
std::uint32_t PdfWriter::NewObject() {
  offsets_.push_back(0);
  return static_cast<std::uint32_t>(offsets_.size() - 1);
}

void PdfWriter::BeginObject(std::uint32_t number) {
  offsets_[number] = position_;
  Print("%u 0 obj\n", number);
}

// Text of 512 bytes or more is not written and sets failed_ with no message. WriteSheet and Finish
// then supply a generic one.
void PdfWriter::Print(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  const int size = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (size < 0 || static_cast<std::size_t>(size) >= sizeof text) {
    failed_ = true;
    return;
  }
  Write(text, static_cast<std::size_t>(size));
}

// position_ counts only bytes actually written, so recorded offsets and stream lengths match the
// file.
void PdfWriter::Write(const void* data, std::size_t size) {
  if (failed_) return;
  if (std::fwrite(data, 1, size, out_) != size) {
    failed_ = true;
    error_ = std::strerror(errno);
    return;
  }
  position_ += size;
}

bool PdfWriter::WriteImage(std::uint32_t image, std::uint32_t length, const PageBitmap& bitmap,
                           std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  const std::int32_t width = right - left, height = bottom - top;
  BeginObject(image);
  const bool black = IsBlackOnWhite(bitmap);
  // Two-bit samples are needed because each one-bit index is widened to two bits in the Indexed
  // case.
  Print("<< /Type /XObject /Subtype /Image /Width %d /Height %d /BitsPerComponent %d", width, height,
        black ? 1 : 2);
  if (black) {
    // Sample 1 is white in DeviceGray, as index 1 is in the bitmap.
    Print(" /ColorSpace /DeviceGray");
  } else {
    // Hival 1 gives two palette entries, taken in colorTable order, so bitmap indexes 0 and 1 keep
    // their colours.
    Print(" /ColorSpace [/Indexed /DeviceRGB 1 <");
    for (std::uint32_t colour : bitmap.colorTable)
      Print("%02X%02X%02X", (colour >> 16) & 0xFFu, (colour >> 8) & 0xFFu, colour & 0xFFu);
    Print(">]");
  }
  // The length is a reference to an object that is written after the stream, once its size is
  // known.
  Print(" /Filter /FlateDecode /Length %u 0 R >>\nstream\n", length);
  const std::uint64_t start = position_;

  // Level 1 with run-length matching: one-bit pages are long runs of equal
  // bytes, which this compresses as well as the slower levels, several times faster.
  if (!deflater_) {
    deflater_ = std::make_unique<z_stream>();
    // Positive window bits give the zlib wrapper (header and Adler-32) that FlateDecode reads.
    if (deflateInit2(deflater_.get(), 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) {
      deflater_.reset();
      error_ = "cannot start compression";
      return false;
    }
  } else if (deflateReset(deflater_.get()) != Z_OK) {
    error_ = "cannot start compression";
    return false;
  }
  z_stream& z = *deflater_;
  compressed_.resize(kChunkBytes);
  // Rows are rounded up to whole bytes. Example: a width of 13 gives 2 bytes.
  const std::size_t rowBytes = static_cast<std::size_t>(width + 7) / 8;
  if (!black) wideRow_.resize(rowBytes * 2);
  for (std::int32_t r = top; r < bottom && !failed_; ++r) {
    const std::uint8_t* row =
        bitmap.bits.get() + static_cast<std::size_t>(r) * bitmap.bytesPerLine + left / 8;
    if (black) {
      z.next_in = const_cast<std::uint8_t*>(row);
      z.avail_in = static_cast<uInt>(rowBytes);
    } else {
      for (std::size_t b = 0; b < rowBytes; ++b) {
        wideRow_[2 * b] = kTwoBitSamples[row[b] >> 4];
        wideRow_[2 * b + 1] = kTwoBitSamples[row[b] & 0xFu];
      }
      z.next_in = wideRow_.data();
      // Only the bytes that hold `width` two-bit samples are fed. Example: a width of 9 gives 18
      // bits, so 3 of the 4 widened bytes go in, and each image row has its exact padded length.
      z.avail_in = static_cast<uInt>((static_cast<std::size_t>(width) * 2 + 7) / 8);
    }
    // Only the last row finishes the stream. Earlier rows add data without flushing.
    const int flush = r + 1 == bottom ? Z_FINISH : Z_NO_FLUSH;
    int status;
    do {
      z.next_out = compressed_.data();
      z.avail_out = static_cast<uInt>(compressed_.size());
      status = deflate(&z, flush);
      Write(compressed_.data(), compressed_.size() - z.avail_out);
    } while (!failed_ && (z.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END)));
  }
  const std::uint64_t streamBytes = position_ - start;
  Print("\nendstream\nendobj\n");
  // The length object's number was reserved before the stream, so the dictionary could refer to
  // it.
  BeginObject(length);
  Print("%llu\nendobj\n", static_cast<unsigned long long>(streamBytes));
  return !failed_;
}

bool PdfWriter::WriteWholeImage(std::uint32_t image, std::uint32_t length, const PageBitmap& bitmap) {
  BeginObject(image);
  // Sample 1 is white in DeviceGray, as index 1 is in the bitmap.
  Print(
      "<< /Type /XObject /Subtype /Image /Width %d /Height %d /BitsPerComponent 1 /ColorSpace /DeviceGray"
      " /Filter /FlateDecode /Length %u 0 R >>\nstream\n",
      bitmap.width, bitmap.height, length);
  const std::uint64_t start = position_;
  // Rows outside the ink box are white, and PageDeflater writes them from its prepared pieces.
  const InkBox ink = sliceInkLimit_ ? FindInkBox(bitmap, *sliceInkLimit_) : FindInkBox(bitmap);
  const bool deflated = pageDeflater_.DeflatePage(
      bitmap.bits.get(), bitmap.bytesPerLine, (static_cast<std::size_t>(bitmap.width) + 7) / 8, bitmap.height,
      ink.top, ink.bottom, [this](const std::uint8_t* data, std::size_t size) {
        Write(data, size);
        return !failed_;
      });
  // Names a compression failure. A failed write keeps its own strerror message.
  if (!deflated && !failed_) {
    failed_ = true;
    error_ = "cannot compress an image";
  }
  const std::uint64_t streamBytes = position_ - start;
  Print("\nendstream\nendobj\n");
  BeginObject(length);
  Print("%llu\nendobj\n", static_cast<unsigned long long>(streamBytes));
  return !failed_;
}

bool PdfWriter::WriteSheet(const Sheet& sheet) {
  // The page number is reserved first, but the page dictionary is written last, because it lists
  // the images and contents.
  const std::uint32_t page = NewObject();
  std::vector<std::uint32_t> images;
  std::string content;
  // Content in sheet pixels: one scale to points, then each image's box with
  // the sheet's y axis turned upward.
  content = "q\n" + Number(72.0 / sheet.dpiX) + " 0 0 " + Number(72.0 / sheet.dpiY) + " 0 0 cm\n";
  for (const PlacedBitmap& placed : sheet.bitmaps) {
    if (placed.whole && IsBlackOnWhite(*placed.bitmap)) {
      const std::uint32_t image = NewObject(), length = NewObject();
      if (!WriteWholeImage(image, length, *placed.bitmap)) return false;
      // The PDF origin is at the bottom left. Example: on a 7000 px sheet, an image at y 100 that
      // is 500 px high has its bottom at 6400.
      const std::int64_t yUp =
          std::int64_t{sheet.heightPx} - (std::int64_t{placed.y} + placed.bitmap->height);
      content += "q " + std::to_string(placed.bitmap->width) + " 0 0 " +
                 std::to_string(placed.bitmap->height) + " " + std::to_string(placed.x) + " " +
                 std::to_string(yUp) + " cm /Im" + std::to_string(images.size()) + " Do Q\n";
      images.push_back(image);
      continue;
    }
    // A bitmap counts as the run's own slice only when the sheet does not own it in `composed`.
    // Only those bitmaps use the ink limit.
    const bool sliceOwn = std::none_of(sheet.composed.begin(), sheet.composed.end(),
                                       [&](const auto& owned) { return owned.get() == placed.bitmap; });
    const InkBox ink =
        sliceInkLimit_ && sliceOwn ? FindInkBox(*placed.bitmap, *sliceInkLimit_) : FindInkBox(*placed.bitmap);
    // A bitmap with no ink adds no image. A sheet with no images gets no content stream.
    if (ink.Empty()) continue;
    const std::uint32_t image = NewObject(), length = NewObject();
    if (!WriteImage(image, length, *placed.bitmap, ink.left, ink.top, ink.right, ink.bottom)) return false;
    const std::int64_t width = ink.right - ink.left, height = ink.bottom - ink.top;
    const std::int64_t x = std::int64_t{placed.x} + ink.left;
    const std::int64_t yUp = std::int64_t{sheet.heightPx} - (std::int64_t{placed.y} + ink.bottom);
    content += "q " + std::to_string(width) + " 0 0 " + std::to_string(height) + " " + std::to_string(x) +
               " " + std::to_string(yUp) + " cm /Im" + std::to_string(images.size()) + " Do Q\n";
    images.push_back(image);
  }
  content += "Q\n";

  std::uint32_t contents = 0;
  if (!images.empty()) {
    contents = NewObject();
    BeginObject(contents);
    Print("<< /Length %zu >>\nstream\n", content.size());
    Write(content.data(), content.size());
    Print("\nendstream\nendobj\n");
  }
  BeginObject(page);
  Print("<< /Type /Page /Parent %u 0 R /MediaBox [0 0 %s %s] /Resources << ", kPageTree,
        Number(sheet.widthPx * 72.0 / sheet.dpiX).c_str(),
        Number(sheet.heightPx * 72.0 / sheet.dpiY).c_str());
  if (!images.empty()) {
    Print("/XObject << ");
    for (std::size_t i = 0; i < images.size(); ++i) Print("/Im%zu %u 0 R ", i, images[i]);
    Print(">> ");
  }
  Print(">>");
  if (contents != 0) Print(" /Contents %u 0 R", contents);
  Print(" >>\nendobj\n");
  pages_.push_back({page, sheet.title, sheet.listFirst});
  if (failed_ && error_.empty()) error_ = "cannot write the PDF";
  return !failed_;
}

bool PdfWriter::Finish() {
  // A sheet complete only after the last slice (the contact sheet) is
  // written last but listed first.
  std::stable_partition(pages_.begin(), pages_.end(), [](const PageEntry& p) { return p.listFirst; });
  BeginObject(kPageTree);
  Print("<< /Type /Pages /Count %zu /Kids [", pages_.size());
  for (const PageEntry& page : pages_) Print(" %u 0 R", page.object);
  Print(" ] >>\nendobj\n");

  // The outline: one entry per page, in page order, titled as the job.
  const std::uint32_t firstItem = static_cast<std::uint32_t>(offsets_.size());
  for (std::size_t i = 0; i < pages_.size(); ++i) NewObject();
  BeginObject(kOutlines);
  if (pages_.empty()) {
    Print("<< /Type /Outlines /Count 0 >>\nendobj\n");
  } else {
    Print("<< /Type /Outlines /First %u 0 R /Last %zu 0 R /Count %zu >>\nendobj\n", firstItem,
          firstItem + pages_.size() - 1, pages_.size());
  }
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    const std::uint32_t item = firstItem + static_cast<std::uint32_t>(i);
    BeginObject(item);
    Print("<< /Title %s /Parent %u 0 R", PdfLiteral(pages_[i].title).c_str(), kOutlines);
    if (i > 0) Print(" /Prev %u 0 R", item - 1);
    if (i + 1 < pages_.size()) Print(" /Next %u 0 R", item + 1);
    Print(" /Dest [%u 0 R /Fit] >>\nendobj\n", pages_[i].object);
  }

  BeginObject(kInfo);
  Print("<< /Title %s /Producer %s >>\nendobj\n", PdfLiteral(documentTitle_).c_str(),
        PdfLiteral(producer_).c_str());
  BeginObject(kCatalog);
  Print("<< /Type /Catalog /Pages %u 0 R /Outlines %u 0 R /PageMode /UseOutlines >>\nendobj\n", kPageTree,
        kOutlines);

  const std::uint64_t xref = position_;
  // Each entry is exactly 20 bytes, as the format requires: 10 digits of offset, 5 of generation,
  // the type and the two-byte line end.
  Print("xref\n0 %zu\n0000000000 65535 f \n", offsets_.size());
  for (std::size_t i = 1; i < offsets_.size(); ++i)
    Print("%010llu 00000 n \n", static_cast<unsigned long long>(offsets_[i]));
  Print("trailer\n<< /Size %zu /Root %u 0 R /Info %u 0 R >>\nstartxref\n%llu\n%%%%EOF\n", offsets_.size(),
        kCatalog, kInfo, static_cast<unsigned long long>(xref));
  // Flushing reports buffered write errors here. The caller closes the file.
  if (!failed_ && std::fflush(out_) != 0) {
    failed_ = true;
    error_ = std::strerror(errno);
  }
  if (failed_ && error_.empty()) error_ = "cannot write the PDF";
  return !failed_;
}
