// Messages of an export run on standard error, one per line, never a box.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "model/message_sink.h"

class ProgressBar;

class StderrSink : public MessageSink {
 public:
  void ShowError(const std::string& text) override;
  // Numbers in messages use a period whatever the locale: the output of a
  // command is read by scripts.
  char DecimalSeparator() const override { return '.'; }

  void SetProgressBar(ProgressBar* bar);
  // Redraws the progress bar; messages and the bar may come from two threads.
  void ShowProgress(std::uint32_t done, std::uint32_t sliceNumber);
  std::string LastMessage() const;

 private:
  mutable std::mutex mutex_;
  ProgressBar* bar_ = nullptr;
  std::string last_;
};
