#include "export/vector/svg_sheet_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "export/sheets/sheet_file_names.h"
#include "export/vector/kerf_outline.h"
#include "export/vector/svg_slice.h"
#include "slicer/outline_chains.h"

namespace {

bool WriteAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

std::string SvgFileName(std::uint32_t sliceNumber, int digits, double sliceZ) {
  char height[64];
  std::snprintf(height, sizeof height, "-z%.2fmm.svg", sliceZ);
  return NumberedName(sliceNumber, digits) + height;
}

SvgSheetWriter::SvgSheetWriter(std::string folder, int digits, MessageSink& sink, const CutterOptions& cutter)
    : folder_(std::move(folder)), digits_(digits), sink_(sink), cutter_(cutter) {}

void SvgSheetWriter::PrepareSheet(Sheet& sheet) {
  PrepareOutlines(sheet, cutter_, cutter_.style == CutStyle::Hairline, sink_, prepared_);
}

bool SvgSheetWriter::WriteSheet(const Sheet& sheet) {
  SvgSliceInfo info;
  info.title = sheet.title;
  info.sliceNumber = sheet.sliceNumber;
  info.sliceCount = sheet.sliceCount;
  info.sliceZ = sheet.sliceZ;
  info.sheetWidthMm = sheet.widthMm;
  info.sheetHeightMm = sheet.heightMm;
  info.colour = sheet.colour;
  info.cutter = cutter_;
  outlines_.clear();
  for (const PlacedOutline& outline : sheet.outlines)
    outlines_.push_back(
        {outline.segments, outline.placement, outline.chains.get(), outline.kerfPieces.get()});

  // Named as the PNG files are when the options name the sheet (tiles,
  // nested sheets, contact sheets).
  const std::string path = folder_ + "/" +
                           (sheet.fileName.empty() ? SvgFileName(sheet.sliceNumber, digits_, sheet.sliceZ)
                                                   : sheet.fileName + ".svg");
  // The whole document in one buffer and one write: no stdio buffer to copy
  // through, no status query per file.
  SvgSliceStats stats;
  FormatSheetSvg(text_, info, outlines_, sheet.aids, stats);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error_ = path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(fd, text_);
  ok = close(fd) == 0 && ok;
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
