// Slice numbering and heights of a print run, and the increment field's rules.
//
// Every height comes from repeated steps off a model bound: the float
// increment is added to or subtracted from the double running value in
// extended precision and the result rounded to double. Count, heights and the
// end test share that step, so they agree to the last bit.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "slicer/segment.h"

// One step away from the start bound: down from the top, up from the bottom.
double StepSliceHeight(double height, float SliceIncrement, SliceDirection direction);

// Slices from the top whose height lies strictly above ModelMin.z. Saturates
// at UINT32_MAX, which is also the answer when a step stops changing the
// running height above the bottom (the count would never end). Fast for any
// increment: the cost grows with the binades crossed, not the slices.
std::uint32_t CountSlices(float ModelMinZ, float ModelMaxZ, float SliceIncrement);

// Height of slice n (n >= 1; 0 is taken as 1): the start bound after n - 1
// steps, bit for bit. With an increment above 0 it stops stepping once past
// the far bound, so beyond the count + 1 the value is the first invalid one
// (only invalidity matters there). Fast for any n (see print/height_walk.h).
double SliceHeight(std::uint32_t n, SliceDirection direction, float ModelMinZ, float ModelMaxZ,
                   float SliceIncrement);

// From the top valid when above ModelMin.z; from the bottom when below ModelMax.z.
bool IsSliceValid(double SliceZ, SliceDirection direction, float ModelMinZ, float ModelMaxZ);

struct SliceNumbers {
  std::uint32_t SliceCount = 0;
  std::uint32_t FirstSlice = 0;
  std::uint32_t NextSlice = 0;
  std::uint32_t LastSlice = 0;
  double SliceZ = 0;
};

// Start of a run: FirstSlice from its field (0 becomes 1, and the returned
// flag says the field must then show "1"), NextSlice = FirstSlice, the count.
bool StartRunNumbering(SliceNumbers& numbers, std::string_view firstSliceText, float ModelMinZ,
                       float ModelMaxZ, float SliceIncrement);

// The next-slice field's decision. Empty text: nothing. Otherwise v (0 -> 1);
// when v exceeds SliceCount, `askUser(caption, prompt)` is called and a
// non-zero TextToInt of its answer replaces v.
using AskNextSlice = std::function<std::string(const std::string& caption, const std::string& prompt)>;
void ResolveNextSlice(SliceNumbers& numbers, std::string_view nextSliceText, const AskNextSlice& askUser);

// After each page: NextSlice + 1, SliceZ one step on, then the height test
// and (only if still inside) the last-slice test with the field's text read
// now. Returns true when the run goes on.
bool AdvanceSlice(SliceNumbers& numbers, SliceDirection direction, float ModelMinZ, float ModelMaxZ,
                  float SliceIncrement, std::string_view lastSliceText);

// ">" and "<": NextSlice moves within 1 .. SliceCount.
void IncrementNextSlice(SliceNumbers& numbers);
void DecrementNextSlice(SliceNumbers& numbers);

// The increment field. `Change`: store the value; refresh the count only when
// it is above 0. `Enter`/`Exit`: a value not above 0 becomes 1.0 with the
// field text "1.0" (Exit shows the error first).
inline constexpr const char* kIncrementResetText = "1.0";
struct IncrementDecision {
  float SliceIncrement = 1.0f;
  bool resetField = false;     // write "1.0" into the field (and show the error on exit)
  bool refreshCount = false;   // write CountSlices() into the count field, when a model is loaded
};
IncrementDecision DecideIncrementOnChange(std::string_view text);
IncrementDecision DecideIncrementOnEnterOrExit(std::string_view text);
