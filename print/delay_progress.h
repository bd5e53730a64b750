// Arithmetic of the delay between pages: shown times, the progress bar, seeking.
#pragma once

#include <cstdint>
#include <string>

// Tenths as seconds through RealToText (0.1 held in extended precision).
std::string TenthsAsSeconds(std::uint32_t tenths, char decimalSeparator);

// trunc(max * (elapsed / total)) in extended precision; total must be >= 1.
std::int32_t ProgressPosition(std::int32_t barMax, std::uint32_t DelayElapsed, std::uint32_t DelayTenths);

// trunc(x / barWidth * total) in extended precision, clipped to 0 .. UINT32_MAX.
std::uint32_t SeekDelayElapsed(std::int32_t x, std::int32_t barWidth, std::uint32_t DelayTenths);
