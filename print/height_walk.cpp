// Many steps of the running slice height at once.
#include "print/height_walk.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "print/slice_sequence.h"

double StepSliceHeight(double height, float SliceIncrement, SliceDirection direction) {
  const long double h = height;
  const long double increment = SliceIncrement;
  return static_cast<double>(direction == SliceDirection::FromTop ? h - increment : h + increment);
}

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool KeepsGoing(const WalkLimit& limit, double h) {
  if (!limit.active) return true;
  return limit.above ? h > limit.bound : h < limit.bound;
}

constexpr std::int64_t kBinadeLow = std::int64_t{1} << 52;   // 2^e in units of the binade's last place
constexpr std::int64_t kBinadeHigh = std::int64_t{1} << 53;  // 2^(e+1)

// A binade of doubles, the values in it counted in units of its last place.
struct Binade {
  int e = 0;              // magnitudes in [2^e, 2^(e+1))
  bool negative = false;  // the sign of the values walked
  bool growing = false;   // whether steps move away from zero
  long double deltaUnits = 0;  // |increment| in units (exact: long double has the exponent range)

  std::int64_t Units(double y) const { return static_cast<std::int64_t>(std::ldexp(std::fabs(y), 52 - e)); }
  double Value(std::int64_t units) const {
    const double magnitude = std::ldexp(static_cast<double>(units), e - 52);
    return negative ? -magnitude : magnitude;
  }
  // A step from `units` has its exact sum inside [2^e, 2^(e+1)].
  bool StepStaysInside(std::int64_t units) const {
    if (units < kBinadeLow || units >= kBinadeHigh) return false;
    const std::int64_t room = growing ? kBinadeHigh - units : units - kBinadeLow;
    return static_cast<long double>(room) >= deltaUnits;
  }
  bool KeepsGoing(const WalkLimit& limit, std::int64_t units) const {
    if (!limit.active) return true;
    const long double value = negative ? -static_cast<long double>(units) : static_cast<long double>(units);
    const long double bound = std::ldexp(static_cast<long double>(limit.bound), 52 - e);
    return limit.above ? value > bound : value < bound;
  }
};

// recent[0] -> recent[1] -> recent[2] -> recent[3] were single steps and the
// walk may go on from recent[3]. On success `landed` is the value after
// `pairs` more pairs of steps, each the same as taking them one by one.
bool TryJump(const double recent[4], double delta, std::uint64_t stepsLeft, const WalkLimit& limit,
             double& landed, std::uint64_t& pairs) {
  const double y0 = recent[0];
  if (!std::isfinite(y0) || !(std::fabs(y0) >= DBL_MIN)) return false;
  Binade binade;
  std::frexp(y0, &binade.e);
  binade.e -= 1;
  binade.negative = std::signbit(y0);
  binade.growing = binade.negative == (delta < 0);
  binade.deltaUnits = std::ldexp(std::fabs(static_cast<long double>(delta)), 52 - binade.e);
  for (int i = 1; i < 4; ++i) {
    if (!std::isfinite(recent[i]) || std::signbit(recent[i]) != binade.negative) return false;
    if (std::fabs(recent[i]) > std::ldexp(1.0, binade.e + 1)) return false;
  }
  std::int64_t units[4];
  for (int i = 0; i < 4; ++i) units[i] = binade.Units(recent[i]);
  // The warm-up step from recent[0] puts the last bit into its cycle; the
  // next two give the movement of a pair. All three must share the stretch,
  // and the stretch narrows along the walk, so checking the first and the
  // last start is enough.
  if (!binade.StepStaysInside(units[0]) || !binade.StepStaysInside(units[2])) return false;
  const std::int64_t pair = units[3] - units[1];
  if (binade.growing ? pair <= 0 : pair >= 0) return false;
  const std::int64_t pairUnits = binade.growing ? pair : -pair;

  // A jump of m pairs is sound when its landing value could still start a
  // step inside the stretch and still satisfies the limit: every start
  // skipped over lies between recent[3] and that value.
  auto landing = [&](std::uint64_t m) {
    const std::int64_t moved = static_cast<std::int64_t>(m) * pairUnits;
    return binade.growing ? units[3] + moved : units[3] - moved;
  };
  auto sound = [&](std::uint64_t m) {
    const std::int64_t u = landing(m);
    return binade.StepStaysInside(u) && binade.KeepsGoing(limit, u);
  };
  std::uint64_t low = 0;
  std::uint64_t high = stepsLeft / 2;
  const std::uint64_t widest = static_cast<std::uint64_t>(kBinadeHigh / pairUnits);
  if (high > widest) high = widest;
  while (low < high) {
    const std::uint64_t mid = low + (high - low + 1) / 2;
    if (sound(mid))
      low = mid;
    else
      high = mid - 1;
  }
  if (low == 0) return false;
  pairs = low;
  landed = binade.Value(landing(low));
  return true;
}

}  // namespace

HeightWalk WalkSliceHeight(double start, float SliceIncrement, SliceDirection direction, std::uint64_t maxSteps,
                           const WalkLimit& limit) {
  const double delta =
      direction == SliceDirection::FromTop ? -static_cast<double>(SliceIncrement) : SliceIncrement;
  const bool mayJump = std::isfinite(SliceIncrement) && SliceIncrement != 0;
  HeightWalk walk{start, 0, false};
  double recent[4] = {start, 0, 0, 0};
  int known = 1;
  while (walk.steps < maxSteps && KeepsGoing(limit, walk.height)) {
    // Every value after a NaN is a NaN; which one does not matter to anyone.
    if (std::isnan(walk.height)) {
      walk.stuck = true;
      return walk;
    }
    const double next = StepSliceHeight(walk.height, SliceIncrement, direction);
    // A step is a function of the value alone: once it changes nothing,
    // nothing after it changes anything either.
    if (SameBits(next, walk.height)) {
      walk.stuck = true;
      return walk;
    }
    walk.height = next;
    ++walk.steps;
    if (known == 4) {
      recent[0] = recent[1];
      recent[1] = recent[2];
      recent[2] = recent[3];
      recent[3] = next;
    } else {
      recent[known++] = next;
    }
    if (mayJump && known == 4 && maxSteps - walk.steps >= 4 && KeepsGoing(limit, next)) {
      double landed = 0;
      std::uint64_t pairs = 0;
      if (TryJump(recent, delta, maxSteps - walk.steps, limit, landed, pairs)) {
        walk.height = landed;
        walk.steps += 2 * pairs;
        recent[0] = landed;
        known = 1;
      }
    }
  }
  return walk;
}
