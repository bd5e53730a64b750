/*
 * Writes each message to standard error under one mutex shared with progress updates, clearing the
 * bar first so a message never runs into the bar's line.
 */
#include "export/run/stderr_sink.h"

#include <cstdio>

#include "export/run/progress_bar.h"

void StderrSink::ShowError(const std::string& text) {
  std::lock_guard lock(mutex_);
  if (bar_ != nullptr) bar_->Clear();
  // Every line says whose it is: the output of a pipeline mixes programs.
  std::fputs(kMessagePrefix, stderr);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  last_ = text;
  // The count rests on this exact wording of the writer's warning; a changed phrase would leave
  // OpenOutlineSheets at zero.
  if (text.find(" open outline chains kept as lines") != std::string::npos) ++openOutlineSheets_;
}

std::uint32_t StderrSink::OpenOutlineSheets() const {
  std::lock_guard lock(mutex_);
  return openOutlineSheets_;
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
