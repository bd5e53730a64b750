// Many steps of the running slice height at once, with the result of taking
// them one by one.
//
// A step adds or subtracts the float increment in extended precision and
// rounds to double. Inside one binade of doubles, as long as every exact sum
// stays in it, a step's movement depends only on the last bit of the running
// value (a tie when rounding to double goes to the even neighbour), so after
// one step the movements repeat with a period of at most two. The walk takes
// single steps, and whenever the last three of them lie in such a stretch it
// jumps over as many pairs of steps as stay inside it. Results are identical
// to stepping, bit for bit; the cost grows with the number of binades
// crossed, not with the number of steps.
#pragma once

#include <cstdint>

#include "slicer/segment.h"

// Where a walk stops: while `active`, it goes on only while the running value
// lies above `bound` (`above`) or below it.
struct WalkLimit {
  bool active = false;
  double bound = 0;
  bool above = true;
};

struct HeightWalk {
  double height = 0;       // the running value where the walk stopped
  std::uint64_t steps = 0; // steps taken
  bool stuck = false;      // a step left the value unchanged, so every further step would too
};

// Steps from `start` until `maxSteps` steps are made, the limit (tested
// before each step) stops it, or a step would leave the value unchanged.
HeightWalk WalkSliceHeight(double start, float SliceIncrement, SliceDirection direction, std::uint64_t maxSteps,
                           const WalkLimit& limit);
