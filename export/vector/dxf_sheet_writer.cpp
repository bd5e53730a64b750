/*
 * Builds each sheet's DXF document in memory and writes one file per sheet. dxflib decides the
 * structure, and BufferedDxfWriter turns each group code and value into text in a caller-owned
 * string. WritePrelude emits the header, tables and blocks; SheetEntities then writes the outlines
 * and aids with y flipped; FormatSheetDxf ends with objects and EOF. DxfSheetWriter runs
 * PrepareSheet to chain and kerf-offset outlines before WriteSheet, and FormatSheetDxf chains any
 * outline still lacking chains. The text buffer is reused from sheet to sheet.
 */
#include "export/vector/dxf_sheet_writer.h"

#include <dl_dxf.h>
#include <dl_writer_ascii.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "export/sheets/sheet_file_names.h"
#include "export/vector/kerf_outline.h"
#include "export/vector/outline_document_file.h"
#include "export/vector/sheet_outline.h"
#include "export/vector/shortest_number.h"
#include "export/vector/svg_slice.h"

namespace {

// dxflib lays out every entity, table and section; this writer only turns
// its group codes and values into text, into one buffer per file (the
// library's own writer goes through an ofstream with a fixed 16 decimals).
// The base class is given no file name, so its stream is never opened.
class BufferedDxfWriter : public DL_WriterA {
 public:
  // The base class gets an empty file name and the AC1015 version code. text_ only refers to the
  // caller's string, which must outlive this writer.
  explicit BufferedDxfWriter(std::string& text) : DL_WriterA("", DL_Codes::AC1015), text_(text) {}

  // Non-finite values become 0. Finite values take WriteShortestNumber's digits instead of the
  // base class's fixed precision.
  void dxfReal(int gc, double value) const override {
    Code(gc);
    char digits[kShortestNumberChars];
    text_.append(digits, WriteShortestNumber(digits, std::isfinite(value) ? value : 0.0));
    text_ += '\n';
  }
  void dxfInt(int gc, int value) const override {
    Code(gc);
    Integer(value);
    text_ += '\n';
  }
  // Cast to unsigned so a negative value prints as its two's complement bits. Digits are
  // upper-cased, so 255 becomes "FF".
  void dxfHex(int gc, int value) const override {
    Code(gc);
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, static_cast<unsigned>(value), 16).ptr;
    for (char* c = digits; c != end; ++c)
      *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    text_.append(digits, end);
    text_ += '\n';
  }
  void dxfString(int gc, const char* value) const override {
    Code(gc);
    text_ += value;
    text_ += '\n';
  }
  void dxfString(int gc, const std::string& value) const override {
    Code(gc);
    text_ += value;
    text_ += '\n';
  }

 private:
  // Group codes right-aligned in three columns, as DXF files usually have them.
  void Code(int gc) const {
    // Pads codes to three columns: 5 becomes "  5", 40 becomes " 40", and 100 stays "100".
    // Negative codes get no padding.
    if (gc >= 0 && gc < 10)
      text_ += "  ";
    else if (gc >= 0 && gc < 100)
      text_ += ' ';
    Integer(gc);
    text_ += '\n';
  }
  void Integer(int value) const {
    char digits[16];
    text_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  }

  std::string& text_;
};

constexpr const char* kCutLayer = "CUT";
constexpr const char* kEngraveLayer = "ENGRAVE";
constexpr const char* kMarksLayer = "MARKS";

// AutoCAD colour indices: red cuts, blue engraves, green marks.
constexpr int kRed = 1, kGreen = 3, kBlue = 5;
constexpr int kByLayer = 256;
constexpr int kLineweightByLayer = -1;
// TEXT aligned "fit": between its two points at the given height.
constexpr int kFitJustification = 5;

// With colour 256 and lineweight -1 and linetype all BYLAYER, every entity takes its colour,
// weight and linetype from its layer.
DL_Attributes OnLayer(const char* layer) {
  return DL_Attributes(layer, kByLayer, -1, kLineweightByLayer, "BYLAYER");
}

