// Rows of a whole sheet: white paper with the placed bitmaps, cut at the
// sheet's edges, one bit per pixel (1 white, 0 print colour), as a PNG or
// any other one-bit raster file stores them.
#pragma once

#include <cstdint>
#include <vector>

#include "export/sheets/sheet.h"

// Writes row `row` of the sheet into `out` ((widthPx + 7) / 8 bytes, most
// significant bit first, unused bits of the last byte white).
void SheetRow(const Sheet& sheet, std::int32_t row, std::uint8_t* out);
