// Names of the files a folder output writes, one per sheet, so that they sort.
#pragma once

#include <cstdint>
#include <string>

// "slice-0012" style: the number zero-padded to `digits`.
std::string NumberedName(std::uint32_t number, int digits);
// Decimal digits of the largest number, at least 4.
int NumberDigits(std::uint32_t largest);
