// A message sink that records every box, in order.
#pragma once

#include <string>
#include <vector>

#include "model/message_sink.h"

class RecordingSink : public MessageSink {
 public:
  explicit RecordingSink(char separator = '.') : separator_(separator) {}
  void ShowError(const std::string& text) override { messages.push_back(text); }
  char DecimalSeparator() const override { return separator_; }

  std::vector<std::string> messages;

 private:
  char separator_;
};
