// The system's current printer through Qt Print Support (CUPS on Linux).
//
// With no printer installed the current printer is a PDF file printer at
// 600 dpi on the locale's default paper, writing one PDF per job, named after
// the job title, into PdfOutputFolder(), so a new user can try every step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "print/page_metrics.h"
#include "slicer/page_bitmap.h"

class QPrinter;
class QWidget;
class QImage;

class CurrentPrinter {
 public:
  CurrentPrinter();
  ~CurrentPrinter();

  // Resolution (dots per inch) and printable area in device pixels with the
  // printer's own minimum margins, not Qt's default ones.
  PrinterMetrics ReadMetrics();

  // The system's printer dialog, modal; applies the choice when confirmed.
  void RunSetupDialog(QWidget* parent);

  // One job with one page: the bitmap unscaled at (x, y), or a blank page.
  // False with a reason when the page did not reach the print service.
  bool PrintPage(const std::string& title, const PageBitmap* bitmap, std::int32_t x, std::int32_t y,
                 std::string& error);

  // True when no system printer exists and pages go to PDF files.
  bool IsPdfFilePrinter() const;
  static std::string PdfOutputFolder();

 private:
  std::unique_ptr<QPrinter> printer_;
};

// A QImage over the bitmap's own bits (Format_Mono, no copy) with its two
// colours. Valid while the bitmap lives.
QImage WrapPageBitmap(const PageBitmap& bitmap);
