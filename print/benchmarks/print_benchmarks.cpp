// Speed of the slice sequence on the inputs that used to take for ever.
#include <benchmark/benchmark.h>

#include "print/slice_sequence.h"

namespace {

// A 100 mm model at 0.1 mm: 1000 slices, counted when a run starts and on
// every keystroke in the increment field.
void BM_CountSlices100mmAt01mm(benchmark::State& state) {
  float top = 100.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(top);
    benchmark::DoNotOptimize(CountSlices(0.0f, top, 0.1f));
  }
}
BENCHMARK(BM_CountSlices100mmAt01mm)->Unit(benchmark::kMicrosecond);

// The same model sliced one by one through a whole run: the height of every
// slice is positioned from the start bound again, as the print cycle does.
void BM_SliceHeightEverySliceOfARun(benchmark::State& state) {
  for (auto _ : state) {
    double sum = 0;
    for (std::uint32_t n = 1; n <= 1000; ++n) sum += SliceHeight(n, SliceDirection::FromTop, 0.0f, 100.0f, 0.1f);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SliceHeightEverySliceOfARun)->Unit(benchmark::kMicrosecond);

// A negative entry in a slice field, held unsigned.
void BM_SliceHeightFourBillion(benchmark::State& state) {
  const auto direction = state.range(0) ? SliceDirection::FromTop : SliceDirection::FromBottom;
  for (auto _ : state) benchmark::DoNotOptimize(SliceHeight(4000000000u, direction, 0.0f, 100.0f, 0.1f));
}
BENCHMARK(BM_SliceHeightFourBillion)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// An increment below the last place of the model's top: the step changes nothing.
void BM_CountSlicesTinyIncrement(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CountSlices(0.0f, 100.0f, 1e-30f));
}
BENCHMARK(BM_CountSlicesTinyIncrement)->Unit(benchmark::kMicrosecond);

// About 3.3 billion real slices (100 mm at 3e-8 mm): counted exactly.
void BM_CountSlicesBillions(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CountSlices(0.0f, 100.0f, 3e-8f));
}
BENCHMARK(BM_CountSlicesBillions)->Unit(benchmark::kMicrosecond);

// More slices than 32 bits hold (1e11): saturated.
void BM_CountSlicesSaturated(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CountSlices(0.0f, 100.0f, 1e-9f));
}
BENCHMARK(BM_CountSlicesSaturated)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
