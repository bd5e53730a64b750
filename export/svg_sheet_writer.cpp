#include "export/svg_sheet_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "export/png_writer.h"
#include "export/svg_slice.h"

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
  static const std::vector<Segment> kNoSegments;
  const std::vector<Segment>* segments = &kNoSegments;
  if (!sheet.outlines.empty()) {
    const PlacedOutline& outline = sheet.outlines.front();
    segments = outline.segments;
    info.originXmm = outline.originXmm;
    info.originYmm = outline.originYmm;
    info.ModelMinX = outline.ModelMinX;
    info.ModelMinY = outline.ModelMinY;
    info.colour = outline.colour;
  }

  const std::string path = folder_ + "/" + SvgFileName(sheet.sliceNumber, digits_, sheet.sliceZ);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error_ = path + ": " + std::strerror(errno);
    return false;
  }
  SvgSliceStats stats;
  bool ok = WriteSliceSvg(file, *segments, info, stats);
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    error_ = path + ": cannot write the SVG";
    return false;
  }
  if (stats.openChains > 0)
    sink_.ShowError("Warning - " + sheet.title + ": " + std::to_string(stats.openChains) +
                    " open outline chains kept as lines");
  if (stats.droppedSegments > 0)
    sink_.ShowError("Warning - " + sheet.title + ": " + std::to_string(stats.droppedSegments) +
                    " segments without a finite position left out");
  return true;
}
