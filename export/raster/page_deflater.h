// One zlib stream of a whole one-bit page whose rows outside the ink are
// white, at the cost of its ink rows only.
//
// The window hands a black page to the printer as one image of the whole
// printable area; most of its rows are white paper (every byte 0xFF). Those
// rows are not compressed again on every page: runs of 2^k white rows are
// compressed once, each on its own and ended on a byte boundary by a sync
// flush, so they reference nothing before them. A page's stream is then the
// zlib header, the pieces for the white rows above the ink, the ink rows
// compressed on their own (also sync-flushed), the pieces for the rows below,
// an empty final block and the Adler-32 of all the rows, combined from the
// pieces' own. It inflates to exactly the page's rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct z_stream_s;

class PageDeflater {
 public:
  // Receives the compressed bytes in order; false stops the page.
  using Sink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

  PageDeflater();
  ~PageDeflater();
  PageDeflater(const PageDeflater&) = delete;
  PageDeflater& operator=(const PageDeflater&) = delete;

  // Rows of `rowBytes` bytes, `stride` apart; rows outside [inkTop, inkBottom)
  // must be white (0xFF). False when compression or the sink failed.
  bool DeflatePage(const std::uint8_t* rows, std::size_t stride, std::size_t rowBytes, std::int32_t height,
                   std::int32_t inkTop, std::int32_t inkBottom, const Sink& sink);

 private:
  struct WhitePiece {
    std::vector<std::uint8_t> deflated;  // raw deflate, sync-flushed
    unsigned long adler = 1;             // Adler-32 of the piece's rows
    std::size_t bytes = 0;               // the piece's uncompressed size
  };

  bool Deflate(const std::uint8_t* data, std::size_t size, int flush, std::vector<std::uint8_t>& out);
  bool PrepareWhitePieces(std::size_t rowBytes, std::int32_t height);
  bool WriteWhiteRows(std::int32_t rows, unsigned long& adler, const Sink& sink);

  std::unique_ptr<z_stream_s> stream_;
  std::size_t pieceRowBytes_ = 0;
  std::vector<WhitePiece> whitePieces_;  // piece k holds 2^k rows
  std::vector<std::uint8_t> finalBlock_;
  std::vector<std::uint8_t> buffer_;
};
