/*
 * Prints each message as one flushed stderr line after clearing any attached progress bar.
 */
#include "export/stderr_sink.h"

#include <cstdio>

#include "export/progress_bar.h"

void StderrSink::ShowError(const std::string& text) {
  if (bar_ != nullptr) bar_->Clear();
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  last_ = text;
}
