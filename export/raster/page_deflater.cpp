/*
 * Builds one zlib stream per page from pre-compressed white-row pieces and ink rows compressed
 * fresh. PrepareWhitePieces creates the single raw-deflate stream on first use, compresses the
 * empty final block once, and rebuilds the power-of-two white pieces when the row width changes or
 * the height outgrows them. DeflatePage then sends the header, calls WriteWhiteRows for the rows
 * above the ink, resets the stream to compress the ink rows, and calls WriteWhiteRows again for
 * the rows below. Last come the final block and the Adler-32 of all rows, combined from the parts'
 * checksums. All compression goes through Deflate, which drains the stream in fixed-size chunks.
 */
#include "export/raster/page_deflater.h"

#include <zlib.h>

namespace {

// Raw deflate (no zlib wrapper: the page's own header and checksum frame
// the pieces), level 1 with run-length matching: one-bit pages are long runs
// of equal bytes, which this compresses as well as the slower levels.
constexpr int kLevel = 1;
// Negative window bits select raw deflate with a 2^15-byte window, the same window size the zlib
// header declares.
constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 8;
// Deflate keeps calling deflate while a chunk of this size comes back full.
constexpr std::size_t kChunkBytes = 1 << 16;
// A zlib header for a 32 KiB window and the fastest level; its check bits
// make the 16-bit value a multiple of 31.
constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x01};

}  // namespace

PageDeflater::PageDeflater() = default;

PageDeflater::~PageDeflater() {
  // stream_ is null before the first page and after a failed init, so deflateEnd runs only on an
  // initialised stream.
  if (stream_) deflateEnd(stream_.get());
}

// Appends all output for the input under `flush` to `out`. The loop stops once a call leaves
// output space free, so zlib holds nothing pending. Under Z_FINISH it also waits for Z_STREAM_END,
// so the final block is complete.
bool PageDeflater::Deflate(const std::uint8_t* data, std::size_t size, int flush,
                           std::vector<std::uint8_t>& out) {
  z_stream& z = *stream_;
  z.next_in = const_cast<std::uint8_t*>(data);
  z.avail_in = static_cast<uInt>(size);
  std::uint8_t chunk[kChunkBytes];
  int status;
  do {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    status = deflate(&z, flush);
    if (status == Z_STREAM_ERROR) return false;
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
  } while (z.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
  return true;
}

bool PageDeflater::PrepareWhitePieces(std::size_t rowBytes, std::int32_t height) {
  if (!stream_) {
    stream_ = std::make_unique<z_stream>();
    if (deflateInit2(stream_.get(), kLevel, Z_DEFLATED, kRawWindowBits, kMemoryLevel, Z_RLE) != Z_OK) {
      stream_.reset();
      return false;
    }
    // With no input, Z_FINISH yields only an empty final block. It is kept and sent at the end of
    // every page.
    if (!Deflate(nullptr, 0, Z_FINISH, finalBlock_)) return false;
  }
  // Pieces are made of whole rows, so a new row width makes them all useless.
  if (pieceRowBytes_ != rowBytes) {
    whitePieces_.clear();
    pieceRowBytes_ = rowBytes;
  }
  // Pieces are added until 2^count exceeds height, so every set bit of a row count up to height
  // has its piece. Example: height 1000 needs pieces 0 to 9, since 2^10 = 1024.
  while ((std::int64_t{1} << whitePieces_.size()) <= height) {
    WhitePiece piece;
    piece.bytes = rowBytes << whitePieces_.size();
    const std::vector<std::uint8_t> white(piece.bytes, 0xFF);
    piece.adler = adler32_z(1, white.data(), white.size());
    // The reset keeps each piece free of references to earlier data, and the sync flush ends it on
    // a byte boundary, so pieces can follow one another in any combination.
    if (deflateReset(stream_.get()) != Z_OK ||
        !Deflate(white.data(), white.size(), Z_SYNC_FLUSH, piece.deflated))
      return false;
    whitePieces_.push_back(std::move(piece));
  }
  return true;
}

bool PageDeflater::WriteWhiteRows(std::int32_t rows, unsigned long& adler, const Sink& sink) {
  // Walks the bits of `rows` from the lowest and sends piece k for each set bit k. Example: 13
  // rows = 1 + 4 + 8 sends pieces 0, 2 and 3.
  for (std::size_t k = 0; rows > 0; ++k, rows >>= 1) {
    if ((rows & 1) == 0) continue;
    const WhitePiece& piece = whitePieces_[k];
    if (!sink(piece.deflated.data(), piece.deflated.size())) return false;
    adler = adler32_combine64(adler, piece.adler, static_cast<z_off64_t>(piece.bytes));
  }
  return true;
}

bool PageDeflater::DeflatePage(const std::uint8_t* rows, std::size_t stride, std::size_t rowBytes,
                               std::int32_t height, std::int32_t inkTop, std::int32_t inkBottom,
                               const Sink& sink) {
  // An empty or inverted ink range is moved to the bottom, so the whole page goes out as white
  // pieces above it.
  if (inkTop >= inkBottom) inkTop = inkBottom = height;
  if (!PrepareWhitePieces(rowBytes, height) || !sink(kZlibHeader, sizeof kZlibHeader)) return false;
  unsigned long adler = adler32_z(0, nullptr, 0);
  if (!WriteWhiteRows(inkTop, adler, sink)) return false;
  if (inkTop < inkBottom) {
    // Ink compression starts from a reset stream so it cannot refer back to data compressed while
    // preparing pieces, which is not part of this page's output.
    if (deflateReset(stream_.get()) != Z_OK) return false;
    unsigned long inkAdler = adler32_z(0, nullptr, 0);
    for (std::int32_t r = inkTop; r < inkBottom; ++r) {
      const std::uint8_t* row = rows + static_cast<std::size_t>(r) * stride;
      inkAdler = adler32_z(inkAdler, row, rowBytes);
      buffer_.clear();
      // Only the last ink row sync-flushes, which ends the ink on a byte boundary before the white
      // pieces. Output is passed on after each row, so buffer_ stays small.
      if (!Deflate(row, rowBytes, r + 1 == inkBottom ? Z_SYNC_FLUSH : Z_NO_FLUSH, buffer_)) return false;
      if (!buffer_.empty() && !sink(buffer_.data(), buffer_.size())) return false;
    }
    adler = adler32_combine64(adler, inkAdler, static_cast<z_off64_t>(rowBytes) * (inkBottom - inkTop));
  }
  if (!WriteWhiteRows(height - inkBottom, adler, sink) || !sink(finalBlock_.data(), finalBlock_.size()))
    return false;
  // The zlib trailer is the Adler-32 in big-endian byte order.
  const std::uint8_t checksum[4] = {static_cast<std::uint8_t>(adler >> 24),
                                    static_cast<std::uint8_t>(adler >> 16),
                                    static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)};
  return sink(checksum, sizeof checksum);
}
