// The walk must give exactly what stepping one at a time gives.
#include "print/height_walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "print/slice_sequence.h"

namespace {

std::uint64_t Bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The literal loop: test the limit, step, count.
HeightWalk StepOneByOne(double start, float increment, SliceDirection direction, std::uint64_t maxSteps,
                        const WalkLimit& limit) {
  HeightWalk walk{start, 0, false};
  while (walk.steps < maxSteps) {
    if (limit.active && !(limit.above ? walk.height > limit.bound : walk.height < limit.bound)) break;
    const double next = StepSliceHeight(walk.height, increment, direction);
    if (Bits(next) == Bits(walk.height)) {
      walk.stuck = true;
      break;
    }
    walk.height = next;
    ++walk.steps;
  }
  return walk;
}

void ExpectSameAsStepping(double start, float increment, SliceDirection direction, std::uint64_t maxSteps,
                          const WalkLimit& limit) {
  const HeightWalk fast = WalkSliceHeight(start, increment, direction, maxSteps, limit);
  const HeightWalk slow = StepOneByOne(start, increment, direction, maxSteps, limit);
  EXPECT_EQ(Bits(fast.height), Bits(slow.height)) << fast.height << " vs " << slow.height;
  EXPECT_EQ(fast.steps, slow.steps);
  EXPECT_EQ(fast.stuck, slow.stuck);
}

// Increments of k half-units of the last place of doubles in [64, 128)
// (2^-46): odd k rounds every step on a tie, so the movement depends on the
// last bit of the running value and alternates.
TEST(WalkSliceHeight, TiesToEvenMatchStepping) {
  for (int k = 1; k <= 9; ++k) {
    for (double start : {100.0, 100.0 + std::ldexp(1.0, -46), -100.0, 127.9}) {
      for (SliceDirection direction : {SliceDirection::FromTop, SliceDirection::FromBottom}) {
        SCOPED_TRACE(testing::Message() << "k " << k << " start " << start);
        const float increment = static_cast<float>(std::ldexp(k, -47));
        ExpectSameAsStepping(start, increment, direction, 50000, WalkLimit{});
      }
    }
  }
}

// Crossing binades, zero and limits in both directions, with increments
// that are a few last places of the values walked over.
TEST(WalkSliceHeight, RandomWalksMatchStepping) {
  std::mt19937_64 random(20240615);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int trial = 0; trial < 400; ++trial) {
    const double start = std::ldexp(unit(random) * 2 - 1, static_cast<int>(unit(random) * 12) - 4);
    const float increment = static_cast<float>(std::ldexp(1 + unit(random), -static_cast<int>(unit(random) * 50)));
    const SliceDirection direction = trial % 2 ? SliceDirection::FromTop : SliceDirection::FromBottom;
    WalkLimit limit;
    if (trial % 3) limit = {true, start + (unit(random) * 2 - 1) * 4, trial % 4 < 2};
    const std::uint64_t maxSteps = static_cast<std::uint64_t>(unit(random) * 30000);
    SCOPED_TRACE(testing::Message() << "start " << start << " increment " << increment << " trial " << trial);
    ExpectSameAsStepping(start, increment, direction, maxSteps, limit);
  }
}

// Long walks where almost every step is jumped over.
TEST(WalkSliceHeight, LongWalksMatchStepping) {
  struct Case {
    double start;
    float increment;
    SliceDirection direction;
    std::uint64_t maxSteps;
    WalkLimit limit;
  };
  const Case cases[] = {
      {100.0, 1e-4f, SliceDirection::FromTop, UINT64_MAX, {true, 0.0, true}},
      {0.0, 1e-4f, SliceDirection::FromBottom, UINT64_MAX, {true, 100.0, false}},
      {-3.7, 3.3e-5f, SliceDirection::FromBottom, UINT64_MAX, {true, 12.9, false}},
      {1e6, 0.01f, SliceDirection::FromTop, 2000001, {}},
      {0.5, -2e-6f, SliceDirection::FromTop, 1500000, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " increment " << c.increment);
    ExpectSameAsStepping(c.start, c.increment, c.direction, c.maxSteps, c.limit);
  }
}

TEST(WalkSliceHeight, StopsWhenAStepChangesNothing) {
  // 1e-30 is far below the last place of 10 (1.8e-15).
  const HeightWalk walk = WalkSliceHeight(10.0, 1e-30f, SliceDirection::FromTop, UINT64_MAX, WalkLimit{});
  EXPECT_TRUE(walk.stuck);
  EXPECT_EQ(walk.steps, 0u);
  EXPECT_EQ(walk.height, 10.0);
}

// 2^-47 is half a last place of 100: from the even 100 the tie goes back to
// 100; from the odd neighbour above it goes down to the even 100 once.
TEST(WalkSliceHeight, HalfALastPlaceStopsAtTheEvenValue) {
  const float half = static_cast<float>(std::ldexp(1.0, -47));
  const HeightWalk fromOdd =
      WalkSliceHeight(100.0 + std::ldexp(1.0, -46), half, SliceDirection::FromTop, 1000, WalkLimit{});
  EXPECT_EQ(fromOdd.steps, 1u);
  EXPECT_TRUE(fromOdd.stuck);
  EXPECT_EQ(fromOdd.height, 100.0);
}

}  // namespace