// The order follows the DXF layout. The extra header variables must come after writeHeader and
// before its sectionEnd, and each table's count argument matches the entries written before its
// tableEnd.
void WritePrelude(DL_Dxf& dxf, BufferedDxfWriter& dw, const Sheet& sheet) {
  dxf.writeHeader(dw);
  dw.dxfString(9, "$INSUNITS");
  dw.dxfInt(70, 4);  // millimetres
  dw.dxfString(9, "$MEASUREMENT");
  dw.dxfInt(70, 1);  // metric
  // The extents are the sheet rectangle, matching the flipped coordinates that SheetEntities
  // writes.
  dw.dxfString(9, "$EXTMIN");
  dw.coord(10, 0, 0, 0);
  dw.dxfString(9, "$EXTMAX");
  dw.coord(10, sheet.widthMm, sheet.heightMm, 0);
  dw.sectionEnd();

  dw.sectionTables();
  dxf.writeVPort(dw);
  dw.tableLinetypes(3);
  dxf.writeLinetype(dw, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
  dxf.writeLinetype(dw, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
  dxf.writeLinetype(dw, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
  dw.tableEnd();
  dw.tableLayers(4);
  // Layer 0, plus one layer per role with the colour its entities inherit through OnLayer.
  dxf.writeLayer(dw, DL_LayerData("0", 0), DL_Attributes("", 7, 0, "CONTINUOUS", 1.0));
  dxf.writeLayer(dw, DL_LayerData(kCutLayer, 0), DL_Attributes("", kRed, 0, "CONTINUOUS", 1.0));
  dxf.writeLayer(dw, DL_LayerData(kEngraveLayer, 0), DL_Attributes("", kBlue, 0, "CONTINUOUS", 1.0));
  dxf.writeLayer(dw, DL_LayerData(kMarksLayer, 0), DL_Attributes("", kGreen, 0, "CONTINUOUS", 1.0));
  dw.tableEnd();
  dw.tableStyle(1);
  dxf.writeStyle(dw, DL_StyleData("Standard", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", ""));
  dw.tableEnd();
  dxf.writeView(dw);
  dxf.writeUcs(dw);
  dw.tableAppid(1);
  dxf.writeAppid(dw, "ACAD");
  dw.tableEnd();
  dxf.writeDimStyle(dw, 2.5, 0.625, 0.625, 0.625, 2.5);
  // writeBlockRecord opens the block record table, and the tableEnd after it closes that table.
  dxf.writeBlockRecord(dw);
  dw.tableEnd();
  dw.sectionEnd();

  dw.sectionBlocks();
  // The model and paper space blocks are empty; the drawing itself goes into the ENTITIES section.
  dxf.writeBlock(dw, DL_BlockData("*Model_Space", 0, 0.0, 0.0, 0.0));
  dxf.writeEndBlock(dw, "*Model_Space");
  dxf.writeBlock(dw, DL_BlockData("*Paper_Space", 0, 0.0, 0.0, 0.0));
  dxf.writeEndBlock(dw, "*Paper_Space");
  dxf.writeBlock(dw, DL_BlockData("*Paper_Space0", 0, 0.0, 0.0, 0.0));
  dxf.writeEndBlock(dw, "*Paper_Space0");
  dw.sectionEnd();
}

// Writes entities onto the three layers. Every y passes through Up, so a sheet point measured down
// from the top becomes a DXF point measured up from the bottom.
class SheetEntities {
 public:
  SheetEntities(DL_Dxf& dxf, BufferedDxfWriter& dw, double sheetHeightMm)
      : dxf_(dxf), dw_(dw), height_(sheetHeightMm) {}

  // pointAt(i) yields vertex i as an MmPoint. A count of zero writes nothing, and flag 1 marks the
  // polyline closed.
  template <typename Points>
  void Polyline(std::uint32_t count, const Points& pointAt, bool closed) {
    if (count == 0) return;
    dxf_.writePolyline(dw_, DL_PolylineData(static_cast<int>(count), 0, 0, closed ? 1 : 0), cut_);
    for (std::uint32_t i = 0; i < count; ++i) {
      const MmPoint p = pointAt(i);
      dxf_.writeVertex(dw_, DL_VertexData(p.x, Up(p.y), 0, 0));
    }
    dxf_.writePolylineEnd(dw_);
  }

  // Labels become TEXT fitted between (x, baseline) and (x + width, baseline) at the label's
  // height, on ENGRAVE.
  void Aids(const VectorAids& aids) {
    for (const SheetText& label : aids.labels) {
      const double baseline = Up(label.baselineMm);
      dxf_.writeText(dw_,
                     DL_TextData(label.xMm, baseline, 0, label.xMm + label.widthMm, baseline, 0,
                                 label.heightMm, 1.0, 0, kFitJustification, 0, label.text, "Standard", 0.0),
                     engrave_);
    }
    for (const std::vector<StrokedLine>* lines : {&aids.crosses, &aids.cropMarks}) {
      for (const StrokedLine& line : *lines)
        dxf_.writeLine(dw_, DL_LineData(line.x1, Up(line.y1), 0, line.x2, Up(line.y2), 0), marks_);
    }
    // Piece numbers are engraved; alignment holes are cut loops.
    for (const StrokedLine& line : aids.engraving)
      dxf_.writeLine(dw_, DL_LineData(line.x1, Up(line.y1), 0, line.x2, Up(line.y2), 0), engrave_);
    for (const CutCircle& hole : aids.holes) dxf_.writeCircle(dw_, DL_CircleData(hole.cx, Up(hole.cy), 0, hole.r), cut_);
    for (const StrokedRing& ring : aids.dowels) {
      // Equal radii give a plain circle; unequal radii give an ellipse.
      if (ring.rx == ring.ry) {
        dxf_.writeCircle(dw_, DL_CircleData(ring.cx, Up(ring.cy), 0, ring.rx), marks_);
        continue;
      }
      // The major axis as a vector from the centre, the minor as a ratio of it.
      const bool wide = ring.rx >= ring.ry;
      const double major = wide ? ring.rx : ring.ry, minor = wide ? ring.ry : ring.rx;
      dxf_.writeEllipse(dw_,
                        DL_EllipseData(ring.cx, Up(ring.cy), 0, wide ? major : 0, wide ? 0 : major, 0,
                                       minor / major, 0, 2 * M_PI),
                        marks_);
    }
  }

 private:
  // Example: on a 297 mm sheet, y 10 becomes 287.
  double Up(double y) const { return height_ - y; }

  DL_Dxf& dxf_;
  BufferedDxfWriter& dw_;
  double height_;
  // Built once per sheet and shared by every entity on its layer.
  DL_Attributes cut_ = OnLayer(kCutLayer), engrave_ = OnLayer(kEngraveLayer), marks_ = OnLayer(kMarksLayer);
};


}  // namespace

// Rebuilds text from scratch. stats are summed over every outline on the sheet.
void FormatSheetDxf(std::string& text, const Sheet& sheet, SvgSliceStats& stats) {
  // Holds chains for outlines that arrive unchained. Each such outline overwrites it, and its
  // chains are drawn before the next outline replaces them.
  thread_local OutlineChains chainedHere;
  stats = SvgSliceStats{};
  text.clear();
  DL_Dxf dxf;
  BufferedDxfWriter dw(text);
  WritePrelude(dxf, dw, sheet);
  dw.sectionEntities();
  SheetEntities entities(dxf, dw, sheet.heightMm);
  for (const PlacedOutline& outline : sheet.outlines) {
    if (!outline.chains) ChainOutline(*outline.segments, chainedHere);
    const OutlineChains& chains = outline.chains ? *outline.chains : chainedHere;
    stats.droppedSegments += chains.droppedSegments;
    for (const OutlineChain& chain : chains.chains) ++(chain.closed ? stats.closedLoops : stats.openChains);
    // Combines the chains, the kerf pieces if PrepareSheet made any, and the outline's placement.
    // Closed rings and open chains both become CUT polylines, with only the rings flagged closed.
    const OutlineGeometry geometry{&chains, outline.kerfPieces.get(), outline.placement};
    ForEachClosedRing(
        geometry, [&](std::uint32_t count, const auto& pointAt) { entities.Polyline(count, pointAt, true); });
    ForEachOpenChain(geometry, [&](std::uint32_t count, const auto& pointAt) {
      entities.Polyline(count, pointAt, false);
    });
  }
  // Aids follow every outline. The ENTITIES section then ends, and the objects section and EOF
  // marker finish the file.
  entities.Aids(sheet.aids);
  dw.sectionEnd();
  dxf.writeObjects(dw);
  dxf.writeObjectsEnd(dw);
  dw.dxfEOF();
}

// The height has two decimals: sliceZ 14.3 gives "-z14.30mm.dxf" after the numbered prefix.
std::string DxfFileName(std::uint32_t sliceNumber, int digits, double sliceZ) {
  char height[64];
  std::snprintf(height, sizeof height, "-z%.2fmm.dxf", sliceZ);
  return NumberedName(sliceNumber, digits) + height;
}

DxfSheetWriter::DxfSheetWriter(std::string folder, int digits, MessageSink& sink, const CutterOptions& cutter)
    : folder_(std::move(folder)), digits_(digits), sink_(sink), cutter_(cutter) {}

// Passes the writer's cutter options, sink and prepared_ to PrepareOutlines.
void DxfSheetWriter::PrepareSheet(Sheet& sheet) { PrepareOutlines(sheet, cutter_, true, sink_, prepared_); }

// A sheet's own fileName, when set, replaces the numbered name and gets ".dxf" appended. Stats
// reach the sink only after the file is written; on failure the false return leaves
// WriteOutlineDocument's message in error_.
bool DxfSheetWriter::WriteSheet(const Sheet& sheet) {
  const std::string path = folder_ + "/" +
                           (sheet.fileName.empty() ? DxfFileName(sheet.sliceNumber, digits_, sheet.sliceZ)
                                                   : sheet.fileName + ".dxf");
  SvgSliceStats stats;
  FormatSheetDxf(text_, sheet, stats);
  if (!WriteOutlineDocument(path, text_, error_)) return false;
  ReportOutlineStats(sheet, stats, sink_);
  return true;
}
