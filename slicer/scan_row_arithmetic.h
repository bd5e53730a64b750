// The numbers of one scan row: where a segment crosses it, and the safe
// conversion of row and column positions to integers.
#pragma once

#include <cstdint>

#include "slicer/segment.h"

inline constexpr double kMillimetresPerInch = 25.4;

// Where segment `s` crosses the row at height `ScanY`; the caller ensures
// lowY <= ScanY < highY. Measured from the lower end (the end that counts on
// a row), with dy, t and x each rounded to float, as the pages have always
// been drawn; everything between in double.
inline float CrossingX(const Segment& s, double ScanY) {
  const bool firstIsLow = s.y1 < s.y2;
  const float loX = firstIsLow ? s.x1 : s.x2, loY = firstIsLow ? s.y1 : s.y2;
  const float hiX = firstIsLow ? s.x2 : s.x1, hiY = firstIsLow ? s.y2 : s.y1;
  const float dy = static_cast<float>(static_cast<double>(hiY) - loY);
  const float t = static_cast<float>((ScanY - loY) / dy);
  return static_cast<float>((static_cast<double>(hiX) - loX) * t + loX);
}

// Truncation toward zero; beyond +-2^62 the value clips there, far outside
// any page, so a row counted on from it can never wrap into the page. The
// caller excludes NaN.
inline std::int64_t TruncateToInt64Clipped(double v) {
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  if (v >= kLimit) return std::int64_t{1} << 62;
  if (v <= -kLimit) return -(std::int64_t{1} << 62);
  return static_cast<std::int64_t>(v);
}

// Truncation toward zero, saturating at the 32-bit range (every column
// there is already outside the page). The caller excludes NaN.
inline std::int32_t TruncateToInt32Clipped(double v) {
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}
