#include "print/delay_progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct SecondsCase {
  std::uint32_t tenths;
  char separator;
  const char* expected;
};

// tenths x 0.1 rounded to 15 significant digits: the extended 0.1 leaves no
// trace there (3 tenths is 0.3, not 0.300000000000000017).
const SecondsCase kSecondsCases[] = {
    {0, '.', "0"},         {1, '.', "0.1"},        {3, '.', "0.3"},   {15, '.', "1.5"},
    {99, '.', "9.9"},      {100, '.', "10"},       {1, ',', "0,1"},   {15, ',', "1,5"},
    {4294967295u, '.', "429496729.5"},
};

TEST(TenthsAsSeconds, Table) {
  for (const SecondsCase& c : kSecondsCases) {
    SCOPED_TRACE(c.tenths);
    EXPECT_EQ(TenthsAsSeconds(c.tenths, c.separator), c.expected);
  }
}

struct SeekCase {
  std::int32_t x;
  std::uint32_t DelayTenths;
  std::uint32_t elapsed;  // trunc(x / 449 * delay)
  std::int32_t bar;       // trunc(448 * (elapsed / delay))
};

// The bar is 449 pixels wide with a maximum of 448.
const SeekCase kSeekCases[] = {
    {0, 100, 0, 0},
    {448, 100, 99, 443},  // 99.78 tenths; 443.52
    {224, 100, 49, 219},  // 49.89; 219.52
    {449, 100, 100, 448},
    {448, 1, 0, 0},       // 0.998
    {1, 4294967295u, 9565628, 0},  // 4294967295 / 449 = 9565628.72; 448 * 0.00223 = 0.998
    {-5, 100, 0, 0},      // left of the bar: clipped, not wrapped
};

TEST(SeekDelayElapsed, ClickOnTheBar) {
  for (const SeekCase& c : kSeekCases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " delay " << c.DelayTenths);
    const std::uint32_t elapsed = SeekDelayElapsed(c.x, 449, c.DelayTenths);
    EXPECT_EQ(elapsed, c.elapsed);
    EXPECT_EQ(ProgressPosition(448, elapsed, c.DelayTenths), c.bar);
  }
}

struct ProgressCase {
  std::uint32_t elapsed, DelayTenths;
  std::int32_t expected;
};

const ProgressCase kProgressCases[] = {
    {0, 100, 0}, {1, 100, 4}, {50, 100, 224}, {100, 100, 448}, {1, 3, 149},  // 149.33
    {2, 3, 298},                                                            // 298.67
    {150, 100, 672},  // a delay shortened below the count: past the end, not clipped to Max
};

TEST(ProgressPosition, Table) {
  for (const ProgressCase& c : kProgressCases) {
    SCOPED_TRACE(testing::Message() << c.elapsed << " of " << c.DelayTenths);
    EXPECT_EQ(ProgressPosition(448, c.elapsed, c.DelayTenths), c.expected);
  }
}

}  // namespace
