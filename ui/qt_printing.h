// The system's current printer through Qt Print Support (CUPS on Linux).
//
// With no printer installed the current printer is a PDF file printer at
// 600 dpi on the locale's default paper, writing one PDF per job, named after
// the job title, into PdfOutputFolder(), so a new user can try every step.
#pragma once

#include <QString>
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
  // The system's default printer, or the PDF file printer when there is none.
  CurrentPrinter();
  // Always a PDF file printer writing into `pdfFolder` (tests, benchmarks).
  explicit CurrentPrinter(const std::string& pdfFolder);
  ~CurrentPrinter();
  CurrentPrinter(const CurrentPrinter&) = delete;
  CurrentPrinter& operator=(const CurrentPrinter&) = delete;

  // Resolution (dots per inch) and printable area in device pixels with the
  // printer's own minimum margins, not Qt's default ones.
  PrinterMetrics ReadMetrics();

  // The system's printer dialog, modal; applies the choice when confirmed.
  void RunSetupDialog(QWidget* parent);

  // One job with one page: the bitmap unscaled at (x, y), or a blank page.
  // False with a reason when the page did not reach the print service.
  bool PrintPage(const std::string& title, const PageBitmap* bitmap, std::int32_t x, std::int32_t y,
                 std::string& error);

  // True when pages go to PDF files (no system printer, or "print to file").
  bool IsPdfFilePrinter() const;
  // Documents/Lamelor in the user's home: where the PDF file printer writes.
  static std::string PdfOutputFolder();

 private:
  void UsePdfFilePrinter(const QString& folder);
  void ChooseResolution();

  std::unique_ptr<QPrinter> printer_;
  QString pdfFolder_;  // empty while printing to a system printer
};

// The file name ("<title>.pdf") a PDF job is written to: characters that
// could leave the folder or upset a file system become '_', and so do
// leading dots, so the name never escapes the folder nor hides itself.
QString PdfFileNameForTitle(const std::string& title);

// A QImage over the bitmap's own bits (Format_Mono, no copy) with its two
// colours. Valid while the bitmap lives.
QImage WrapPageBitmap(const PageBitmap& bitmap);
