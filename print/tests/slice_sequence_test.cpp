/*
 * Checks the slice numbering of a print run: how many slices fit a model's height at an increment,
 * the height of each numbered slice from either end, whether a height still lies in the model, and
 * the step-by-step advance that must agree with those heights. Later tables cover the fields a
 * user types in: first and last slice, the next-slice field with its out-of-range prompt, the
 * next-slice buttons, and the increment field on change and on Enter or exit. Heights are compared
 * exactly, so expected values carry the float rounding of each step.
 */
#include "print/slice_sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Short names for the two directions the tables use.
constexpr SliceDirection kTop = SliceDirection::FromTop;
constexpr SliceDirection kBottom = SliceDirection::FromBottom;

// A model's bottom and top, its step, and the slice count expected, which saturates at UINT32_MAX
// when the run would not end or would not fit in 32 bits.
struct CountCase {
  const char* name;
  float minZ, maxZ, increment;
  std::uint32_t expected;
};

// Counting starts at maxZ and steps down; a height equal to or below minZ ends the run, as 0-10 by
// 3 counts 10, 7, 4, 1 and stops at -2.
const CountCase kCountCases[] = {
    {"0-10 by 1: z = 0 is no slice", 0, 10, 1, 10},
    {"0-10 by 3: 10, 7, 4, 1", 0, 10, 3, 4},
    // 0.1f is a little above 0.1, yet slice 10 still lies above 0 (0.0999999866).
    {"0-1 by 0.1f", 0, 1, 0.1f, 10},
    {"0-10 by 0.1f", 0, 10, 0.1f, 100},
    {"zero height", 5, 5, 1, 0},
    {"one step covers it", -1, 1, 100, 1},
    // The step after the first lands on -inf (or NaN) and ends the count.
    {"infinite increment", 0, 1, INFINITY, 1},
    {"not-a-number increment", 0, 1, NAN, 1},
    // A step that changes nothing would count for ever: saturated.
    {"increment below the last place of the top", 0, 10, 1e-30f, UINT32_MAX},
    {"zero increment", 0, 10, 0, UINT32_MAX},
    {"negative increment climbs away", 0, 10, -1, UINT32_MAX},
    // 100 / 1e-9 is 1e11 slices: more than 32 bits hold.
    {"more slices than 32 bits", 0, 100, 1e-9f, UINT32_MAX},
};

TEST(CountSlices, Table) {
  for (const CountCase& c : kCountCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CountSlices(c.minZ, c.maxZ, c.increment), c.expected);
  }
}

// Expected heights of slices 1, 2, ... in order; the last entry lies one step beyond the model.
struct HeightCase {
  const char* name;
  float minZ, maxZ, increment;
  SliceDirection direction;
  std::vector<double> heights;  // slices 1, 2, ...
};

