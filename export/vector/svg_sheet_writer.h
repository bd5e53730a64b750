// A folder of SVG files, one per sheet, named with the slice number and
// height ("slice-0012-z14.30mm.svg") so that they sort and say where they lie.
#pragma once

#include <string>
#include <vector>

#include "export/sheets/sheet_writer.h"
#include "export/vector/cutter_options.h"
#include "export/vector/kerf_outline.h"
#include "export/vector/svg_slice.h"
#include "model/message_sink.h"

class SvgSheetWriter : public SheetWriter {
 public:
  // Open chains and dropped segments are reported through `sink`, which
  // must accept messages from the writer's thread.
  SvgSheetWriter(std::string folder, int digits, MessageSink& sink, const CutterOptions& cutter = {});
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
  std::vector<SvgOutline> outlines_;  // reused from sheet to sheet
  std::string text_;
};

// "slice-0012-z14.30mm.svg": the number padded to `digits`, the height in
// millimetres with two decimals.
std::string SvgFileName(std::uint32_t sliceNumber, int digits, double sliceZ);
