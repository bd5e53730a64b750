// Slice numbering and heights of a print run.
#include "print/slice_sequence.h"

#include <cstdint>
#include <limits>
#include <string>

#include "model/text_numbers.h"
#include "model/texts.h"
#include "print/height_walk.h"

// An entry beyond the float range becomes an infinity, not undefined behaviour.
static_assert(std::numeric_limits<float>::is_iec559);

namespace {

constexpr std::uint32_t kMaxSliceNumber = std::numeric_limits<std::uint32_t>::max();

// Field texts are read as signed 32-bit and held unsigned: "-1" is 4294967295.
std::uint32_t TextToSliceNumber(std::string_view text) { return static_cast<std::uint32_t>(TextToInt(text)); }

}  // namespace

std::uint32_t CountSlices(float ModelMinZ, float ModelMaxZ, float SliceIncrement) {
  const WalkLimit aboveBottom{true, ModelMinZ, true};
  const HeightWalk walk =
      WalkSliceHeight(ModelMaxZ, SliceIncrement, SliceDirection::FromTop, kMaxSliceNumber, aboveBottom);
  // A stuck walk above the bottom would count for ever.
  if (walk.stuck) return kMaxSliceNumber;
  return static_cast<std::uint32_t>(walk.steps);
}

double SliceHeight(std::uint32_t n, SliceDirection direction, float ModelMinZ, float ModelMaxZ,
                   float SliceIncrement) {
  const bool fromTop = direction == SliceDirection::FromTop;
  const double start = fromTop ? ModelMaxZ : ModelMinZ;
  if (n <= 1) return start;
  // Steps toward the far bound never come back, so once past it the slice
  // and every later one is invalid and the value no longer matters. Any
  // other increment walks the whole way (quickly, and stops when stuck).
  WalkLimit untilPastFarBound;
  if (SliceIncrement > 0) untilPastFarBound = {true, fromTop ? ModelMinZ : ModelMaxZ, fromTop};
  return WalkSliceHeight(start, SliceIncrement, direction, n - 1, untilPastFarBound).height;
}

bool IsSliceValid(double SliceZ, SliceDirection direction, float ModelMinZ, float ModelMaxZ) {
  return direction == SliceDirection::FromTop ? SliceZ > ModelMinZ : SliceZ < ModelMaxZ;
}

bool StartRunNumbering(SliceNumbers& numbers, std::string_view firstSliceText, float ModelMinZ,
                       float ModelMaxZ, float SliceIncrement) {
  numbers.FirstSlice = TextToSliceNumber(firstSliceText);
  const bool resetField = numbers.FirstSlice == 0;
  if (resetField) numbers.FirstSlice = 1;
  numbers.NextSlice = numbers.FirstSlice;
  numbers.SliceCount = CountSlices(ModelMinZ, ModelMaxZ, SliceIncrement);
  return resetField;
}

void ResolveNextSlice(SliceNumbers& numbers, std::string_view nextSliceText, const AskNextSlice& askUser) {
  if (nextSliceText.empty()) return;
  std::uint32_t v = TextToSliceNumber(nextSliceText);
  if (v == 0) v = 1;
  if (v > numbers.SliceCount) {
    const std::string prompt = Texts().nextSlicePrompt + std::to_string(numbers.SliceCount);
    // The answer is taken as it comes, in range or not; Cancel returns the
    // empty default, which keeps v.
    const std::uint32_t answer = TextToSliceNumber(askUser(Texts().nextSliceCaption, prompt));
    if (answer != 0) v = answer;
  }
  numbers.NextSlice = v;
}

bool AdvanceSlice(SliceNumbers& numbers, SliceDirection direction, float ModelMinZ, float ModelMaxZ,
                  float SliceIncrement, std::string_view lastSliceText) {
  ++numbers.NextSlice;
  numbers.SliceZ = StepSliceHeight(numbers.SliceZ, SliceIncrement, direction);
  if (!IsSliceValid(numbers.SliceZ, direction, ModelMinZ, ModelMaxZ)) return false;
  // Read after every page, so a change made while the run waits applies.
  numbers.LastSlice = TextToSliceNumber(lastSliceText);
  return !(numbers.LastSlice != 0 && numbers.LastSlice < numbers.NextSlice);
}

void IncrementNextSlice(SliceNumbers& numbers) {
  if (numbers.NextSlice < numbers.SliceCount) ++numbers.NextSlice;
}

void DecrementNextSlice(SliceNumbers& numbers) {
  if (numbers.NextSlice > 1) --numbers.NextSlice;
}

IncrementDecision DecideIncrementOnChange(std::string_view text) {
  IncrementDecision decision;
  decision.SliceIncrement = static_cast<float>(TextToReal(text));
  decision.refreshCount = decision.SliceIncrement > 0;
  return decision;
}

IncrementDecision DecideIncrementOnEnterOrExit(std::string_view text) {
  IncrementDecision decision;
  decision.SliceIncrement = static_cast<float>(TextToReal(text));
  if (!(decision.SliceIncrement > 0)) {
    decision.SliceIncrement = 1.0f;
    decision.resetField = true;
  }
  decision.refreshCount = true;
  return decision;
}
