/*
 * Checks FormatSheetDxf by parsing its text rather than comparing bytes. Groups splits the text
 * into (group code, value) line pairs, Entities keeps the pairs of each entity of one kind found
 * inside the ENTITIES section, and Values picks one code's values from an entity in their order.
 * The single test places a square, a cross, a dowel and a label on an A4 sheet and checks their
 * layers, their coordinates with y flipped up, and the file's EOF ending.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "export/vector/dxf_sheet_writer.h"
#include "export/vector/svg_slice.h"

namespace {

// The DXF as (group code, value) pairs.
std::vector<std::pair<int, std::string>> Groups(const std::string& text) {
  std::vector<std::pair<int, std::string>> groups;
  // Each pair takes two lines: the code, then the value. A last code without a complete value line
  // ends the loop, and a code line that is not a number makes std::stoi throw.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t codeEnd = text.find('\n', at);
    const std::size_t valueEnd = text.find('\n', codeEnd + 1);
    if (codeEnd == std::string::npos || valueEnd == std::string::npos) break;
    groups.emplace_back(std::stoi(text.substr(at, codeEnd - at)),
                        text.substr(codeEnd + 1, valueEnd - codeEnd - 1));
    at = valueEnd + 1;
  }
  return groups;
}

// The entities of one kind in the ENTITIES section, each as its groups.
std::vector<std::vector<std::pair<int, std::string>>> Entities(const std::string& text,
                                                               const std::string& kind) {
  const auto groups = Groups(text);
  std::vector<std::vector<std::pair<int, std::string>>> found;
  bool inEntities = false, inKind = false;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto& [code, value] = groups[i];
    // A code 2 directly after (0, SECTION) names the section. ENTITIES turns collecting on, and
    // any other section name turns it off again.
    if (code == 2 && i > 0 && groups[i - 1] == std::pair<int, std::string>{0, "SECTION"})
      inEntities = value == "ENTITIES";
    // A code 0 starts the next entity. The (0, kind) pair itself is not stored; only the groups up
    // to the next code 0 go into the entity.
    if (code == 0) {
      inKind = inEntities && value == kind;
      if (inKind) found.emplace_back();
      continue;
    }
    if (inKind) found.back().emplace_back(code, value);
  }
  return found;
}

// For a polyline with one 10 per vertex, this gives every vertex's x in drawing order.
std::vector<std::string> Values(const std::vector<std::pair<int, std::string>>& entity, int code) {
  std::vector<std::string> values;
  for (const auto& [c, v] : entity)
    if (c == code) values.push_back(v);
  return values;
}

// A 10 mm square of model (-5..5, 1..11) placed with its minimum at (10, 20.5) on a 210 x 297 mm
// sheet: on the SVG's sheet x 10..20, y 20.5..30.5, so in the DXF (y up) y 297 - 20.5 = 276.5 down to
// 297 - 30.5 = 266.5.
TEST(DxfSheetTest, SquareOnCutLayerWithYUpInMillimetres) {
  const std::vector<Segment> square = {{-5, 1, 5, 1}, {5, 1, 5, 11}, {5, 11, -5, 11}, {-5, 11, -5, 1}};
  Sheet sheet;
  sheet.title = "Slice 12";
  sheet.sliceNumber = 12;
  sheet.widthMm = 210;
  sheet.heightMm = 297;
  PlacedOutline outline;
  outline.segments = &square;
  outline.placement.originXmm = 10;
  outline.placement.originYmm = 20.5;
  outline.placement.ModelMinX = -5;
  outline.placement.ModelMinY = 1;
  sheet.outlines.push_back(outline);
  sheet.aids.crosses.push_back({5, 6, 7, 6, 0.2});
  sheet.aids.dowels.push_back({6, 6, 1.5, 1.5, 0.2});
  sheet.aids.labels.push_back({"12/40", 30, 40, 2, 12});

  std::string text;
  SvgSliceStats stats;
  FormatSheetDxf(text, sheet, stats);
  EXPECT_EQ(stats.closedLoops, 1u);
  // The header must declare $INSUNITS, whose code 70 value 4 is DXF's millimetres.
  EXPECT_NE(text.find("  9\n$INSUNITS\n 70\n4\n"), std::string::npos);

  const auto polylines = Entities(text, "LWPOLYLINE");
  ASSERT_EQ(polylines.size(), 1u);
  EXPECT_EQ(Values(polylines[0], 8), std::vector<std::string>{"CUT"});
  EXPECT_EQ(Values(polylines[0], 70), std::vector<std::string>{"1"});  // closed
  EXPECT_EQ(Values(polylines[0], 90), std::vector<std::string>{"4"});
  // Corner by corner: model (-5, 1) becomes (10, 276.5), (5, 1) becomes (20, 276.5), (5, 11)
  // becomes (20, 266.5), and (-5, 11) becomes (10, 266.5).
  EXPECT_EQ(Values(polylines[0], 10), (std::vector<std::string>{"10", "20", "20", "10"}));
  EXPECT_EQ(Values(polylines[0], 20), (std::vector<std::string>{"276.5", "276.5", "266.5", "266.5"}));

  const auto lines = Entities(text, "LINE");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Values(lines[0], 8), std::vector<std::string>{"MARKS"});
  // The cross runs from (5, 6) to (7, 6) on the sheet, so its start y is 297 - 6 = 291.
  EXPECT_EQ(Values(lines[0], 20), std::vector<std::string>{"291"});
  const auto circles = Entities(text, "CIRCLE");
  ASSERT_EQ(circles.size(), 1u);
  // The dowel's 1.5 mm radius goes out unchanged as code 40.
  EXPECT_EQ(Values(circles[0], 40), std::vector<std::string>{"1.5"});
  const auto texts = Entities(text, "TEXT");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(Values(texts[0], 8), std::vector<std::string>{"ENGRAVE"});
  EXPECT_EQ(Values(texts[0], 1), std::vector<std::string>{"12/40"});
  // Fitted between its left end and its room's right end on the baseline, 297 - 40 = 257.
  EXPECT_EQ(Values(texts[0], 10), (std::vector<std::string>{"30"}));
  // The alignment point is the left end plus the label's length of 12: 30 + 12 = 42.
  EXPECT_EQ(Values(texts[0], 11), (std::vector<std::string>{"42"}));
  EXPECT_EQ(Values(texts[0], 21), (std::vector<std::string>{"257"}));
  // The last pair must be (0, EOF), with nothing after it.
  EXPECT_EQ(text.substr(text.size() - 8), "  0\nEOF\n");
}

}  // namespace
