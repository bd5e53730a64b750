// Many scan rows at once: the height the fill reaches after a run of rows,
// exactly as its one rounded addition of the row pitch per row gives it.
#pragma once

#include <cstdint>

struct ScanRowRun {
  std::int64_t rows = 0;  // row steps taken
  bool stalled = false;   // a step no longer moves the height: the fill's last row
  std::int64_t work = 0;  // passes made, each constant time (at most a few per binade)
};

// Steps `scanY` by `scanY + pitchY` (double, rounded to nearest) as the fill
// does row after row, until the height reaches `limit` (!(scanY < limit)) or
// `maxRows` steps have been taken; stops without stepping where a step would
// leave the height unchanged. `pitchY` is positive and finite. The heights
// are the very ones stepping one row at a time gives, with the row count to
// match, but the cost follows the binades crossed, not the rows: between
// binade ends the rounded step is one fixed multiple of the binade's ulp.
ScanRowRun StepScanRows(double& scanY, double pitchY, double limit, std::int64_t maxRows);
