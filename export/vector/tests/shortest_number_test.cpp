// The fast shortest-number text against std::to_chars, which defines it:
// the documents' bytes must not change.
#include "export/vector/shortest_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>

namespace {

std::string Fast(double value) {
  char text[kShortestNumberChars];
  return std::string(text, WriteShortestNumber(text, value));
}

std::string Reference(double value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Where the notation would switch, at both ends of the fast range and
// around it; integers; the smallest and largest doubles.
TEST(ShortestNumberTest, EdgesAgreeWithToChars) {
  const double cases[] = {0.0,     -0.0,       1.0,       -1.0,
                          0.1,     0.001,      0.00101,   0.0010100000000000001,
                          0.0001,  0.0005,     0.000123,  1e-5,
                          1e-7,    99000,      98999.999, 99000.00000000001,
                          10000,   12000,      100000,    1e15,
                          1e16,    123456789,  5e-324,    1.7976931348623157e308,
                          210,     297,        25.4 / 3,  0.16933333333333334,
                          1.0 / 3, -98765.4321};
  for (const double value : cases) EXPECT_EQ(Fast(value), Reference(value)) << Reference(value);
}

// Sheet coordinates are floats plus a double offset: millions of them, and
// random bit patterns over every exponent.
TEST(ShortestNumberTest, RandomValuesAgreeWithToChars) {
  std::mt19937_64 random(20261215);
  std::uniform_real_distribution<float> model(-500.0f, 500.0f);
  std::uniform_real_distribution<double> offset(-300.0, 300.0);
  for (int i = 0; i < 2000000; ++i) {
    const double value = static_cast<double>(model(random)) + offset(random);
    ASSERT_EQ(Fast(value), Reference(value));
  }
  for (int i = 0; i < 2000000; ++i) {
    const double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    ASSERT_EQ(Fast(value), Reference(value));
  }
  // Short decimals, where the digits end early and zeros fill the rest.
  for (int i = 0; i < 200000; ++i) {
    const double value = static_cast<double>(static_cast<std::int64_t>(random() % 20000001) - 10000000) /
                         std::pow(10.0, static_cast<int>(random() % 9));
    ASSERT_EQ(Fast(value), Reference(value));
  }
}

}  // namespace
