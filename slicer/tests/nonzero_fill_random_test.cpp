// The nonzero fill against the plain even-odd reference where the two rules
// must agree: random closed outlines whose winding number stays within
// -1..1 (separate star-shaped loops, some with a hole turned the other way,
// some turned clockwise as a whole), with vertices on a grid that puts many
// of them exactly on scan rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "model/tests/recording_sink.h"
#include "slicer/slice_fill_nonzero.h"
#include "slicer/tests/naive_slice_fill.h"

namespace {

// A loop around `centre` through some of 16 directions, always including every
// fourth so that no gap between neighbours exceeds a quarter turn: the loop
// then holds the disc of radius minRadius * cos(45 degrees) around its centre.
// Vertices are rounded to 1/16 mm, too little to change their angular order.
std::vector<Float2> StarLoop(std::mt19937& random, Float2 centre, float minRadius, float maxRadius) {
  std::vector<Float2> loop;
  for (int d = 0; d < 16; ++d) {
    if (d % 4 != 0 && random() % 2 == 0) continue;
    const double angle = d * 3.14159265358979 / 8;
    const double r = minRadius + (maxRadius - minRadius) * (random() % 1000) / 1000.0;
    const auto snap = [](double v) { return static_cast<float>(std::round(v * 16) / 16); };
    loop.push_back({snap(centre.x + r * std::cos(angle)), snap(centre.y + r * std::sin(angle))});
  }
  return loop;
}

void AddLoop(const std::vector<Float2>& loop, bool clockwise, std::vector<Segment>& segments) {
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const Float2 a = loop[i], b = loop[(i + 1) % loop.size()];
    segments.push_back(clockwise ? Segment{b.x, b.y, a.x, a.y} : Segment{a.x, a.y, b.x, b.y});
  }
}

TEST(NonzeroFillMatchesEvenOdd, WhereTheWindingStaysWithinOne) {
  std::mt19937 random(20261215);
  const std::int32_t dpis[] = {8, 127, 254, 300, 600};
  int painted = 0;
  for (int round = 0; round < 1500; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<Segment> segments;
    const int cells = 1 + static_cast<int>(random() % 6);
    for (int c = 0; c < cells; ++c) {
      if (random() % 4 == 0) continue;
      // Cells 10 mm apart; loops reach at most 4.5 mm from their centre.
      const Float2 centre{5.0f + 10.0f * (c % 3), 5.0f + 10.0f * (c / 3)};
      const bool clockwise = random() % 4 == 0;
      AddLoop(StarLoop(random, centre, 2.0f, 4.5f), clockwise, segments);
      if (random() % 2 == 0) AddLoop(StarLoop(random, centre, 0.3f, 1.2f), !clockwise, segments);
    }
    if (segments.size() < 2) continue;
    std::shuffle(segments.begin(), segments.end(), random);
    const FillFrame frame{dpis[random() % 5], dpis[random() % 5], 0.0f, 0.0f};

    RecordingSink nonzeroSink, naiveSink;
    FillState nonzeroState, naiveState;
    auto nonzero = CreateSliceBitmap(300, 300, 0);
    FillSliceRowsNonzero(*nonzero, segments, frame, nonzeroState, nonzeroSink);
    auto naive = CreateSliceBitmap(300, 300, 0);
    naive::FillSliceRows(*naive, segments, frame, naiveState, naiveSink);
    ASSERT_TRUE(naiveSink.messages.empty());
    ASSERT_EQ(std::memcmp(nonzero->bits.get(), naive->bits.get(), nonzero->bytesPerLine * 300), 0);
    ASSERT_EQ(nonzeroState.ScanY, naiveState.ScanY);
    for (std::size_t i = 0; i < nonzero->bytesPerLine * 300; ++i)
      if (nonzero->bits[i] != 0xFF) {
        ++painted;
        break;
      }
  }
  EXPECT_GT(painted, 1000);
}

// Where the rules differ: two overlapping squares, both anticlockwise. The
// even-odd rule leaves their overlap white, the nonzero rule fills it, and
// the report names both tags on every row of the overlap.
TEST(NonzeroFill, UnitesOverlapsAndReportsThem) {
  std::vector<Segment> segments;
  std::vector<std::uint32_t> tags;
  // At 25.4 dpi a pixel is 1 mm; squares from 0.5 to 4.5 and from 2.5 to 6.5.
  for (const float lo : {0.5f, 2.5f}) {
    const float hi = lo + 4;
    AddLoop({{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}}, false, segments);
    tags.insert(tags.end(), 4, lo == 0.5f ? 7u : 9u);
  }
  RecordingSink sink;
  FillState state;
  auto page = CreateSliceBitmap(20, 20, 0);
  NonzeroFillReport report;
  // 254 / 10 dpi is not a whole number: use 254 dpi on a model scaled by ten instead.
  for (Segment& s : segments) s = {s.x1 / 10, s.y1 / 10, s.x2 / 10, s.y2 / 10};
  FillSliceRowsNonzero(*page, segments, {254, 254, 0.0f, 0.0f}, state, sink, &tags, &report);
  int inked = 0;
  for (std::int32_t r = 0; r < 20; ++r)
    for (std::int32_t c = 0; c < 20; ++c) inked += PixelIndex(*page, c, r) == 0;
  // 16 + 16 - 4 pixels of 0.1 mm.
  EXPECT_EQ(inked, 28);
  EXPECT_EQ(report.overlapRows, 2u);
  EXPECT_EQ(report.overlappingTags, (std::vector<std::uint32_t>{7, 9}));
  EXPECT_TRUE(sink.messages.empty());
}

}  // namespace
