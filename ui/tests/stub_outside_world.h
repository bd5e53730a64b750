// A scripted outside world for window tests: records every box in order and
// answers dialogs from queues the test fills.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/outside_world.h"

struct ShownBox {
  std::string kind;  // "error", "message", "notice", "input", "open", "printer", "color"
  std::string text;  // the message, or the input box's caption and prompt joined by '|'
  bool operator==(const ShownBox&) const = default;
};

struct PrintedPage {
  std::string title;
  bool hasBitmap = false;
  std::int32_t x = 0, y = 0;
};

class StubOutsideWorld : public OutsideWorld {
 public:
  std::vector<ShownBox> boxes;
  std::deque<std::optional<std::string>> openAnswers;  // empty queue: cancel
  std::deque<std::string> inputAnswers;                // empty queue: Cancel
  std::deque<std::uint32_t> colorAnswers;              // empty queue: Cancel
  PrinterMetrics metrics{600, 600, 4960, 7016};
  int metricsReads = 0;
  std::vector<PrintedPage> pages;
  char decimalSeparator = '.';
  std::vector<std::string> runs;  // the model file of every run begun
  std::string runFolder;          // non-empty: pages go to files there
  // Called while a box is open, to look at the window at that moment.
  std::function<void(const ShownBox&)> whileShown;

  void ShowError(const std::string& text) override { Show({"error", text}); }
  char DecimalSeparator() const override { return decimalSeparator; }
  void ShowMessage(const std::string& text) override { Show({"message", text}); }
  void ShowNotice(const std::string& text) override { Show({"notice", text}); }
  std::string InputBox(const std::string& caption, const std::string& prompt,
                       const std::string& defaultText) override {
    Show({"input", caption + "|" + prompt});
    if (inputAnswers.empty()) return defaultText;
    std::string answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
  }
  std::optional<std::string> RunOpenDialog(const std::string&) override {
    Show({"open", ""});
    if (openAnswers.empty()) return std::nullopt;
    std::optional<std::string> answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
  }
  void RunPrinterSetupDialog() override { Show({"printer", ""}); }
  std::uint32_t RunColorDialog(std::uint32_t current) override {
    Show({"color", ""});
    if (colorAnswers.empty()) return current;
    const std::uint32_t answer = colorAnswers.front();
    colorAnswers.pop_front();
    return answer;
  }
  PrinterMetrics ReadPrinterMetrics() override {
    ++metricsReads;
    return metrics;
  }
  void BeginPrintRun(const std::string& modelFileName) override { runs.push_back(modelFileName); }
  std::string PrintRunFolder() override { return runFolder; }
  bool PrintSlicePage(const std::string& title, const PageBitmap* bitmap, std::int32_t x, std::int32_t y,
                      std::string&) override {
    pages.push_back({title, bitmap != nullptr, x, y});
    return true;
  }

 private:
  void Show(const ShownBox& box) {
    boxes.push_back(box);
    if (whileShown) whileShown(box);
  }
};
