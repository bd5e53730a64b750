#include "slicer/scan_row_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int64_t kNoRowLimit = std::numeric_limits<std::int64_t>::max();

// The fill's own way: one rounded addition per row.
ScanRowRun StepOneByOne(double& scanY, double pitch, double limit, std::int64_t maxRows) {
  ScanRowRun run;
  while (run.rows < maxRows) {
    const double next = scanY + pitch;
    if (next == scanY) {
      run.stalled = true;
      break;
    }
    scanY = next;
    ++run.rows;
    if (!(scanY < limit)) break;
  }
  return run;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(StepScanRows, WorkedRuns) {
  const double pitch600 = 25.4 / 600;  // 0.0423: 0.677 of the ulp of [2^48, 2^49), 0.339 of the next
  struct Case {
    const char* name;
    double start, pitch, limit;
    std::int64_t maxRows;
    double end;
    std::int64_t rows;
    bool stalled;
  } cases[] = {
      // In [2^48, 2^49) the ulp is 1/16 and each step rounds to one ulp.
      {"one ulp a row up to the limit", 0x1p48, pitch600, 0x1p48 + 1, kNoRowLimit, 0x1p48 + 1, 16, false},
      {"row limit first", 0x1p48, pitch600, kInf, 5, 0x1p48 + 5.0 / 16, 5, false},
      // At 2^49 the ulp is 1/8 and a step rounds back to the same height.
      {"stalls at the binade where a pitch is under half an ulp", 0x1p49 - 1, pitch600, kInf, kNoRowLimit,
       0x1p49, 16, true},
      {"stalled from the start", 0x1p60, pitch600, kInf, kNoRowLimit, 0x1p60, 0, true},
      // Pitch 3/16 in [2^49, 2^50), ulp 1/8: 1.5 ulps, a tie each time. From
      // an odd multiple the first step goes to the even one above (+1 ulp,
      // 2^49 + 3/8 + 1/8), then two ulps a step for good.
      {"ties round to even", 0x1p49 + 0.375, 0.1875, 0x1p49 + 0.5 + 10 * 0.25, kNoRowLimit,
       0x1p49 + 0.5 + 10 * 0.25, 11, false},
      // Below zero the heights move toward zero: just above -2^48 the ulp is
      // 1/32 and a pitch 1.35 ulps, so each step rounds to one ulp.
      {"below zero", -0x1p48, pitch600, -0x1p48 + 1, kNoRowLimit, -0x1p48 + 1, 32, false},
      {"exactly at the limit stops there", 0, 0.5, 2, kNoRowLimit, 2, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double y = c.start;
    const ScanRowRun run = StepScanRows(y, c.pitch, c.limit, c.maxRows);
    EXPECT_EQ(y, c.end);
    EXPECT_EQ(run.rows, c.rows);
    EXPECT_EQ(run.stalled, c.stalled);
  }
}

// Runs of a few thousand rows across zero, across binade ends, onto ties
// and into stalls, against stepping one by one: the same heights to the
// bit, the same row counts.
TEST(StepScanRows, MatchesStepsOneByOne) {
  const double pitches[] = {25.4 / 600,  25.4 / 254, 25.4, 25.4 / 300, 25.4 / 8,
                            25.4 / 1200, 0.1875,     0.75, 0.5};
  std::mt19937_64 random(151226);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int stalls = 0, jumps = 0;
  for (int round = 0; round < 40000; ++round) {
    const double pitch = pitches[random() % std::size(pitches)];
    // A start near zero, near a binade's end, or anywhere up to 2^60.
    double start;
    switch (random() % 3) {
      case 0:
        start = (unit(random) - 0.7) * pitch * 3000;
        break;
      case 1:
        start = std::ldexp(1.0, static_cast<int>(random() % 64) - 4) - pitch * (unit(random) * 2000 - 500);
        break;
      default:
        start = std::ldexp(1.0 + unit(random), static_cast<int>(random() % 64) - 4);
        break;
    }
    if (random() % 2) start = -start;
    const std::int64_t maxRows = 1 + static_cast<std::int64_t>(random() % 4000);
    double limit = random() % 3 == 0 ? kInf : start + pitch * unit(random) * 5000;
    if (random() % 8 == 0) limit = std::nextafter(start + pitch * (random() % 100), kInf);
    SCOPED_TRACE("round " + std::to_string(round));
    double fast = start, plain = start;
    const ScanRowRun run = StepScanRows(fast, pitch, limit, maxRows);
    const ScanRowRun expected = StepOneByOne(plain, pitch, limit, maxRows);
    ASSERT_TRUE(SameBits(fast, plain)) << std::hexfloat << start << " pitch " << pitch << " limit " << limit;
    ASSERT_EQ(run.rows, expected.rows);
    ASSERT_EQ(run.stalled, expected.stalled);
    stalls += run.stalled;
    jumps += run.work < run.rows;
  }
  // Both ways out of a run, and runs passed in fewer passes than rows.
  EXPECT_GT(stalls, 1000);
  EXPECT_GT(jumps, 10000);
}

// From -10^12 to where a step of 0.1 mm no longer moves a double (2^50):
// about 10^16 rows in a few hundred passes.
TEST(StepScanRows, PassesTheWholeRangeInFewPasses) {
  double y = -1e12;
  const ScanRowRun run = StepScanRows(y, 0.1, kInf, kNoRowLimit);
  EXPECT_TRUE(run.stalled);
  EXPECT_EQ(y, 0x1p50);
  EXPECT_GT(run.rows, 9'000'000'000'000'000);
  EXPECT_LT(run.work, 1000);
}

}  // namespace
