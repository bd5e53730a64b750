// Arithmetic of the delay between pages.
#include "print/delay_progress.h"

#include "model/text_numbers.h"
#include "print/truncate_toward_zero.h"

namespace {
// A tenth of a second as an extended constant: 3 tenths show as 0.3, where
// the double 0.1 would give 0.300000000000000017 before the 15-digit rounding.
constexpr long double kSecondsPerTenth = 0.1L;
}  // namespace

std::string TenthsAsSeconds(std::uint32_t tenths, char decimalSeparator) {
  return RealToText(static_cast<long double>(tenths) * kSecondsPerTenth, decimalSeparator);
}

std::int32_t ProgressPosition(std::int32_t barMax, std::uint32_t DelayElapsed, std::uint32_t DelayTenths) {
  const long double fraction = static_cast<long double>(DelayElapsed) / static_cast<long double>(DelayTenths);
  return TruncateToInt32(static_cast<long double>(barMax) * fraction);
}

std::uint32_t SeekDelayElapsed(std::int32_t x, std::int32_t barWidth, std::uint32_t DelayTenths) {
  const long double fraction = static_cast<long double>(x) / static_cast<long double>(barWidth);
  return TruncateToUint32(fraction * static_cast<long double>(DelayTenths));
}
