#include "ui/qt_printing_cups.h"

#include <dlfcn.h>

namespace {

// IPP status codes from 0x0400 up are errors (client and server errors and
// the CUPS-specific ones above them).
constexpr int kFirstIppError = 0x0400;

using LastErrorFn = int (*)();
using LastErrorStringFn = const char* (*)();

}  // namespace

std::optional<std::string> LastPrintServiceFailure() {
  // Only a libcups that Qt's print plugin already loaded can know anything;
  // RTLD_NOLOAD never pulls it in on its own.
  void* cups = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (cups == nullptr) return std::nullopt;
  const auto lastError = reinterpret_cast<LastErrorFn>(dlsym(cups, "cupsLastError"));
  const auto lastErrorString = reinterpret_cast<LastErrorStringFn>(dlsym(cups, "cupsLastErrorString"));
  std::optional<std::string> failure;
  if (lastError != nullptr) {
    const int status = lastError();
    if (status >= kFirstIppError) {
      const char* reason = lastErrorString != nullptr ? lastErrorString() : nullptr;
      failure = reason != nullptr && *reason != '\0' ? std::string(reason)
                                                     : std::string("IPP status ") + std::to_string(status);
    }
  }
  dlclose(cups);
  return failure;
}
