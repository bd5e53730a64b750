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

// Outlines that reach far beyond the page, as a NaN can hide them from the
// page-fit test: long stretches of rows below and above the page, with
// even counts (passed in runs) and odd ones (a warning each), entering the
// page from below with crossings. Kept to some 10^5 rows so that the
// reference, one row at a time, stays quick.
TEST(FillMatchesReference, OnOutlinesReachingFarBeyondThePage) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> ys = {-4e3f, 3e3f, -700.0f, 0.0f, 1.5f, 3.0f, 5.5f, 0.3f, 1.0f, nan, -inf, 2.0f};
  const std::vector<float> xs = {0.0f, 0.5f, 1.0f, 2.54f, 3.0f, 0.2f, nan, -1e30f};
  const std::vector<float> mins = {0.0f, -1.0f, 0.5f, 2.0f, 0.0f, nan};
  const std::int32_t dpis[] = {1, 8, 25, 254};
  std::mt19937 random(20261216);
  int withWarnings = 0, painted = 0, far = 0;
  for (int round = 0; round < 600; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const auto pick = [&](const std::vector<float>& values) { return values[random() % values.size()]; };
    std::vector<Segment> segments(2 + random() % 8);
    for (Segment& s : segments) s = {pick(xs), pick(ys), pick(xs), pick(ys)};
    if (random() % 3 != 0)
      for (std::size_t i = 0; i < segments.size(); ++i) {
        segments[i].x2 = segments[(i + 1) % segments.size()].x1;
        segments[i].y2 = segments[(i + 1) % segments.size()].y1;
      }
    // Often a square on the page besides, so that pages get painted.
    if (random() % 2) {
      const float a = 0.5f + static_cast<float>(random() % 8),
                  b = a + 10.0f + static_cast<float>(random() % 30);
      const Segment square[] = {{a, a, b, a}, {b, a, b, b}, {b, b, a, b}, {a, b, a, a}};
      segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(random() % segments.size()),
                      std::begin(square), std::end(square));
    }
    const FillFrame frame{dpis[random() % 4], dpis[random() % 4], pick(mins), pick(mins)};

    RecordingSink fastSink, naiveSink;
    FillState fastState, naiveState;
    const auto fast = FillSliceBitmap(40, 60, 0, segments, frame, fastState, fastSink);
    auto naive = CreateSliceBitmap(40, 60, 0);
    naive::FillSliceRows(*naive, segments, frame, naiveState, naiveSink);
    ASSERT_EQ(std::memcmp(fast->bits.get(), naive->bits.get(), fast->bytesPerLine * 60), 0);
    ASSERT_EQ(fastSink.messages, naiveSink.messages);
    ASSERT_EQ(std::memcmp(&fastState.ScanY, &naiveState.ScanY, sizeof(double)), 0);
    withWarnings += !fastSink.messages.empty();
    far += (static_cast<double>(fastState.SegMax.y) - fastState.SegMin.y) * frame.PrinterDpiY / 25.4 > 1e4 &&
           fastState.rowWork < 2000;
    for (std::size_t i = 0; i < fast->bytesPerLine * 60; ++i)
      if (fast->bits[i] != 0xFF) {
        ++painted;
        break;
      }
  }
  EXPECT_GT(withWarnings, 100);
  EXPECT_GT(painted, 50);
  // Outlines of more than 10^4 rows filled in far fewer steps.
  EXPECT_GT(far, 100);
}

}  // namespace
