/*
 * Tests the SVG writers by capturing their whole output through a memory stream and comparing it
 * with text worked out by hand. WriteToText and SheetText each open the stream, call the writer,
 * close the stream so the buffer is complete, and then copy and free it. The tests cover
 * single-slice documents, including empty, escaped, non-finite and failing-write cases, then sheet
 * placements and aid groups. The last test exercises ClipPolyline and ClipRing directly.
 */
#include "export/vector/svg_slice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "export/vector/outline_clip.h"

namespace {

// The whole document as text, through a memory stream.
std::string WriteToText(const std::vector<Segment>& segments, const SvgSliceInfo& info, SvgSliceStats& stats,
                        bool* ok = nullptr) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  const bool written = WriteSliceSvg(out, segments, info, stats);
  // The buffer and size that open_memstream reports are final only after fclose flushes the
  // stream, so the copy into text must come after this call.
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  if (ok != nullptr) *ok = written;
  return text;
}

// With this info, model (-5, 1) lands at sheet (10, 20.5) mm. Colour 0x3366CC has red in its
// lowest byte, so it prints as "#cc6633".
SvgSliceInfo A4Info() {
  SvgSliceInfo info;
  info.title = "Slice 12";
  info.sliceNumber = 12;
  info.sliceCount = 40;
  info.sliceZ = 1.1;
  info.sheetWidthMm = 210;
  info.sheetHeightMm = 297;
  info.originXmm = 10;
  info.originYmm = 20.5;
  info.ModelMinX = -5;
  info.ModelMinY = 1;
  info.colour = 0x3366CC;  // red 0xCC, green 0x66, blue 0x33
  return info;
}

// A square and a dangling two-segment chain (its ends at different y, so not joined), worked out by hand:
// sheet x = 10 + (x - -5), sheet y = 20.5 + (y - 1).
TEST(WriteSliceSvgTest, WholeDocument) {
  // The first four segments close a square. The last two end at y 1 and y 1.5 and are left as an
  // open chain. By sheet = origin + (model - minimum), (0, 3.5) maps to (15, 23) and (9, 1.5) maps
  // to (24, 21).
  const std::vector<Segment> segments = {{-5, 1, 0, 1},     {0, 1, 0, 3.5f}, {0, 3.5f, -5, 3.5f},
                                         {-5, 3.5f, -5, 1}, {7, 1, 8, 2},    {8, 2, 9, 1.5f}};
  SvgSliceStats stats;
  bool ok = false;
  const std::string text = WriteToText(segments, A4Info(), stats, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(
      text,
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\">\n"
      "<title>Slice 12</title>\n"
      "<desc>Slice 12, z = 1.1 mm</desc>\n"
      "<metadata><lamelor:slice xmlns:lamelor=\"urn:lamelor:slice\" number=\"12\" count=\"40\" z=\"1.1\" "
      "unit=\"mm\"/></metadata>\n"
      "<path fill=\"#cc6633\" fill-rule=\"evenodd\" stroke=\"none\" d=\"M10 20.5 L15 20.5 L15 23 L10 23 "
      "Z\"/>\n"
      "<polyline fill=\"none\" stroke=\"#cc6633\" stroke-width=\"0.1\" points=\"22,20.5 23,21.5 24,21\"/>\n"
      "</svg>\n");
  // One loop from the square and one open chain from the hook; no segment was dropped.
  EXPECT_EQ(stats.closedLoops, 1u);
  EXPECT_EQ(stats.openChains, 1u);
  EXPECT_EQ(stats.droppedSegments, 0u);
}

TEST(WriteSliceSvgTest, EmptySliceAndEscapedTitle) {
  SvgSliceInfo info = A4Info();
  info.title = "Slice <13> & \"more\" (empty)";
  SvgSliceStats stats;
  // With no segments, the header, title and closing tag are still written, but no path or polyline
  // appears.
  const std::string text = WriteToText({}, info, stats);
  EXPECT_NE(text.find("<title>Slice &lt;13&gt; &amp; &quot;more&quot; (empty)</title>"), std::string::npos);
  EXPECT_EQ(text.find("<path"), std::string::npos);
  EXPECT_EQ(text.find("<polyline"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 7), "</svg>\n");
}

// Coordinates print as the shortest text that reads back as the same double.
TEST(WriteSliceSvgTest, NumbersRoundTrip) {
  SvgSliceInfo info = A4Info();
  // With origin and minimum at zero, sheet coordinates are the float inputs widened to double, so
  // their full binary value shows in the text.
  info.originXmm = 0;
  info.originYmm = 0;
  info.ModelMinX = 0;
  info.ModelMinY = 0;
  const float x = 0.1f, y = 1.0f / 3.0f;
  SvgSliceStats stats;
  const std::string text = WriteToText({{0, 0, x, 0}, {x, 0, x, y}, {x, y, 0, 0}}, info, stats);
  // 0.1f is 0.100000001490116119384765625 exactly; its shortest double text has 17 digits.
  EXPECT_NE(text.find("L0.10000000149011612 0 L0.10000000149011612 0.3333333432674408 Z"), std::string::npos)
      << text;
}

TEST(WriteSliceSvgTest, NonFiniteSegmentsNeverReachTheText) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  SvgSliceInfo info = A4Info();
  info.sliceZ = std::numeric_limits<double>::quiet_NaN();
  // Three segments hold a NaN or an infinity and are dropped. The other three, (0,0) to (1,0) to
  // (0,1) and back, close one triangle.
  const std::vector<Segment> segments = {{0, 0, 1, 0},   {nan, 0, 1, 0}, {1, 0, 0, 1},
                                         {0, inf, 2, 2}, {0, 1, 0, 0},   {-inf, nan, inf, -inf}};
  SvgSliceStats stats;
  const std::string text = WriteToText(segments, info, stats);
  // The NaN slice height must not leak into the desc or metadata either.
  for (const char* bad : {"nan", "NaN", "inf", "Inf"}) EXPECT_EQ(text.find(bad), std::string::npos) << bad;
  EXPECT_EQ(stats.droppedSegments, 3u);
  EXPECT_EQ(stats.closedLoops, 1u);
  EXPECT_EQ(stats.openChains, 0u);
}

