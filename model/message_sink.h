// Message sink: where the core shows its error boxes and warnings.
//
// The window implements it with modal message boxes (caption "Error", error
// icon); tests record what was shown, in order. The core never throws for
// the user's data: it reports here and goes on as each operation documents.
#pragma once

#include <string>

class MessageSink {
 public:
  virtual ~MessageSink() = default;

  // A modal error box with the build's error caption and the error icon;
  // returns when the user has closed it.
  virtual void ShowError(const std::string& text) = 0;

  // The decimal separator of the user's locale, for numbers inside messages.
  virtual char DecimalSeparator() const = 0;
};

// The one fatal path: a working array of the slicer could not grow. Shows
// the relocation message and ends the process with exit code 7.
[[noreturn]] void FailRelocateMemory(MessageSink& sink);

inline constexpr int kRelocateMemoryExitCode = 7;
