// A destination for sheets: one PDF document, or a folder of one file each.
#pragma once

#include <string>

#include "export/sheets/sheet.h"

class SheetWriter {
 public:
  virtual ~SheetWriter() = default;
  // Writes one sheet; false with `Error()` set when the output failed.
  virtual bool WriteSheet(const Sheet& sheet) = 0;
  // Work on a sheet that can be done on the run's thread before the sheet
  // is handed to the writer's (SVG: chaining the outlines), so that the two
  // cores share it. The sheet must be written the same with or without it.
  virtual void PrepareSheet(Sheet&) {}
  // Completes the output after the last sheet; false on failure.
  virtual bool Finish() = 0;
  const std::string& Error() const { return error_; }

 protected:
  std::string error_;
};
