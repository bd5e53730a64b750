#include "slicer/scan_row_steps.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace {

constexpr std::int64_t kTwo52 = std::int64_t{1} << 52;
constexpr std::int64_t kTwo53 = std::int64_t{1} << 53;

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return a / b + (a % b != 0 ? 1 : 0); }

// Takes n >= 1 steps at once where every one of them stays in the binade of
// |scanY| (so each rounds on the same grid of ulps u) and returns n; 0 where
// that cannot be shown, and the caller steps once the plain way. With
// |scanY| = m u and pitch = (k + f) u, each step moves m by k (f < 1/2) or
// k + 1 (f > 1/2); on a tie it rounds to an even m, which takes one step
// from an odd m and then k or k + 1, whichever is even, for good. Going up
// from below zero, m shrinks by the same amounts.
std::int64_t StepsWithinBinade(double& scanY, double pitch, double limit, std::int64_t maxRows) {
  if (!(scanY < limit) || !std::isfinite(scanY) || std::fabs(scanY) < DBL_MIN) return 0;
  int exponent;
  std::frexp(std::fabs(scanY), &exponent);  // |scanY| in [2^(exponent-1), 2^exponent)
  const int scale = 53 - exponent;          // u = 2^-scale
  const double units = std::ldexp(pitch, scale);
  if (!(units < 0x1p52)) return 0;  // the step leaves the binade at once
  const double whole = std::floor(units), fraction = units - whole;
  const std::int64_t k = static_cast<std::int64_t>(whole);
  const std::int64_t m = static_cast<std::int64_t>(std::ldexp(std::fabs(scanY), scale));
  std::int64_t step;
  if (fraction < 0.5) {
    step = k;
  } else if (fraction > 0.5) {
    step = k + 1;
  } else {
    if (m % 2 != 0) return 0;
    step = k % 2 == 0 ? k : k + 1;
  }
  if (step == 0) return 0;  // no movement: the plain step reports the stall

  std::int64_t n;
  if (scanY > 0) {
    // Every exact sum m_j u + pitch must stay below 2^53 u, the binade's end.
    const std::int64_t room = kTwo53 - m - k - 1;
    if (room < 0) return 0;
    n = room / step + 1;
    const double limitUnits = std::ldexp(limit, scale);
    if (limitUnits < 0x1p62)
      n = std::min(n, CeilDiv(static_cast<std::int64_t>(std::ceil(limitUnits)) - m, step));
  } else {
    // Every exact sum -(m_j u - pitch) must stay at or above 2^52 u in size.
    const std::int64_t room = m - k - 1 - kTwo52;
    if (room < 0) return 0;
    n = room / step + 1;
    if (limit < 0) {
      const std::int64_t reached = static_cast<std::int64_t>(std::floor(std::ldexp(-limit, scale)));
      n = std::min(n, CeilDiv(m - reached, step));
    }
  }
  n = std::min(n, maxRows);
  const std::int64_t moved = scanY > 0 ? m + n * step : m - n * step;
  scanY = std::copysign(std::ldexp(static_cast<double>(moved), -scale), scanY);
  return n;
}

}  // namespace

ScanRowRun StepScanRows(double& scanY, double pitchY, double limit, std::int64_t maxRows) {
  ScanRowRun run;
  while (run.rows < maxRows) {
    ++run.work;
    const std::int64_t jumped = StepsWithinBinade(scanY, pitchY, limit, maxRows - run.rows);
    if (jumped > 0) {
      run.rows += jumped;
    } else {
      const double next = scanY + pitchY;
      if (next == scanY) {
        run.stalled = true;
        break;
      }
      scanY = next;
      ++run.rows;
    }
    if (!(scanY < limit)) break;
  }
  return run;
}
