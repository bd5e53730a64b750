#include "model/text_numbers.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

struct RealCase {
  long double value;
  char separator;
  const char* expected;
};

TEST(RealToText, GeneralFormatWithFifteenDigits) {
  const RealCase cases[] = {
      // 0.1f is 0.100000001490116119384765625: the 16th digit is 1, so 15 digits end in ...116.
      {0.1f, '.', "0.100000001490116"},
      // 10.1f - 0.1f in double is exactly 10.000000379979610443115234375.
      {static_cast<double>(10.1f) - static_cast<double>(0.1f), '.', "10.0000003799796"},
      {10, '.', "10"},
      {20.0f, '.', "20"},
      {123.456, '.', "123.456"},
      {-123.456, '.', "-123.456"},
      {0.5, '.', "0.5"},
      // 1/3 has only 3s: 15 of them; 2/3 rounds its 15th digit up.
      {1.0 / 3.0, '.', "0.333333333333333"},
      {2.0 / 3.0, '.', "0.666666666666667"},
      // 0.0001 = 0.1 x 10^-3: the smallest e still written fixed.
      {0.0001, '.', "0.0001"},
      {0.00012345, '.', "0.00012345"},
      {0.0005, '.', "0.0005"},
      {0.001, '.', "0.001"},
      // 0.00001 = 0.1 x 10^-4: scientific, no plus sign, no leading zeros in the exponent.
      {0.00001, '.', "1E-5"},
      {0.000012345, '.', "1.2345E-5"},
      {-2.5e-7, '.', "-2.5E-7"},
      // 999999999999999 = 0.999999999999999 x 10^15: the largest e written fixed.
      {999999999999999.0, '.', "999999999999999"},
      {100000000000000.0, '.', "100000000000000"},
      {123456789012345.0, '.', "123456789012345"},
      // 1e15 = 0.1 x 10^16: sixteen integer digits no longer fit, so scientific.
      {1e15, '.', "1E15"},
      {1e16, '.', "1E16"},
      {1.5e20, '.', "1.5E20"},
      // The double is 999999999999999.875; to 15 digits it carries to
      // 1000000000000000 = 0.1 x 10^16, which is past the fixed range.
      {999999999999999.9, '.', "1E15"},
      // 0.000999999999999999999 rounds up to 0.001 = 0.1 x 10^-2: fixed after the carry.
      {0.000999999999999999999L, '.', "0.001"},
      // 9.9999999999999999e-5 carries to 1E-4 = 0.1 x 10^-3: fixed.
      {0.000099999999999999999L, '.', "0.0001"},
      {1e300, '.', "1E300"},
      {1e4000L, '.', "1E4000"},
      {-1e-4000L, '.', "-1E-4000"},
      {0.0, '.', "0"},
      {-0.0, '.', "0"},
      {1.5, ',', "1,5"},
      {-0.25, ',', "-0,25"},
      {1.5e20, ',', "1,5E20"},
      {0.0001, ',', "0,0001"},
      {std::numeric_limits<long double>::infinity(), '.', "INF"},
      {-std::numeric_limits<long double>::infinity(), '.', "-INF"},
      {std::numeric_limits<long double>::quiet_NaN(), '.', "NAN"},
      {-std::numeric_limits<long double>::quiet_NaN(), '.', "NAN"},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(RealToText(c.value, c.separator), c.expected);
  }
}

struct IntCase {
  const char* text;
  std::int32_t expected;
};

TEST(TextToInt, LeadingDigitsWithSaturation) {
  const IntCase cases[] = {
      {"", 0},
      {"42", 42},
      {"  42", 42},
      {"\t\n 7", 7},
      {"-17x", -17},
      {"+8", 8},
      {"abc", 0},
      {"-", 0},
      {"+", 0},
      {"1 2", 1},
      {"3.9", 3},
      {"0x10", 0},
      {"007", 7},
      {"- 5", 0},
      {"2147483647", 2147483647},
      // Beyond the 32-bit range the value stops at its ends instead of wrapping.
      {"2147483648", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-2147483649", -2147483647 - 1},
      {"99999999999999999999999", 2147483647},
      {"-99999999999999999999999", -2147483647 - 1},
      {"4294967296", 2147483647},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToInt(c.text), c.expected);
  }
}

struct RealParseCase {
  const char* text;
  double expected;
};

TEST(TextToReal, LongestLeadingPlainDecimal) {
  const double inf = std::numeric_limits<double>::infinity();
  const RealParseCase cases[] = {
      {"", 0},
      {"1.5", 1.5},
      {"  -2.25e2xyz", -225},
      {"+3", 3},
      {"1.", 1},
      {".5", 0.5},
      {"-.5", -0.5},
      // An exponent marker without digits is not part of the number.
      {"1e", 1},
      {"1e+", 1},
      {"1E-", 1},
      {"2E-3", 0.002},
      {"2e+3", 2000},
      {"-", 0},
      {".", 0},
      {"-.", 0},
      {"e5", 0},
      {"abc", 0},
      // A comma is never a decimal point here, whatever the locale.
      {"1,5", 1},
      {"1.5.6", 1.5},
      // No infinities, not-a-numbers or hexadecimal: only their leading digits count.
      {"inf", 0},
      {"-nan", 0},
      {"0x1p3", 0},
      {"00012", 12},
      {"0.1", 0.1},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e99999999999999999999", inf},
      {"0.0001e310", 1e306},
      {"1e-400", 0},
      {"123456789e-400", 0},
      {"0.001e-400", 0},
      // Subnormal results are kept, not flushed.
      {"1e-310", 1e-310},
  };
  for (const RealParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToReal(c.text), c.expected);
  }
}

TEST(TextToReal, NegativeUnderflowIsNegativeZero) {
  const double value = TextToReal("-1e-400");
  EXPECT_EQ(value, 0.0);
  EXPECT_TRUE(std::signbit(value));
}

}  // namespace
