// A one-line progress bar on standard error: slice N of M, pages per
// second, time left. Drawn only when enabled (a terminal, not --quiet).
#pragma once

#include <chrono>
#include <cstdint>

class ProgressBar {
 public:
  ProgressBar(bool enabled, std::uint32_t totalPages);
  // After each page: `done` pages so far, the last one slice `sliceNumber`.
  void Update(std::uint32_t done, std::uint32_t sliceNumber);
  // Erases the line, so that a message can be written on a clean line.
  void Clear();
  ~ProgressBar() { Clear(); }

 private:
  bool enabled_;
  bool shown_ = false;
  std::uint32_t total_;
  std::chrono::steady_clock::time_point start_, lastDrawn_;
};
