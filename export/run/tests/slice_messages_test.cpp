// The window's odd-row text runs the count and the height together
// ("... odd = 512.192"); the export splits them where the height is one the
// fill can have reached: inside the segments' extent, on a row.
#include <gtest/gtest.h>

#include "export/run/slice_messages.h"

TEST(SplitOddRow, TheHeightIsARowOfTheFill) {
  const struct {
    const char* tail;
    float lowY, highY;
    double pitchY;
    bool found;
    std::uint32_t count;
    const char* height;
  } cases[] = {
      // Row 0 at y = 0: "1" and "0".
      {"10", 0, 10, 1.016, true, 1, "0"},
      // 12.192 is row 12 of 1.016 mm; 2.192 is row 2.157..., no row at all.
      {"512.192", 0, 20, 1.016, true, 5, "12.192"},
      // The same text where 12.192 lies above the segments: no split fits.
      {"512.192", 0, 10, 1.016, false, 0, ""},
      // ".192" is not how a height is written, so 512 is never the count.
      {"3.192", 0, 10, 1.016, false, 0, ""},
      // A sign parts them. The float -0.098 is -0.097999997437000274..., written
      // to 15 digits: a hair below the float itself, and still its row 0.
      {"5-0.0979999974370003", -0.098f, 1, 0.1, true, 5, "-0.0979999974370003"},
      {"3NAN", 0, 10, 1.016, true, 3, "NAN"},
      // Both splits land on rows of 0.5 mm: the shorter count is taken.
      {"512.5", 0, 20, 0.5, true, 5, "12.5"},
      {"", 0, 10, 1.016, false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    const std::optional<OddRow> row = SplitOddRow(c.tail, c.lowY, c.highY, c.pitchY);
    ASSERT_EQ(row.has_value(), c.found);
    if (!c.found) continue;
    EXPECT_EQ(row->count, c.count);
    EXPECT_EQ(row->height, c.height);
  }
}
