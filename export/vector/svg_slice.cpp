/*
 * Builds one sheet's SVG document in a string: a head with size, title and slice metadata, then
 * every outline, then the aids. Outlines are drawn filled, with the loops as one path and open
 * chains as thin polylines. For a hairline cutter they are drawn unfilled inside a "cut" group
 * whose stroke they inherit. FormatSheetSvg fills the caller's string and the stats; WriteSheetSvg
 * and WriteSliceSvg format into a per-thread buffer and write it to a stdio stream.
 */
#include "export/vector/svg_slice.h"

#include <charconv>
#include <cmath>

#include "export/vector/outline_clip.h"
#include "export/vector/sheet_outline.h"
#include "export/vector/shortest_number.h"
#include "slicer/outline_chains.h"

namespace {

// Width of an open chain's stroke: thin enough to follow the outline, wide
// enough to be seen at print and screen resolutions.
constexpr double kOpenChainStrokeMm = 0.1;
// Capitals and digits of a monospaced face are about this part of its size:
// labels are set so that their digits are as tall as the raster type's.
constexpr double kCapitalHeightPerSize = 0.73;

// Non-finite values are written as 0, since WriteShortestNumber takes only finite numbers; the
// buffer has the kShortestNumberChars it requires.
void AppendNumber(std::string& text, double value) {
  char digits[kShortestNumberChars];
  text.append(digits, WriteShortestNumber(digits, std::isfinite(value) ? value : 0.0));
}

void AppendUnsigned(std::string& text, std::uint32_t value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, result.ptr);
}

// Escapes &, <, > and " so that titles and label text cannot end an element; every attribute here
// is quoted with double quotes, so single quotes pass unchanged.
void AppendEscaped(std::string& text, const std::string& raw) {
  for (const char c : raw) {
    switch (c) {
      case '&':
        text += "&amp;";
        break;
      case '<':
        text += "&lt;";
        break;
      case '>':
        text += "&gt;";
        break;
      case '"':
        text += "&quot;";
        break;
      default:
        text += c;
    }
  }
}

// "#rrggbb" from red in the lowest byte, then green, then blue.
std::string ColourText(std::uint32_t colour) {
  // Each byte becomes two lowercase hex digits, high nibble first: colour 0x0000FF gives
  // "#ff0000", 0xFF0000 gives "#0000ff".
  static const char kHex[] = "0123456789abcdef";
  std::string text = "#";
  for (const int shift : {0, 8, 16}) {
    const unsigned byte = (colour >> shift) & 0xFFu;
    text += kHex[byte >> 4];
    text += kHex[byte & 0xFu];
  }
  return text;
}

// Width and height in mm with a viewBox of the same numbers, so one user unit is one millimetre
// and every coordinate below is in sheet mm.
void AppendHead(std::string& text, const SvgSliceInfo& info) {
  text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  AppendNumber(text, info.sheetWidthMm);
  text += "mm\" height=\"";
  AppendNumber(text, info.sheetHeightMm);
  text += "mm\" viewBox=\"0 0 ";
  AppendNumber(text, info.sheetWidthMm);
  text += ' ';
  AppendNumber(text, info.sheetHeightMm);
  text += "\">\n<title>";
  AppendEscaped(text, info.title);
  text += "</title>\n<desc>";
  AppendEscaped(text, info.title);
  text += ", z = ";
  AppendNumber(text, info.sliceZ);
  // The slice number, count and height also go in as attributes of a namespaced element, apart
  // from the human-readable desc.
  text += " mm</desc>\n<metadata><lamelor:slice xmlns:lamelor=\"urn:lamelor:slice\" number=\"";
  AppendUnsigned(text, info.sliceNumber);
  text += "\" count=\"";
  AppendUnsigned(text, info.sliceCount);
  text += "\" z=\"";
  AppendNumber(text, info.sliceZ);
  text += "\" unit=\"mm\"/></metadata>\n";
}

