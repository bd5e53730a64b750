/*
 * Writes one slice as a standalone SVG document. WriteSliceSvg chains the cut segments, then
 * builds the whole text in a thread-local buffer: a head, one even-odd filled path holding every
 * closed loop, one thin polyline per open chain, and the closing tag. The text goes out in one
 * fwrite. Each coordinate is shifted by SheetMapping, and each number passes through AppendNumber,
 * so a non-finite value is written as 0.
 */
#include "export/svg_slice.h"

#include <charconv>
#include <cmath>

#include "export/outline_chains.h"

namespace {

// Width of an open chain's stroke: thin enough to follow the outline, wide
// enough to be seen at print and screen resolutions.
constexpr double kOpenChainStrokeMm = 0.1;

void AppendNumber(std::string& text, double value) {
  // Shortest round trip of a double is at most 24 characters.
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, std::isfinite(value) ? value : 0.0);
  text.append(digits, result.ptr);
}

// A uint32 has at most 10 decimal digits, so 16 chars are enough.
void AppendUnsigned(std::string& text, std::uint32_t value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, result.ptr);
}

// Escapes the characters that would end text content or a double-quoted attribute; every other
// byte is copied unchanged.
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
  // Example: 0x0000FF gives "#ff0000", because the byte at shift 0 is red.
  static const char kHex[] = "0123456789abcdef";
  std::string text = "#";
  for (const int shift : {0, 8, 16}) {
    const unsigned byte = (colour >> shift) & 0xFFu;
    text += kHex[byte >> 4];
    text += kHex[byte & 0xFu];
  }
  return text;
}

// Model millimetres to sheet millimetres, in double: differences of floats
// are exact there, and the sheet offset adds one rounding at most.
struct SheetMapping {
  // Added to model coordinates. With ModelMinX -12.5 and originXmm 10, dx is 22.5, so the model's
  // leftmost x lands at 10 mm. y is only shifted, never flipped.
  double dx, dy;
  explicit SheetMapping(const SvgSliceInfo& info)
      : dx(info.originXmm - static_cast<double>(info.ModelMinX)),
        dy(info.originYmm - static_cast<double>(info.ModelMinY)) {}
};

void AppendPoint(std::string& text, const SheetMapping& map, const Float2& p) {
  AppendNumber(text, static_cast<double>(p.x) + map.dx);
  text += ' ';
  AppendNumber(text, static_cast<double>(p.y) + map.dy);
}

// The width and height are in mm and the viewBox repeats the same numbers, so one user unit is one
// millimetre and later coordinates need no scale.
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
  text += " mm</desc>\n<metadata><lamelor:slice xmlns:lamelor=\"urn:lamelor:slice\" number=\"";
  AppendUnsigned(text, info.sliceNumber);
  text += "\" count=\"";
  AppendUnsigned(text, info.sliceCount);
  text += "\" z=\"";
  AppendNumber(text, info.sliceZ);
  text += "\" unit=\"mm\"/></metadata>\n";
}

// All closed loops share one path so the even-odd rule leaves nested loops as holes. The first
// loop opens the element, and a slice without loops writes no path. Each loop is written as M,
// then an L per further point, then Z.
void AppendLoops(std::string& text, const OutlineChains& chains, const SheetMapping& map,
                 const std::string& colour) {
  bool any = false;
  for (const OutlineChain& chain : chains.chains) {
    if (!chain.closed) continue;
    if (!any)
      text += "<path fill=\"" + colour + "\" fill-rule=\"evenodd\" stroke=\"none\" d=\"";
    else
      text += ' ';
    any = true;
    for (std::uint32_t i = 0; i < chain.pointCount; ++i) {
      text += i == 0 ? "M" : " L";
      AppendPoint(text, map, chains.points[chain.firstPoint + i]);
    }
    text += " Z";
  }
  if (any) text += "\"/>\n";
}

// Open chains cannot be filled, so each one becomes its own stroked polyline, written as "x,y"
// pairs with the same shift as AppendPoint.
void AppendOpenChains(std::string& text, const OutlineChains& chains, const SheetMapping& map,
                      const std::string& colour) {
  for (const OutlineChain& chain : chains.chains) {
    if (chain.closed) continue;
    text += "<polyline fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"";
    AppendNumber(text, kOpenChainStrokeMm);
    text += "\" points=\"";
    for (std::uint32_t i = 0; i < chain.pointCount; ++i) {
      if (i != 0) text += ' ';
      const Float2& p = chains.points[chain.firstPoint + i];
      AppendNumber(text, static_cast<double>(p.x) + map.dx);
      text += ',';
      AppendNumber(text, static_cast<double>(p.y) + map.dy);
    }
    text += "\"/>\n";
  }
}

}  // namespace

bool WriteSliceSvg(std::FILE* out, const std::vector<Segment>& Segments, const SvgSliceInfo& info,
                   SvgSliceStats& stats) {
  // Reused by every call on the same thread, so their capacity carries over from slice to slice;
  // text is cleared before each document.
  thread_local OutlineChains chains;
  thread_local std::string text;
  ChainOutline(Segments, chains);
  stats = SvgSliceStats{};
  stats.droppedSegments = chains.droppedSegments;
  // Counted from the same chains that are drawn below, so the stats match the paths and polylines
  // in the file.
  for (const OutlineChain& chain : chains.chains) ++(chain.closed ? stats.closedLoops : stats.openChains);

  text.clear();
  AppendHead(text, info);
  const SheetMapping map(info);
  const std::string colour = ColourText(info.colour);
  AppendLoops(text, chains, map, colour);
  AppendOpenChains(text, chains, map, colour);
  text += "</svg>\n";
  // True only if every byte reached the stream and the flush succeeded; a short fwrite skips the
  // flush.
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}
