#include "model/text_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace {

constexpr int kSignificantDigits = 15;
// Fixed notation while the value written as 0.d1d2... x 10^e has e in this range.
constexpr int kFixedLowestE = -3;
constexpr int kFixedHighestE = 15;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

}  // namespace

std::string RealToText(long double value, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Negative zero is still zero to the user.
  if (value == 0) return "0";

  // glibc writes the exact binary value correctly rounded to 15 significant
  // digits (ties to even), so a carry such as 9.99...95 -> 1.00...0E+n is
  // already folded into the exponent: "d.dddddddddddddde[+-]x".
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*Le", kSignificantDigits - 1, std::fabs(value));

  char digits[kSignificantDigits];
  int count = 0;
  const char* p = buffer;
  for (; *p != 'e'; ++p)
    if (IsDigit(*p)) digits[count++] = *p;
  const int exponent10 = std::atoi(p + 1);  // value = d.ddd x 10^exponent10
  while (count > 1 && digits[count - 1] == '0') --count;

  std::string text;
  if (value < 0) text += '-';
  const int e = exponent10 + 1;  // value = 0.ddd x 10^e
  if (e >= kFixedLowestE && e <= kFixedHighestE) {
    if (e <= 0) {
      text += '0';
      text += decimalSeparator;
      text.append(static_cast<std::size_t>(-e), '0');
      text.append(digits, static_cast<std::size_t>(count));
    } else {
      for (int i = 0; i < e; ++i) text += i < count ? digits[i] : '0';
      if (count > e) {
        text += decimalSeparator;
        text.append(digits + e, static_cast<std::size_t>(count - e));
      }
    }
  } else {
    text += digits[0];
    if (count > 1) {
      text += decimalSeparator;
      text.append(digits + 1, static_cast<std::size_t>(count - 1));
    }
    text += 'E';
    text += std::to_string(exponent10);
  }
  return text;
}

std::int32_t TextToInt(std::string_view text) {
  std::size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  // Accumulate the magnitude in 64 bits and stop growing once it is past
  // every 32-bit value, so any number of digits saturates instead of wrapping.
  constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i)
    if (magnitude <= kCap) magnitude = magnitude * 10 + (text[i] - '0');

  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (signedValue < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(signedValue);
}

double TextToReal(std::string_view text) {
  std::size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  // Find the longest leading plain decimal number by hand: from_chars would
  // also take "inf", "nan" and would not take a leading '+'.
  const std::size_t start = i;
  std::size_t mantissaDigits = 0;
  // Decimal position of the first significant digit relative to the point:
  // > 0 for a value >= 1, <= 0 for a pure fraction; decides overflow vs underflow.
  std::int64_t leadingPosition = 0;
  bool seenSignificant = false;
  for (; i < text.size() && IsDigit(text[i]); ++i, ++mantissaDigits) {
    if (text[i] != '0') seenSignificant = true;
    if (seenSignificant) ++leadingPosition;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++mantissaDigits) {
      if (seenSignificant) continue;
      if (text[i] != '0') seenSignificant = true; else --leadingPosition;
    }
  }
  if (mantissaDigits == 0) return 0.0;  // "", "-", ".", "e5": no number
  if (!seenSignificant) return negative ? -0.0 : 0.0;

  std::size_t end = i;
  std::int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negativeExponent = text[j++] == '-';
    if (j < text.size() && IsDigit(text[j])) {
      for (; j < text.size() && IsDigit(text[j]); ++j)
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[j] - '0');
      if (negativeExponent) exponent = -exponent;
      end = j;  // "1e" and "1e+" stop before the 'e'
    }
  }

  double magnitude = 0.0;
  const auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, magnitude);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value untouched here; the decimal position of the
    // first significant digit tells a too-large number from a too-small one.
    magnitude = leadingPosition + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -magnitude : magnitude;
}