TEST(WriteSliceSvgTest, WriteFailureReported) {
  // Every write to /dev/full fails, so the writer's error path is reached without a faulty stream.
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "/dev/full not available";
  SvgSliceStats stats;
  EXPECT_FALSE(WriteSliceSvg(full, {{0, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 0}}, A4Info(), stats));
  std::fclose(full);
}

}  // namespace

namespace {

// Every sheet uses A4Info, so its origin and minimum are ignored in favour of each outline's
// placement. The stats are discarded.
std::string SheetText(const std::vector<SvgOutline>& outlines, const VectorAids& aids) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  SvgSliceStats stats;
  EXPECT_TRUE(WriteSheetSvg(out, A4Info(), outlines, aids, stats));
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

// The square of WholeDocument, x -5..0 and y 1..3.5, with its minimum at
// (10, 20.5) mm, placed each way; worked out by hand.
TEST(WriteSheetSvgTest, MirroredShrunkAndClippedPlacements) {
  const std::vector<Segment> square = {
      {-5, 1, 0, 1}, {0, 1, 0, 3.5f}, {0, 3.5f, -5, 3.5f}, {-5, 3.5f, -5, 1}};
  struct Case {
    const char* what;
    bool mirrored;
    std::int32_t shrink;
    bool clipped;
    const char* path;
  };
  const Case cases[] = {
      {"plain", false, 1, false, "M10 20.5 L15 20.5 L15 23 L10 23 Z"},
      // x = 10 - (x + 5): leftwards from the origin.
      {"mirrored", true, 1, false, "M10 20.5 L5 20.5 L5 23 L10 23 Z"},
      // Lengths halved from the origin: 5 x 2.5 becomes 2.5 x 1.25.
      {"shrunk", false, 2, false, "M10 20.5 L12.5 20.5 L12.5 21.75 L10 21.75 Z"},
      // Cut at x = 12: the left side moves onto the cut.
      {"clipped", false, 1, true, "M12 20.5 L15 20.5 L15 23 L12 23 Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SvgOutline outline;
    outline.segments = &square;
    // The clip box's left edge at x = 12 only changes the clipped case. The mirrored square at x
    // 5..10 lies left of it and is still drawn whole, because clipping is off.
    outline.placement = {10, 20.5, -5, 1, c.mirrored, c.shrink, c.clipped, {12, 0, 100, 100}};
    const std::string text = SheetText({outline}, {});
    // The match includes d=" and the closing "/>, so the path data must equal the expected text
    // exactly.
    EXPECT_NE(text.find(std::string("d=\"") + c.path + "\"/>"), std::string::npos) << text;
  }
}

TEST(WriteSheetSvgTest, AidsInGroupsOfTheirOwn) {
  VectorAids aids;
  aids.labels.push_back({"1/2  z 0.50 mm", 10, 20, 2.5, 30});
  aids.crosses.push_back({1, 2, 3, 2, 0.25});
  aids.dowels.push_back({2, 2, 0.75, 0.75, 0.25});
  aids.cropMarks.push_back({5, 0, 5, 4, 0.5});
  // With no outlines, the document holds only the three aid groups, in the order labels,
  // registration marks, crop marks.
  const std::string text = SheetText({}, aids);
  // The font size puts the digits' height (0.73 of it) at 2.5 mm.
  EXPECT_NE(text.find("<g id=\"labels\" fill=\"#cc6633\" stroke=\"none\" font-family=\"monospace\">\n"
                      "<text x=\"10\" y=\"20\" font-size=\"3.4246575342465753\" textLength=\"30\" "
                      "lengthAdjust=\"spacingAndGlyphs\">1/2  z 0.50 mm</text>\n</g>\n"
                      "<g id=\"registration-marks\" fill=\"none\" stroke=\"#cc6633\">\n"
                      "<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"2\" stroke-width=\"0.25\"/>\n"
                      "<circle cx=\"2\" cy=\"2\" r=\"0.75\" stroke-width=\"0.25\"/>\n</g>\n"
                      "<g id=\"crop-marks\" fill=\"none\" stroke=\"#cc6633\">\n"
                      "<line x1=\"5\" y1=\"0\" x2=\"5\" y2=\"4\" stroke-width=\"0.5\"/>\n</g>\n</svg>\n"),
            std::string::npos)
      << text;
}

// A hook of three sides, cut by a band 2..8 wide: the right side falls
// outside, so the pieces are the top's and the bottom's middles.
TEST(OutlineClipTest, PolylineBreaksWhereItLeaves) {
  std::vector<std::vector<MmPoint>> pieces;
  // The top side (0,0)-(10,0) is cut to x 2..8. The right side at x = 10 lies outside, which
  // breaks the polyline. The bottom side runs from (8,10) to (2,10), keeping its direction.
  ClipPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {2, -1, 8, 11}, pieces);
  ASSERT_EQ(pieces.size(), 2u);
  ASSERT_EQ(pieces[0].size(), 2u);
  ASSERT_EQ(pieces[1].size(), 2u);
  EXPECT_EQ(pieces[0][0].x, 2);
  EXPECT_EQ(pieces[0][1].x, 8);
  EXPECT_EQ(pieces[1][0].x, 8);
  EXPECT_EQ(pieces[1][1].x, 2);
  EXPECT_EQ(pieces[1][1].y, 10);
  std::vector<MmPoint> ring;
  // A ring wholly outside the box leaves the output ring empty.
  ClipRing({{0, 0}, {10, 0}, {10, 10}}, {20, 20, 30, 30}, ring);
  EXPECT_TRUE(ring.empty());
}

}  // namespace