// The closed loops of one outline as one path, each loop a subpath.
class LoopPath {
 public:
  // The path element opens with the first non-empty loop and the destructor closes it, so an
  // outline without loops writes nothing. The object must go out of scope before anything else is
  // appended.
  LoopPath(std::string& text, const std::string& colour, bool nonzero)
      : text_(text), colour_(colour), rule_(nonzero ? "nonzero" : "evenodd") {}
  ~LoopPath() {
    if (any_) text_ += "\"/>\n";
  }
  template <typename Points>
  void AddLoop(std::uint32_t count, const Points& pointAt) {
    if (count == 0) return;
    if (!any_)
      text_ += "<path fill=\"" + colour_ + "\" fill-rule=\"" + rule_ + "\" stroke=\"none\" d=\"";
    else
      text_ += ' ';
    any_ = true;
    // Each loop is M for the first point, L for the rest and Z to close: three points give "M x y
    // L x y L x y Z".
    for (std::uint32_t i = 0; i < count; ++i) {
      text_ += i == 0 ? "M" : " L";
      const MmPoint p = pointAt(i);
      AppendNumber(text_, p.x);
      text_ += ' ';
      AppendNumber(text_, p.y);
    }
    text_ += " Z";
  }

 private:
  std::string& text_;
  const std::string& colour_;
  const char* rule_;  // a repaired outline's loops keep their turn: nonzero unites overlaps
  bool any_ = false;
};

// "x,y x,y ...", as polylines list their points.
template <typename Points>
void AppendPoints(std::string& text, std::uint32_t count, const Points& pointAt) {
  for (std::uint32_t i = 0; i < count; ++i) {
    if (i != 0) text += ' ';
    const MmPoint p = pointAt(i);
    AppendNumber(text, p.x);
    text += ',';
    AppendNumber(text, p.y);
  }
}

template <typename Points>
void AppendPolyline(std::string& text, const std::string& colour, std::uint32_t count,
                    const Points& pointAt) {
  // Open chains are stroked, not filled, since they enclose nothing; their width is the fixed
  // kOpenChainStrokeMm.
  text += "<polyline fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"";
  AppendNumber(text, kOpenChainStrokeMm);
  text += "\" points=\"";
  AppendPoints(text, count, pointAt);
  text += "\"/>\n";
}

void AppendOutline(std::string& text, const OutlineGeometry& outline, const std::string& colour) {
  {
    // A repaired outline's loops keep their turn and may overlap: nonzero
    // unites them. Kerf pieces come out of a union and never overlap.
    LoopPath loops(text, colour, outline.kerfPieces == nullptr && outline.chains->directed);
    ForEachClosedRing(outline,
                      [&](std::uint32_t count, const auto& pointAt) { loops.AddLoop(count, pointAt); });
  }
  // Open chains follow only after `loops` has closed its path at the end of the braces above;
  // inside the braces their elements would land within the path's d attribute.
  ForEachOpenChain(outline, [&](std::uint32_t count, const auto& pointAt) {
    AppendPolyline(text, colour, count, pointAt);
  });
}

// Hairline: the loops as one unfilled path and the open chains as
// polylines, all taking the cut group's stroke.
void AppendHairlineOutline(std::string& text, const OutlineGeometry& outline) {
  // Same path syntax as LoopPath, but with no fill or stroke attributes, because the enclosing
  // "cut" group from FormatSheetSvg supplies them. `any` opens the path at the first non-empty
  // ring and decides whether it is closed.
  bool any = false;
  ForEachClosedRing(outline, [&](std::uint32_t count, const auto& pointAt) {
    if (count == 0) return;
    text += any ? " " : "<path d=\"";
    any = true;
    for (std::uint32_t i = 0; i < count; ++i) {
      text += i == 0 ? "M" : " L";
      const MmPoint p = pointAt(i);
      AppendNumber(text, p.x);
      text += ' ';
      AppendNumber(text, p.y);
    }
    text += " Z";
  });
  if (any) text += "\"/>\n";
  ForEachOpenChain(outline, [&](std::uint32_t count, const auto& pointAt) {
    text += "<polyline points=\"";
    AppendPoints(text, count, pointAt);
    text += "\"/>\n";
  });
}

// How the aids are drawn: the print colour at their own widths, or for a
// cutter the engrave colour (dowel holes the cut colour) in hairlines.
struct AidStyle {
  std::string labelColour, markColour, dowelColour;
  bool hairline = false;
};

