/*
 * Turns each sheet into one SVG file in the writer's folder. WriteSheet copies the sheet's fields
 * into an SvgSliceInfo and formats the document into the reused text_ buffer. It writes the file
 * and reports open chains and dropped segments only after the write succeeds.
 */
#include "export/vector/svg_sheet_writer.h"

#include <cstdio>

#include "export/sheets/sheet_file_names.h"
#include "export/vector/kerf_outline.h"
#include "export/vector/outline_document_file.h"
#include "export/vector/svg_slice.h"
#include "slicer/outline_chains.h"

std::string SvgFileName(std::uint32_t sliceNumber, int digits, double sliceZ) {
  char height[64];
  // Two decimals, rounded by printf: a slice at z = 14.3 gets "-z14.30mm.svg" after its numbered
  // name.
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
  // outlines_ and text_ are members so that their storage is reused from sheet to sheet; the
  // entries hold pointers into `sheet` and are used only within this call.
  outlines_.clear();
  for (const PlacedOutline& outline : sheet.outlines)
    outlines_.push_back(
        {outline.segments, outline.placement, outline.chains.get(), outline.kerfPieces.get()});

  // Named as the PNG files are when the options name the sheet (tiles,
  // nested sheets, contact sheets).
  const std::string path = folder_ + "/" +
                           (sheet.fileName.empty() ? SvgFileName(sheet.sliceNumber, digits_, sheet.sliceZ)
                                                   : sheet.fileName + ".svg");
  SvgSliceStats stats;
  FormatSheetSvg(text_, info, outlines_, sheet.aids, stats);
  // On failure error_ holds the file and reason, and no warnings are sent.
  if (!WriteOutlineDocument(path, text_, error_)) return false;
  ReportOutlineStats(sheet, stats, sink_);
  return true;
}
