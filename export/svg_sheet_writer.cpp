/*
 * Writes one SVG file per sheet into a folder. The sheet's fields are copied into the slice info
 * and its outlines into a member list reused between sheets, and WriteSheetSvg draws both along
 * with the aids. Failures leave their text in error_ and return false; open chains and dropped
 * segments become warnings on the sink.
 */
#include "export/svg_sheet_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "export/png_writer.h"
#include "export/svg_slice.h"

// The height takes two decimals, so z 12.5 adds "-z12.50mm.svg" after the numbered name.
std::string SvgFileName(std::uint32_t sliceNumber, int digits, double sliceZ) {
  char height[64];
  std::snprintf(height, sizeof height, "-z%.2fmm.svg", sliceZ);
  return NumberedName(sliceNumber, digits) + height;
}

SvgSheetWriter::SvgSheetWriter(std::string folder, int digits, MessageSink& sink)
    : folder_(std::move(folder)), digits_(digits), sink_(sink) {}

bool SvgSheetWriter::WriteSheet(const Sheet& sheet) {
  SvgSliceInfo info;
  info.title = sheet.title;
  info.sliceNumber = sheet.sliceNumber;
  info.sliceCount = sheet.sliceCount;
  info.sliceZ = sheet.sliceZ;
  info.sheetWidthMm = sheet.widthMm;
  info.sheetHeightMm = sheet.heightMm;
  info.colour = sheet.colour;
  // Cleared first so the previous sheet's outlines are not drawn again.
  outlines_.clear();
  for (const PlacedOutline& outline : sheet.outlines)
    outlines_.push_back({outline.segments, outline.placement});

  // Named as the PNG files are when the options name the sheet (tiles,
  // nested sheets, contact sheets).
  const std::string path = folder_ + "/" +
                           (sheet.fileName.empty() ? SvgFileName(sheet.sliceNumber, digits_, sheet.sliceZ)
                                                   : sheet.fileName + ".svg");
  // On failure the error pairs the path with the system's reason.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error_ = path + ": " + std::strerror(errno);
    return false;
  }
  SvgSliceStats stats;
  bool ok = WriteSheetSvg(file, info, outlines_, sheet.aids, stats);
  // The file is closed even when writing failed, and a failed close also fails the sheet.
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    error_ = path + ": cannot write the SVG";
    return false;
  }
  // Warnings do not fail the sheet, because the file is already complete.
  if (stats.openChains > 0)
    sink_.ShowError("Warning - " + sheet.title + ": " + std::to_string(stats.openChains) +
                    " open outline chains kept as lines");
  if (stats.droppedSegments > 0)
    sink_.ShowError("Warning - " + sheet.title + ": " + std::to_string(stats.droppedSegments) +
                    " segments without a finite position left out");
  return true;
}
