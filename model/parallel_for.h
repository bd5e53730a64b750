// Runs independent pieces of work on the machine's cores: a large mesh file
// read in parts, a million facet normals, numbers placed on hundreds of
// pieces, depth grids of hundreds of slices. Each index's result is the same
// whichever thread computes it, so the output does not depend on the core
// count.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// Calls work(i) for every i below `count`, on up to as many threads as the
// machine has cores. The first exception a call throws is thrown here once
// every thread has stopped; the indices not yet started are then skipped.
template <typename Work>
void ParallelFor(std::size_t count, Work work) {
  const std::size_t threads =
      std::min<std::size_t>({count, std::max(1u, std::thread::hardware_concurrency()), 8});
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex errorLock;
  auto run = [&] {
    try {
      for (std::size_t i = next++; i < count && !failed; i = next++) work(i);
    } catch (...) {
      const std::lock_guard<std::mutex> hold(errorLock);
      if (!error) error = std::current_exception();
      failed = true;
    }
  };
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(run);
  run();
  for (std::thread& helper : helpers) helper.join();
  if (error) std::rethrow_exception(error);
}

// Calls work(begin, end) for consecutive ranges of `rangeSize` indices
// below `count` (the last one shorter), as ParallelFor calls work(i): a
// million small items, each too little work for a call of its own.
template <typename Work>
void ParallelForRanges(std::size_t count, std::size_t rangeSize, Work work) {
  ParallelFor((count + rangeSize - 1) / rangeSize,
              [&](std::size_t range) { work(range * rangeSize, std::min(count, (range + 1) * rangeSize)); });
}

// The size of the parts a large text is read in, each part a piece of work
// for ParallelFor: eight parts per core, so that work lying in a few parts
// of the text (an OBJ's vertices, all in its first half) still spreads over
// every core; none below `minimum`, which a thread would cost more than.
inline std::size_t PartBytesForCores(std::size_t size, std::size_t minimum) {
  const std::size_t parts = 8 * std::max(1u, std::thread::hardware_concurrency());
  return std::max(minimum, size / parts + 1);
}
