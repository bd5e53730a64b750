// Everything the window asks of the user or of the world outside the program:
// message and input boxes, the file, printer and colour dialogs, and the
// printer itself. The program uses the Qt implementation; window tests answer
// it with a stub that records every box in order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/message_sink.h"
#include "print/page_metrics.h"
#include "slicer/page_bitmap.h"

class OutsideWorld : public MessageSink {
 public:
  // MessageSink: ShowError (the build's error caption, error icon, OK) and
  // DecimalSeparator (the user's locale).

  // A plain modal message with an OK button, titled with the application title.
  virtual void ShowMessage(const std::string& text) = 0;

  // The same message box, but one that holds nothing: it returns at once and
  // stays up beside the window, which goes on working, until the user closes
  // it. A new notice replaces one still open.
  virtual void ShowNotice(const std::string& text) = 0;

  // The modal input box: the entered text on OK, `defaultText` on Cancel.
  virtual std::string InputBox(const std::string& caption, const std::string& prompt,
                               const std::string& defaultText) = 0;

  // The open-file dialog with the two filter entries ("STL files" first); the
  // chosen existing file's full path, or nothing when cancelled.
  virtual std::optional<std::string> RunOpenDialog(const std::string& startFileName) = 0;

  // The printer setup dialog (printer or PDF files, paper, orientation,
  // resolution); on OK the choice becomes the current printer, whose metrics
  // ReadPrinterMetrics then reads. Its result is not needed.
  virtual void RunPrinterSetupDialog() = 0;

  // The colour dialog opened on `current` (colour value with red in the lowest
  // byte); the chosen colour, or `current` when cancelled.
  virtual std::uint32_t RunColorDialog(std::uint32_t current) = 0;

  // The current printer's resolution and printable area in its own pixels.
  virtual PrinterMetrics ReadPrinterMetrics() = 0;

  // A print run of the model in `modelFileName` begins: pages printed to
  // files from now on go into a folder of the run's own.
  virtual void BeginPrintRun(const std::string& modelFileName) = 0;
  // The folder the current run's pages are written to as files; empty when
  // they go to a printer.
  virtual std::string PrintRunFolder() = 0;

  // One print job of one page named `title`: the bitmap (or nothing, for a
  // blank page) at (x, y) printer pixels, unscaled. False, with a reason for
  // the user in `error`, when the page was not handed to the print service.
  virtual bool PrintSlicePage(const std::string& title, const PageBitmap* bitmap, std::int32_t x,
                              std::int32_t y, std::string& error) = 0;
};
