// A folder of one-bit PNG files, one per sheet, numbered so that they sort.
//
// Each file is the whole sheet (the window's page: white paper with the
// slice bitmap at the page offset, cut at the edges), greyscale for black
// or a two-entry palette for another colour, with the resolution stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/sheets/sheet_writer.h"

class PngWriter : public SheetWriter {
 public:
  // Files "slice-NNNN.png" in `folder`, the number at least `digits` wide.
  PngWriter(std::string folder, int digits);
  bool WriteSheet(const Sheet& sheet) override;
  bool Finish() override { return true; }

 private:
  std::string folder_;
  int digits_;
  std::vector<std::uint8_t> row_;
};
