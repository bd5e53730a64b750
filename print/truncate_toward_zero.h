// Truncation toward zero of extended-precision results into 32-bit integers.
//
// Every real-to-integer conversion of the print job truncates toward zero.
// A plain cast is undefined for NaN, infinities and out-of-range values, so
// these clip instead: out-of-range values go to the nearer end of the range
// and NaN gives 0. Every in-range result is exactly the cast's.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

inline std::int32_t TruncateToInt32(long double value) {
  if (std::isnan(value)) return 0;
  // Everything strictly between these two truncates into the range.
  if (value <= -2147483649.0L) return std::numeric_limits<std::int32_t>::min();
  if (value >= 2147483648.0L) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

inline std::uint32_t TruncateToUint32(long double value) {
  if (std::isnan(value) || value <= -1.0L) return 0;
  if (value >= 4294967296.0L) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}
