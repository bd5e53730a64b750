#include "export/run/stderr_sink.h"

#include <cstdio>

#include "export/run/progress_bar.h"

void StderrSink::ShowError(const std::string& text) {
  std::lock_guard lock(mutex_);
  if (bar_ != nullptr) bar_->Clear();
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  last_ = text;
}

void StderrSink::SetProgressBar(ProgressBar* bar) {
  std::lock_guard lock(mutex_);
  bar_ = bar;
}

void StderrSink::ShowProgress(std::uint32_t done, std::uint32_t sliceNumber) {
  std::lock_guard lock(mutex_);
  if (bar_ != nullptr) bar_->Update(done, sliceNumber);
}

std::string StderrSink::LastMessage() const {
  std::lock_guard lock(mutex_);
  return last_;
}
