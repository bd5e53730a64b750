// The fast fill against the plain reference on many small random outlines
// built from awkward values: shared vertices on the scan rows, horizontal
// segments, NaN, infinities, signed zeros, far-away coordinates.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/tests/recording_sink.h"
#include "slicer/slice_fill.h"
#include "slicer/tests/naive_slice_fill.h"

namespace {

TEST(FillMatchesReference, OnRandomOutlinesOfAwkwardValues) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // y stays finite above (or -inf): an infinite top would make the plain
  // reference step for ever too.
  const std::vector<float> ys = {0.0f, -0.0f, 0.5f, 1.0f, 1.5f, 2.0f,    25.4f, 127.0f,
                                 0.1f, 0.3f,  -inf, nan,  3.0f, 15.875f, 20.0f, 200.0f};
  const std::vector<float> xs = {0.0f,  -0.0f,  0.05f, 0.5f,  1.0f,   1.27f, 2.54f, 3.0f,
                                 25.4f, 100.0f, -1.0f, 1e30f, -1e30f, inf,   -inf,  nan};
  // The model's corner mostly near the outline, so that spans land on the page.
  const std::vector<float> mins = {0.0f, -0.0f, -1.0f, 0.5f, -25.4f, 0.0f, 0.0f, nan, -inf};
  // Five steps of 25.4 / 1 from 0 land exactly on 127, and of 25.4 / 8 on
  // 15.875: rows exactly on vertices other than the first.
  const std::int32_t dpis[] = {1, 8, 254, 300, 600};
  std::mt19937 random(20261215);
  int withWarnings = 0, painted = 0;
  for (int round = 0; round < 6000; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const auto pick = [&](const std::vector<float>& values) { return values[random() % values.size()]; };
    std::vector<Segment> segments(2 + random() % 30);
    for (Segment& s : segments) s = {pick(xs), pick(ys), pick(xs), pick(ys)};
    // Often close the outline so that most rows are even and get painted.
    if (random() % 2)
      for (std::size_t i = 0; i < segments.size(); ++i) {
        segments[i].x2 = segments[(i + 1) % segments.size()].x1;
        segments[i].y2 = segments[(i + 1) % segments.size()].y1;
      }
    const FillFrame frame{dpis[random() % 5], dpis[random() % 5], pick(mins), pick(mins)};

    RecordingSink fastSink, naiveSink;
    FillState fastState, naiveState;
    const auto fast = FillSliceBitmap(40, 300, 0, segments, frame, fastState, fastSink);
    auto naive = CreateSliceBitmap(40, 300, 0);
    naive::FillSliceRows(*naive, segments, frame, naiveState, naiveSink);
    ASSERT_EQ(std::memcmp(fast->bits.get(), naive->bits.get(), fast->bytesPerLine * 300), 0);
    ASSERT_EQ(fastSink.messages, naiveSink.messages);
    ASSERT_EQ(std::memcmp(&fastState.ScanY, &naiveState.ScanY, sizeof(double)), 0);
    withWarnings += !fastSink.messages.empty();
    for (std::size_t i = 0; i < fast->bytesPerLine * 300; ++i)
      if (fast->bits[i] != 0xFF) {
        ++painted;
        break;
      }
  }
  // The rounds must exercise both paths, or the comparison proves little.
  EXPECT_GT(withWarnings, 300);
  EXPECT_GT(painted, 200);
}

}  // namespace
