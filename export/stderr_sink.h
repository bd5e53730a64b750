// Messages of an export run on standard error, one per line, never a box.
#pragma once

#include <string>

#include "model/message_sink.h"

class ProgressBar;

class StderrSink : public MessageSink {
 public:
  void ShowError(const std::string& text) override;
  // Numbers in messages use a period whatever the locale: the output of a
  // command is read by scripts.
  char DecimalSeparator() const override { return '.'; }

  void SetProgressBar(ProgressBar* bar) { bar_ = bar; }
  const std::string& LastMessage() const { return last_; }

 private:
  ProgressBar* bar_ = nullptr;
  std::string last_;
};
