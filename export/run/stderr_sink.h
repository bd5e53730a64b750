// Messages of an export run on standard error, one per line, never a box.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "model/message_sink.h"

class ProgressBar;

inline constexpr const char* kMessagePrefix = "lamelor-export: ";

class StderrSink : public MessageSink {
 public:
  // `text` on a line of its own after "lamelor-export: ".
  void ShowError(const std::string& text) override;
  // Numbers in messages use a period whatever the locale: the output of a
  // command is read by scripts.
  char DecimalSeparator() const override { return '.'; }

  void SetProgressBar(ProgressBar* bar);
  // Redraws the progress bar; messages and the bar may come from two threads.
  void ShowProgress(std::uint32_t done, std::uint32_t sliceNumber);
  // The last text shown, without the prefix.
  std::string LastMessage() const;
  // Sheets whose writer kept an outline open (the SVG writer's warning).
  std::uint32_t OpenOutlineSheets() const;

 private:
  mutable std::mutex mutex_;
  ProgressBar* bar_ = nullptr;
  std::string last_;
  std::uint32_t openOutlineSheets_ = 0;
};
