/*
 * Draws text as line segments for engraving, from a table of digit and lower-case polylines on a 4
 * by 8 unit grid. StrokeText places each character at a fixed advance and reads its glyph as two
 * digits per point. It joins each point to the one before it within a polyline and scales the grid
 * so that 8 units equal the type height. StrokeTextWidth measures that same layout.
 */
#include "export/sheets/stroke_font.h"

namespace {

constexpr double kGlyphUnits = 8.0;    // height of a digit in grid units
constexpr double kAdvanceUnits = 6.0;  // glyph width 4 plus the space after it
// The gap after the last glyph, which is taken off the measured width.
constexpr double kSpacingUnits = 2.0;

// Polylines as pairs of grid digits "xy" (x 0-4 right, y 0-8 down from the
// top), '|' between polylines.
const char* Glyph(char c) {
  // Only digits and a to z have glyphs; upper case, spaces and punctuation return nullptr.
  switch (c) {
    case '0':
      return "0040480800|0840";
    case '1':
      return "122028|0848";
    case '2':
      return "004044040848";
    case '3':
      return "00404808|1444";
    case '4':
      return "000444|4048";
    case '5':
      return "400004444808";
    case '6':
      return "400008484404";
    case '7':
      return "004028";
    case '8':
      return "0040480800|0444";
    case '9':
      return "440400404808";
    case 'a':
      return "034348080545";
    case 'b':
      return "0008484303";
    case 'c':
      return "43030848";
    case 'd':
      return "4048080343";
    case 'e':
      return "054543030848";
    case 'f':
      return "402028|1333";
    case 'g':
      return "43030646|434808";
    case 'h':
      return "0008|034348";
    case 'i':
      return "2328|2122";
    case 'j':
      return "232808|2122";
    case 'k':
      return "0008|4306|1548";
    case 'l':
      return "2028";
    case 'm':
      return "08034348|2328";
    case 'n':
      return "08034348";
    case 'o':
      return "0343480803";
    case 'p':
      return "0803434606";
    case 'q':
      return "4843030646";
    case 'r':
      return "0803|052343";
    case 's':
      return "430305464808";
    case 't':
      return "202848|0343";
    case 'u':
      return "03084843";
    case 'v':
      return "032843";
    case 'w':
      return "0318253843";
    case 'x':
      return "0348|4308";
    case 'y':
      return "0326|4308";
    case 'z':
      return "03430848";
    default:
      return nullptr;
  }
}

}  // namespace

double StrokeTextWidth(std::string_view text, double heightMm) {
  if (text.empty()) return 0;
  // Every character counts, drawn or not: "12" at 4 mm gives (2 x 6 - 2) x 4 / 8 = 5 mm.
  return (kAdvanceUnits * static_cast<double>(text.size()) - kSpacingUnits) * heightMm / kGlyphUnits;
}

std::vector<StrokedLine> StrokeText(std::string_view text, double xMm, double baselineMm, double heightMm,
                                    double strokeMm) {
  std::vector<StrokedLine> lines;
  const double unit = heightMm / kGlyphUnits;
  // Grid y counts down from the top, so grid row 8 lands on the baseline.
  const double top = baselineMm - heightMm;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* glyph = Glyph(text[i]);
    if (glyph == nullptr) continue;
    // The position comes from the character's index, so a character without a glyph still leaves
    // its advance.
    const double left = xMm + kAdvanceUnits * unit * static_cast<double>(i);
    bool havePoint = false;
    double px = 0, py = 0;
    for (const char* p = glyph; *p != '\0';) {
      // A bar ends the current polyline, and the next point starts a new one with no segment
      // joining them.
      if (*p == '|') {
        havePoint = false;
        ++p;
        continue;
      }
      const double x = left + (p[0] - '0') * unit, y = top + (p[1] - '0') * unit;
      // Each point after the first in a polyline adds a segment from the previous point; a
      // polyline of one point draws nothing.
      if (havePoint) lines.push_back({px, py, x, y, strokeMm});
      px = x;
      py = y;
      havePoint = true;
      p += 2;
    }
  }
  return lines;
}
