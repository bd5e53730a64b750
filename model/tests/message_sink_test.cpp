#include "model/message_sink.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace {

// Writes each box to stderr, where the death test can see it from the parent.
class StderrSink : public MessageSink {
 public:
  void ShowError(const std::string& text) override { std::fprintf(stderr, "box: %s\n", text.c_str()); }
  char DecimalSeparator() const override { return '.'; }
};

TEST(FailRelocateMemory, ShowsTheMessageThenExitsWithSeven) {
  StderrSink sink;
  EXPECT_EXIT(FailRelocateMemory(sink), testing::ExitedWithCode(7), "^box: Error relocate the memory\n$");
}

}  // namespace
