// A destination for sheets: one PDF document, or a folder of one file each.
#pragma once

#include <string>

#include "export/sheet.h"

class SheetWriter {
 public:
  virtual ~SheetWriter() = default;
  // Writes one sheet; false with `Error()` set when the output failed.
  virtual bool WriteSheet(const Sheet& sheet) = 0;
  // Completes the output after the last sheet; false on failure.
  virtual bool Finish() = 0;
  const std::string& Error() const { return error_; }

 protected:
  std::string error_;
};