// Lines take their colour from the enclosing group's stroke; only the width is their own, or
// kHairlineMm for a cutter.
void AppendLine(std::string& text, const StrokedLine& line, const AidStyle& style) {
  text += "<line x1=\"";
  AppendNumber(text, line.x1);
  text += "\" y1=\"";
  AppendNumber(text, line.y1);
  text += "\" x2=\"";
  AppendNumber(text, line.x2);
  text += "\" y2=\"";
  AppendNumber(text, line.y2);
  text += "\" stroke-width=\"";
  AppendNumber(text, style.hairline ? kHairlineMm : line.widthMm);
  text += "\"/>\n";
}

void AppendRing(std::string& text, const StrokedRing& ring, const AidStyle& style) {
  // Equal radii give a circle element, otherwise an ellipse; for a cutter the ring overrides the
  // group's mark colour with the dowel colour, which FormatSheetSvg sets to the cut colour.
  const bool circle = ring.rx == ring.ry;
  text += circle ? "<circle cx=\"" : "<ellipse cx=\"";
  AppendNumber(text, ring.cx);
  text += "\" cy=\"";
  AppendNumber(text, ring.cy);
  if (circle) {
    text += "\" r=\"";
    AppendNumber(text, ring.rx);
  } else {
    text += "\" rx=\"";
    AppendNumber(text, ring.rx);
    text += "\" ry=\"";
    AppendNumber(text, ring.ry);
  }
  if (style.hairline) text += "\" stroke=\"" + style.dowelColour;
  text += "\" stroke-width=\"";
  AppendNumber(text, style.hairline ? kHairlineMm : ring.widthMm);
  text += "\"/>\n";
}

// Labels, registration marks with dowels, crop marks, holes and engraving each get a group only
// when they have items; later groups are drawn on top of earlier ones.
void AppendAids(std::string& text, const VectorAids& aids, const AidStyle& style) {
  if (!aids.labels.empty()) {
    text += std::string("<g id=\"") + (style.hairline ? "engrave" : "labels") + "\" fill=\"" +
            style.labelColour + "\" stroke=\"none\" font-family=\"monospace\">\n";
    for (const SheetText& label : aids.labels) {
      text += "<text x=\"";
      AppendNumber(text, label.xMm);
      text += "\" y=\"";
      AppendNumber(text, label.baselineMm);
      text += "\" font-size=\"";
      // The font size is scaled so that the digits reach the label's height: a 3.65 mm label gets
      // font-size 5. textLength with spacingAndGlyphs then fits the text to widthMm whatever the
      // viewer's font.
      AppendNumber(text, label.heightMm / kCapitalHeightPerSize);
      text += "\" textLength=\"";
      AppendNumber(text, label.widthMm);
      text += "\" lengthAdjust=\"spacingAndGlyphs\">";
      AppendEscaped(text, label.text);
      text += "</text>\n";
    }
    text += "</g>\n";
  }
  if (!aids.crosses.empty() || !aids.dowels.empty()) {
    text += "<g id=\"registration-marks\" fill=\"none\" stroke=\"" + style.markColour + "\">\n";
    for (const StrokedLine& line : aids.crosses) AppendLine(text, line, style);
    for (const StrokedRing& ring : aids.dowels) AppendRing(text, ring, style);
    text += "</g>\n";
  }
  if (!aids.cropMarks.empty()) {
    text += "<g id=\"crop-marks\" fill=\"none\" stroke=\"" + style.markColour + "\">\n";
    for (const StrokedLine& line : aids.cropMarks) AppendLine(text, line, style);
    text += "</g>\n";
  }
  // Holes: on top of filled pieces in the paper's colour, so the page shows
  // them as a cutter cuts them; for a cutter, cut lines like the outlines.
  if (!aids.holes.empty()) {
    // A cutter gets the holes as unfilled hairlines in the dowel colour; on a print they are white
    // discs painted over the filled pieces.
    if (style.hairline) {
      text += "<g id=\"holes\" fill=\"none\" stroke=\"" + style.dowelColour + "\" stroke-width=\"";
      AppendNumber(text, kHairlineMm);
      text += "\">\n";
    } else {
      text += "<g id=\"holes\" fill=\"#ffffff\" stroke=\"none\">\n";
    }
    for (const CutCircle& hole : aids.holes) {
      text += "<circle cx=\"";
      AppendNumber(text, hole.cx);
      text += "\" cy=\"";
      AppendNumber(text, hole.cy);
      text += "\" r=\"";
      AppendNumber(text, hole.r);
      text += "\"/>\n";
    }
    text += "</g>\n";
  }
  if (!aids.engraving.empty()) {
    // The piece numbers, single strokes in the engrave colour (blue unless
    // the cutter style names another).
    text += "<g id=\"engraving\" fill=\"none\" stroke=\"" + (style.hairline ? style.labelColour : "#0000ff") +
            "\" stroke-linecap=\"round\">\n";
    for (const StrokedLine& line : aids.engraving) AppendLine(text, line, style);
    text += "</g>\n";
  }
}

