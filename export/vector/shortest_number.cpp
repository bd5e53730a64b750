#include "export/vector/shortest_number.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The shortest, nearest digits are the same whichever correct method finds
// them (std::to_chars uses Ryu, fmt's Dragonbox is about twice as fast);
// what std::to_chars adds is the choice of notation: the shorter text, fixed
// on a tie. For decimal exponents -3 to 4 that is fixed whatever the digits,
// so there the digits are laid out here, with a margin, and std::to_chars
// writes everything else.
constexpr double kFixedFrom = 1.01e-3, kFixedBelow = 9.9e4;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void WritePair(char* at, std::uint32_t n) { std::memcpy(at, kDigitPairs + 2 * n, 2); }

// Exactly eight digits of `n` < 10^8, leading zeros included, in 32-bit steps.
void WriteEightDigits(char* at, std::uint32_t n) {
  const std::uint32_t high = n / 10000, low = n % 10000;
  WritePair(at, high / 100);
  WritePair(at + 2, high % 100);
  WritePair(at + 4, low / 100);
  WritePair(at + 6, low % 100);
}

// Writes `n`'s decimal digits ending just before `end`; returns where they
// start. The significands have at most 17 digits: eight at a time in 32 bits.
char* WriteDigitsBackwards(char* end, std::uint64_t n) {
  while (n >= 100000000) {
    end -= 8;
    WriteEightDigits(end, static_cast<std::uint32_t>(n % 100000000));
    n /= 100000000;
  }
  auto small = static_cast<std::uint32_t>(n);
  while (small >= 100) {
    end -= 2;
    WritePair(end, small % 100);
    small /= 100;
  }
  if (small >= 10) {
    end -= 2;
    WritePair(end, small);
  } else {
    *--end = static_cast<char>('0' + small);
  }
  return end;
}

}  // namespace

// In the fast range the text is at most 23 characters (a sign, "0.00" and 17
// digits, or 5 digits before the point), so the copies below move a fixed
// 24 bytes, which the compiler inlines, and only the length counts.
char* WriteShortestNumber(char* out, double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude >= kFixedFrom && magnitude < kFixedBelow))
    return std::to_chars(out, out + kShortestNumberChars, value).ptr;
  const auto decimal = fmt::detail::dragonbox::to_decimal(value);  // significand * 10^exponent
  char digits[48] = {};                                            // the fixed copies read past the digits
  char* const end = digits + 24;
  const char* first = WriteDigitsBackwards(end, decimal.significand);
  const int count = static_cast<int>(end - first);
  if (value < 0) *out++ = '-';
  if (decimal.exponent >= 0) {  // a whole number: at most 5 digits with the zeros
    std::memcpy(out, first, 24);
    out += count;
    std::memcpy(out, "00000000", 8);
    return out + decimal.exponent;
  }
  const int whole = count + decimal.exponent;  // digits before the point, at most 5
  if (whole > 0) {
    std::memcpy(out, first, 24);
    out[whole] = '.';
    std::memcpy(out + whole + 1, first + whole, 24);
    return out + count + 1;
  }
  std::memcpy(out, "0.000000", 8);  // at most "0.00" before the digits
  out += 2 - whole;
  std::memcpy(out, first, 24);
  return out + count;
}
