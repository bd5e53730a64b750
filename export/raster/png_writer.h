// A folder of one-bit PNG files, one per sheet, numbered so that they sort.
//
// Each file is the whole sheet (the window's page: white paper with the
// slice bitmap at the page offset, cut at the edges), greyscale for black
// or a two-entry palette for another colour, with the resolution stored.
// The chunks are the ones libpng wrote for these files before (IHDR, PLTE
// for a colour, pHYs, tEXt "Title", IDAT in 8192-byte chunks, IEND); the
// image data is one zlib stream made as the PDF's whole pages are
// (export/raster/page_deflater.h): white rows above and below the ink from
// pieces deflated once per run, so a page costs its ink rows only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/raster/page_deflater.h"
#include "export/sheets/ink_box.h"
#include "export/sheets/sheet_writer.h"

class PngWriter : public SheetWriter {
 public:
  // Files "slice-NNNN.png" in `folder`, the number at least `digits` wide.
  PngWriter(std::string folder, int digits);
  bool WriteSheet(const Sheet& sheet) override;
  bool Finish() override { return true; }
  // Where the fill can ink the run's slice bitmaps (SliceInkLimit): their
  // ink is looked for there only, as the PDF writer does.
  void LimitSliceInk(const InkBox& limit) { sliceInkLimit_ = limit; }

 private:
  // Rows [top, bottom) of the sheet that can hold ink; the others are white.
  void InkRows(const Sheet& sheet, std::int32_t& top, std::int32_t& bottom) const;
  bool Encode(const Sheet& sheet);
  void Chunk(const char* type, const std::uint8_t* data, std::size_t size);

  std::string folder_;
  int digits_;
  std::optional<InkBox> sliceInkLimit_;
  PageDeflater deflater_;
  std::vector<std::uint8_t> row_, whiteRow_;
  std::vector<std::uint8_t> file_;  // the whole file, written at once
  std::vector<std::uint8_t> idat_;  // deflated bytes not yet in a chunk
};
