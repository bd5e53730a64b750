// A folder of DXF files, one per sheet, named as the SVG files are
// ("slice-0012-z14.30mm.dxf"): the same outlines at the same places, for
// cutter programs that read DXF.
//
// Drawing units are millimetres ($INSUNITS 4) and y grows up, as CAD
// programs draw: a point at (x, y) on the SVG's sheet (y down from the top)
// is (x, sheet height - y) in the DXF, so the two show the same shape the
// same way up, the sheet from (0, 0) to (width, height). Three layers:
// CUT (every outline: closed loops as closed LWPOLYLINEs, open chains as
// open ones), ENGRAVE (labels as TEXT fitted to their room) and MARKS
// (registration crosses and crop marks as LINEs, dowel holes as CIRCLEs).
// Numbers are the shortest decimal that reads back as the same double, the
// SVG's own digits.
#pragma once

#include <cstdint>
#include <string>

#include "export/sheets/sheet_writer.h"
#include "export/vector/cutter_options.h"
#include "export/vector/kerf_outline.h"
#include "model/message_sink.h"

class DxfSheetWriter : public SheetWriter {
 public:
  // Open chains and dropped segments, and what the kerf takes away, are
  // reported through `sink`, which must accept messages from the writer's
  // thread.
  DxfSheetWriter(std::string folder, int digits, MessageSink& sink, const CutterOptions& cutter);
  // Chains the sheet's outlines and offsets them for the kerf.
  void PrepareSheet(Sheet& sheet) override;
  bool WriteSheet(const Sheet& sheet) override;
  bool Finish() override { return true; }

 private:
  std::string folder_;
  int digits_;
  MessageSink& sink_;
  CutterOptions cutter_;
  OutlinePreparation prepared_;
  std::string text_;  // reused from sheet to sheet
};

struct SvgSliceStats;

// The DXF document of one sheet, as DxfSheetWriter writes it.
void FormatSheetDxf(std::string& text, const Sheet& sheet, SvgSliceStats& stats);

// "slice-0012-z14.30mm.dxf", as SvgFileName.
std::string DxfFileName(std::uint32_t sliceNumber, int digits, double sliceZ);
