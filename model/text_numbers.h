// Number <-> text conversions every field, label and message goes through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// General format with 15 significant digits: fixed for decimal exponents
// -3 <= e <= 15 (value written 0.d1d2... x 10^e), otherwise scientific as
// 1E-5 or 1.5E20; trailing zeros dropped; INF, -INF, NAN; -0 is written 0.
// The exact binary value is rounded to nearest (an exact tie to even), and the
// exponent is taken after that rounding, so 999999999999999.9 is 1E15. A
// float must be widened exactly by the caller (0.1f shows as 0.100000001490116).
std::string RealToText(long double value, char decimalSeparator = '.');

// Leading white space, an optional sign, then decimal digits up to the first
// other character; 0 when there are no digits. Values beyond the signed
// 32-bit range saturate at its ends.
std::int32_t TextToInt(std::string_view text);

// The longest leading plain decimal number (period as decimal point whatever
// the locale, optional sign and exponent); 0 when none. Overflow gives an
// infinity of the right sign, underflow a zero.
double TextToReal(std::string_view text);