bool WriteText(std::FILE* out, const std::string& text) {
  // True only when fwrite took every byte and fflush succeeded, so data left in the stream's
  // buffer that fails to go out is reported too.
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

}  // namespace

void FormatSheetSvg(std::string& text, const SvgSliceInfo& info, const std::vector<SvgOutline>& outlines,
                    const VectorAids& aids, SvgSliceStats& stats) {
  // Per-thread scratch for outlines that come without chains: each thread reuses its own storage,
  // and the chains built for one outline are replaced by the next.
  thread_local OutlineChains chainedHere;
  stats = SvgSliceStats{};
  text.clear();
  AppendHead(text, info);
  const bool hairline = info.cutter.style == CutStyle::Hairline;
  const std::string colour = ColourText(info.colour);
  const std::string cutColour = ColourText(info.cutter.cutColour);
  if (hairline) {
    text += "<g id=\"cut\" fill=\"none\" stroke=\"" + cutColour + "\" stroke-width=\"";
    AppendNumber(text, kHairlineMm);
    text += "\">\n";
  }
  for (const SvgOutline& outline : outlines) {
    // Unprepared outlines are chained here from their segments; prepared chains are used as they
    // are.
    if (outline.chains == nullptr) ChainOutline(*outline.segments, chainedHere);
    const OutlineChains& chains = outline.chains != nullptr ? *outline.chains : chainedHere;
    stats.droppedSegments += chains.droppedSegments;
    // Each chain counts once, as a closed loop or as an open chain; ReportOutlineStats later warns
    // about the open ones.
    for (const OutlineChain& chain : chains.chains) ++(chain.closed ? stats.closedLoops : stats.openChains);
    const OutlineGeometry geometry{&chains, outline.kerfPieces, outline.placement};
    if (hairline)
      AppendHairlineOutline(text, geometry);
    else
      AppendOutline(text, geometry, colour);
  }
  if (hairline) text += "</g>\n";
  // Printed, every aid takes the sheet colour; for a cutter, labels and marks take the engrave
  // colour, dowels and holes the cut colour, and all are hairlines.
  AidStyle style{colour, colour, colour, false};
  if (hairline) {
    const std::string engraveColour = ColourText(info.cutter.engraveColour);
    style = {engraveColour, engraveColour, cutColour, true};
  }
  AppendAids(text, aids, style);
  text += "</svg>\n";
}

bool WriteSheetSvg(std::FILE* out, const SvgSliceInfo& info, const std::vector<SvgOutline>& outlines,
                   const VectorAids& aids, SvgSliceStats& stats) {
  thread_local std::string text;
  FormatSheetSvg(text, info, outlines, aids, stats);
  return WriteText(out, text);
}

bool WriteSliceSvg(std::FILE* out, const std::vector<Segment>& Segments, const SvgSliceInfo& info,
                   SvgSliceStats& stats) {
  // One outline built from the segments and the info's origin and model minimum, drawn without
  // aids.
  SvgOutline outline;
  outline.segments = &Segments;
  outline.placement.originXmm = info.originXmm;
  outline.placement.originYmm = info.originYmm;
  outline.placement.ModelMinX = info.ModelMinX;
  outline.placement.ModelMinY = info.ModelMinY;
  return WriteSheetSvg(out, info, {outline}, VectorAids{}, stats);
}
