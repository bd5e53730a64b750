/*
 * Draws a single status line on standard error and erases it, rewriting it in place with a
 * carriage return and the erase-line escape.
 */
#include "export/run/progress_bar.h"

#include <cstdio>
#include <string>

ProgressBar::ProgressBar(bool enabled, std::uint32_t totalPages)
    : enabled_(enabled && totalPages > 0), total_(totalPages), start_(std::chrono::steady_clock::now()) {}

void ProgressBar::Update(std::uint32_t done, std::uint32_t sliceNumber) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  // Ten redraws a second are enough to read, and cost nothing.
  if (shown_ && done < total_ && now - lastDrawn_ < std::chrono::milliseconds(100)) return;
  lastDrawn_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = seconds > 0 ? done / seconds : 0;
  const std::uint32_t shownDone = done < total_ ? done : total_;
  constexpr int kBarWidth = 24;
  // Example: 30 of 120 pages fill 6 of the 24 marks.
  const int filled = static_cast<int>(static_cast<double>(shownDone) / total_ * kBarWidth);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
  // Pages left divided by the rate: 90 pages at 1.5 pages/s leave 60 s, shown as 1:00.
  const long left = rate > 0 ? static_cast<long>((total_ - shownDone) / rate) : 0;
  std::fprintf(stderr, "\r\033[K[%s] slice %u (%u of %u)  %.1f pages/s  %ld:%02ld left", bar.c_str(),
               sliceNumber, shownDone, total_, rate, left / 60, left % 60);
  std::fflush(stderr);
  shown_ = true;
}

void ProgressBar::Clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}