// From the top slice 1 sits at maxZ and heights fall; from the bottom slice 1 sits at minZ and
// heights rise, so 0-10 by 3 reaches 12 at slice 5.
const HeightCase kHeightCases[] = {
    {"0-10 by 1 from the top", 0, 10, 1, kTop, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    {"0-10 by 1 from the bottom", 0, 10, 1, kBottom, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"0-10 by 3 from the top", 0, 10, 3, kTop, {10, 7, 4, 1, -2}},
    {"0-10 by 3 from the bottom", 0, 10, 3, kBottom, {0, 3, 6, 9, 12}},
};

TEST(SliceHeight, WholeNumbers) {
  for (const HeightCase& c : kHeightCases) {
    SCOPED_TRACE(c.name);
    for (std::uint32_t n = 1; n <= c.heights.size(); ++n)
      EXPECT_EQ(SliceHeight(n, c.direction, c.minZ, c.maxZ, c.increment), c.heights[n - 1]) << "slice " << n;
    // The last row is one past the model: the first invalid slice.
    const std::uint32_t past = static_cast<std::uint32_t>(c.heights.size());
    // Slice number size is the last entry, the one beyond the model; size - 1 is the last valid
    // slice, so the pair pins the boundary to one step.
    EXPECT_TRUE(IsSliceValid(SliceHeight(past - 1, c.direction, c.minZ, c.maxZ, c.increment), c.direction,
                             c.minZ, c.maxZ));
    EXPECT_FALSE(
        IsSliceValid(SliceHeight(past, c.direction, c.minZ, c.maxZ, c.increment), c.direction, c.minZ, c.maxZ));
  }
}

// Each value is the extended-precision step rounded to double, repeated;
// worked out with exact rational arithmetic.
struct TenthCase {
  std::uint32_t n;
  SliceDirection direction;
  double expected;
};

// From the top each slice takes one more 0.1f off the previous height, so slice 10 is a little
// under 0.1 and slice 11 falls a little under 0.
const TenthCase kTenthCases[] = {
    {1, kTop, 1.0},
    {2, kTop, 0.8999999985098839},
    {10, kTop, 0.09999998658895493},
    {11, kTop, -1.4901161193847656e-08},  // the step after slice 10: not above 0, the run ends
    {1, kBottom, 0.0},
    {10, kBottom, 0.9000000134110451},
};

TEST(SliceHeight, TenthsOfAMillimetreAsFloat) {
  for (const TenthCase& c : kTenthCases) {
    SCOPED_TRACE(testing::Message() << "slice " << c.n);
    EXPECT_EQ(SliceHeight(c.n, c.direction, 0, 1, 0.1f), c.expected);
  }
  // Stepping once from slice 10's height gives slice 11's positioned height, so stepping and
  // positioning agree at the run's end.
  EXPECT_EQ(StepSliceHeight(0.09999998658895493, 0.1f, kTop), -1.4901161193847656e-08);
}

// With minZ equal to maxZ even slice 1 lies outside, in either direction.
TEST(SliceHeight, ZeroHeightModelHasNoValidSlice) {
  for (SliceDirection direction : {kTop, kBottom})
    EXPECT_FALSE(IsSliceValid(SliceHeight(1, direction, 5, 5, 1), direction, 5, 5));
}

// A negative entry held unsigned: about 4 billion steps if taken one by one.
TEST(SliceHeight, HugeSliceNumberIsInvalid) {
  for (SliceDirection direction : {kTop, kBottom}) {
    for (float increment : {1.0f, 0.1f, 1e-6f}) {
      SCOPED_TRACE(increment);
      EXPECT_FALSE(IsSliceValid(SliceHeight(4294967295u, direction, 0, 10, increment), direction, 0, 10));
    }
  }
}

// 100 mm at 3e-8 mm is about 3.3 billion slices: the count and the heights
// must still agree at its end.
TEST(SliceHeight, CountAgreesWithHeightsForBillionsOfSlices) {
  // The count is only bounded here; the two checks that follow require slice count to be the last
  // valid slice and the next one invalid.
  const std::uint32_t count = CountSlices(0, 100, 3e-8f);
  EXPECT_GT(count, 3000000000u);
  EXPECT_LT(count, 3500000000u);
  EXPECT_TRUE(IsSliceValid(SliceHeight(count, kTop, 0, 100, 3e-8f), kTop, 0, 100));
  EXPECT_FALSE(IsSliceValid(SliceHeight(count + 1, kTop, 0, 100, 3e-8f), kTop, 0, 100));
}

struct AdvanceCase {
  const char* name;
  float minZ, maxZ, increment;
};

// Whole, tenth and uneven increments, one model reaching below zero, so errors accumulated over
// many float steps would show.
const AdvanceCase kAdvanceCases[] = {
    {"0-10 by 1", 0, 10, 1},
    {"0-1 by 0.1f", 0, 1, 0.1f},
    {"0-10 by 0.1f", 0, 10, 0.1f},
    {"-3.7 to 12.9 by 0.37f", -3.7f, 12.9f, 0.37f},
};

// A run from slice 1 to its end: every advanced height equals the height
// positioned for the same slice number, and from the top the run has
// exactly SliceCount pages.
TEST(AdvanceSlice, AdvancedHeightEqualsPositionedHeight) {
  for (const AdvanceCase& c : kAdvanceCases) {
    for (SliceDirection direction : {kTop, kBottom}) {
      SCOPED_TRACE(testing::Message() << c.name << (direction == kTop ? " from the top" : " from the bottom"));
      SliceNumbers numbers;
      StartRunNumbering(numbers, "1", c.minZ, c.maxZ, c.increment);
      // The test places SliceZ on the first slice itself; each AdvanceSlice then moves NextSlice
      // and SliceZ together until it returns false, and the empty last-slice text sets no limit.
      numbers.SliceZ = SliceHeight(numbers.NextSlice, direction, c.minZ, c.maxZ, c.increment);
      std::uint32_t pages = 1;
      while (AdvanceSlice(numbers, direction, c.minZ, c.maxZ, c.increment, "")) {
        ASSERT_EQ(numbers.SliceZ, SliceHeight(numbers.NextSlice, direction, c.minZ, c.maxZ, c.increment))
            << "slice " << numbers.NextSlice;
        ++pages;
        // Guard so a run that never ends fails instead of hanging.
        ASSERT_LT(pages, 100000u);
      }
      // Only from the top is the page count tied to SliceCount.
      if (direction == kTop) {
        EXPECT_EQ(pages, numbers.SliceCount);
      }
    }
  }
}

// firstSlice and lastSlice are the texts of the two fields; pages counts the first page plus each
// advance that succeeds.
struct LastSliceCase {
  const char* name;
  const char* firstSlice;
  const char* lastSlice;
  std::uint32_t pages;
};

// Model 0-10 by 1: ten slices from the top.
const LastSliceCase kLastSliceCases[] = {
    {"no limit", "1", "", 10},
    {"limit 0 is no limit", "1", "0", 10},
    {"limit at the count", "1", "10", 10},
    {"limit beyond the count", "1", "99", 10},
    {"limit 4", "1", "4", 4},
    {"limit equal to the first", "6", "6", 1},
    {"limit below the first: one page", "6", "2", 1},
    {"negative limit is huge", "3", "-1", 8},
};

// The first page is counted before any AdvanceSlice, so a limit below the first slice still gives
// one page; "-1" parses as the largest unsigned value, so from slice 3 the run goes on to slice
// 10, eight pages.
TEST(AdvanceSlice, LastSliceEndsTheRun) {
  for (const LastSliceCase& c : kLastSliceCases) {
    SCOPED_TRACE(c.name);
    SliceNumbers numbers;
    StartRunNumbering(numbers, c.firstSlice, 0, 10, 1);
    numbers.SliceZ = SliceHeight(numbers.NextSlice, kTop, 0, 10, 1);
    ASSERT_TRUE(IsSliceValid(numbers.SliceZ, kTop, 0, 10));
    std::uint32_t pages = 1;
    while (AdvanceSlice(numbers, kTop, 0, 10, 1, c.lastSlice)) ++pages;
    EXPECT_EQ(pages, c.pages);
  }
}

// resetField is what StartRunNumbering returns: true when the text gives no usable first slice, in
// which case FirstSlice falls back to 1.
struct FirstSliceCase {
  const char* text;
  std::uint32_t FirstSlice;
  bool resetField;
};

// Leading blanks and trailing junk are accepted and "-1" wraps to 4294967295 without a reset;
// empty, zero and digitless text reset to slice 1.
const FirstSliceCase kFirstSliceCases[] = {
    {"", 1, true},  {"0", 1, true},   {"1", 1, false},          {" 7", 7, false},
    {"12x", 12, false}, {"abc", 1, true}, {"-1", 4294967295u, false},
};

TEST(StartRunNumbering, FirstSliceFromItsField) {
  for (const FirstSliceCase& c : kFirstSliceCases) {
    SCOPED_TRACE(c.text);
    SliceNumbers numbers;
    EXPECT_EQ(StartRunNumbering(numbers, c.text, 0, 10, 1), c.resetField);
    EXPECT_EQ(numbers.FirstSlice, c.FirstSlice);
    EXPECT_EQ(numbers.NextSlice, c.FirstSlice);
    // SliceCount comes from the model whatever the text says: 0-10 by 1 gives 10.
    EXPECT_EQ(numbers.SliceCount, 10u);
  }
}

TEST(StartRunNumbering, FirstSliceBeyondTheModelIsInvalid) {
  SliceNumbers numbers;
  StartRunNumbering(numbers, "11", 0, 10, 1);
  // Slice 11 of this ten-slice run lies at -1 from the top, below the model.
  EXPECT_FALSE(IsSliceValid(SliceHeight(numbers.NextSlice, kTop, 0, 10, 1), kTop, 0, 10));
}

// field is the typed next-slice text; NextSlice and asked are the number expected afterwards and
// whether the prompt was shown.
struct ResolveCase {
  const char* name;
  const char* field;
  const char* answer;  // what the input box returns ("" also for Cancel)
  std::uint32_t NextSlice;
  bool asked;
};

// SliceCount 10, NextSlice 3 before each call.
const ResolveCase kResolveCases[] = {
    {"empty field keeps the number", "", "", 3, false},
    {"0 means slice 1", "0", "", 1, false},
    {"typed number taken", "7", "", 7, false},
    {"the count itself is inside", "10", "", 10, false},
    {"above the count, answer 5", "11", "5", 5, true},
    {"cancel keeps the typed number", "11", "", 11, true},
    {"an answer of 0 keeps it", "11", "0", 11, true},
    {"an answer without digits keeps it", "11", "x", 11, true},
    {"the answer is not tested again", "11", "99", 99, true},
    {"negative field is huge", "-1", "4", 4, true},
};

// A number above SliceCount prompts once; a positive answer replaces it without a second check,
// while cancel, 0 or digitless text keep the typed number. An empty field keeps the current
// NextSlice and 0 maps to slice 1.
TEST(ResolveNextSlice, Table) {
  for (const ResolveCase& c : kResolveCases) {
    SCOPED_TRACE(c.name);
    SliceNumbers numbers;
    numbers.SliceCount = 10;
    numbers.NextSlice = 3;
    std::vector<std::string> shown;
    // The prompt records its caption and text and returns the row's canned answer, so the test
    // sees whether and how the user was asked.
    ResolveNextSlice(numbers, c.field, [&](const std::string& caption, const std::string& prompt) {
      shown.push_back(caption);
      shown.push_back(prompt);
      return std::string(c.answer);
    });
    EXPECT_EQ(numbers.NextSlice, c.NextSlice);
    if (c.asked) {
      EXPECT_EQ(shown, (std::vector<std::string>{"Next slice is outside the limit", "Enter a value between 1 and 10"}));
    } else {
      EXPECT_TRUE(shown.empty());
    }
  }
}

struct ButtonCase {
  std::uint32_t before;
  std::uint32_t afterIncrement;
  std::uint32_t afterDecrement;
};

// SliceCount 10.
const ButtonCase kButtonCases[] = {
    {1, 2, 1}, {5, 6, 4}, {10, 10, 9}, {0, 1, 0}, {4294967295u, 4294967295u, 4294967294u},
};

// Increment stops at SliceCount and decrement at 1, yet a number already outside that range is
// only moved toward it: 0 rises to 1 but stays 0 on decrement, and 4294967295 stays put on
// increment.
TEST(NextSliceButtons, StayWithinOneToCount) {
  for (const ButtonCase& c : kButtonCases) {
    SCOPED_TRACE(c.before);
    SliceNumbers numbers;
    numbers.SliceCount = 10;
    numbers.NextSlice = c.before;
    IncrementNextSlice(numbers);
    EXPECT_EQ(numbers.NextSlice, c.afterIncrement);
    numbers.NextSlice = c.before;
    DecrementNextSlice(numbers);
    EXPECT_EQ(numbers.NextSlice, c.afterDecrement);
  }
}

// The onChange values are what typing yields at once; the onEnterOrExit values are what leaving
// the field yields.
struct IncrementCase {
  const char* text;
  float onChange;
  bool refreshOnChange;
  float onEnterOrExit;
  bool reset;
};

// While typing, a value that is not above zero gives neither a recount nor a reset; on Enter or
// exit it becomes 1.0 and the field is reset, and leading digits before junk, as in "3abc", still
// count.
const IncrementCase kIncrementCases[] = {
    {"0.5", 0.5f, true, 0.5f, false},
    {"1.0", 1.0f, true, 1.0f, false},
    {"0.1", 0.1f, true, 0.1f, false},
    {"0", 0.0f, false, 1.0f, true},
    {"", 0.0f, false, 1.0f, true},
    {"-", 0.0f, false, 1.0f, true},
    {".", 0.0f, false, 1.0f, true},
    {"-2", -2.0f, false, 1.0f, true},
    {"1e-50", 0.0f, false, 1.0f, true},  // below the smallest float: 0
    {"3abc", 3.0f, true, 3.0f, false},
};

TEST(IncrementField, Decisions) {
  for (const IncrementCase& c : kIncrementCases) {
    SCOPED_TRACE(c.text);
    const IncrementDecision change = DecideIncrementOnChange(c.text);
    EXPECT_EQ(change.SliceIncrement, c.onChange);
    EXPECT_EQ(change.refreshCount, c.refreshOnChange);
    EXPECT_FALSE(change.resetField);
    const IncrementDecision enterOrExit = DecideIncrementOnEnterOrExit(c.text);
    EXPECT_EQ(enterOrExit.SliceIncrement, c.onEnterOrExit);
    EXPECT_EQ(enterOrExit.resetField, c.reset);
    // Leaving the field asks for a recount in every row, valid value or not.
    EXPECT_TRUE(enterOrExit.refreshCount);
  }
  // The reset text matches the 1.0 that the decisions fall back to.
  EXPECT_STREQ(kIncrementResetText, "1.0");
}

}  // namespace
