// The system's current printer through Qt Print Support (CUPS on Linux).
//
// With no printer installed the current printer is a PDF file printer at
// 600 dpi on the locale's default paper, writing one PDF per job, named after
// the job title, so a new user can try every step. Each run writes into a
// folder of its own below PdfOutputFolder(), so no run overwrites another.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "print/page_metrics.h"
#include "slicer/page_bitmap.h"
#include "ui/printer_setup_dialog.h"

class QPrinter;
class QWidget;
class QImage;
class QDateTime;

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

  // The current choice of printer, paper, orientation and resolution.
  PrinterSetup Setup() const;
  // Makes `setup` the current printer; the metrics read afterwards are its.
  void ApplySetup(const PrinterSetup& setup);
  // The system's print queues.
  static QStringList SystemPrinters();
  // What a queue offers; the empty name is the PDF file printer.
  static PrinterOffer OfferOf(const QString& printer);

  // A run begins: PDF pages go into a new folder named after the model file
  // and the time, below the PDF folder. A system printer ignores it.
  void BeginRun(const std::string& modelFileName);
  // The folder this run's PDF pages go to; empty with a system printer.
  std::string RunFolder() const;

  // One job with one page: the bitmap unscaled at (x, y), or a blank page.
  // False with a reason when the page did not reach the print service.
  bool PrintPage(const std::string& title, const PageBitmap* bitmap, std::int32_t x, std::int32_t y,
                 std::string& error);

  // True when pages go to PDF files (no system printer, or "print to file").
  bool IsPdfFilePrinter() const;
  // Documents/Lamelor in the user's home: where the PDF file printer writes.
  static std::string PdfOutputFolder();

 private:
  void UsePdfFilePrinter();
  void ChooseResolution();
  QString PdfFolder() const;

  std::unique_ptr<QPrinter> printer_;
  QString pdfBase_;    // where PDF pages go, each run in a folder of its own
  QString runFolder_;  // the current run's folder; empty before the first run
};

// The folder name of a run: the model file's name without its extension and
// the start time, with the characters a folder name cannot hold replaced.
QString RunFolderName(const std::string& modelFileName, const QDateTime& start);

// The file name ("<title>.pdf") a PDF job is written to: characters that
// could leave the folder or upset a file system become '_', and so do
// leading dots, so the name never escapes the folder nor hides itself.
QString PdfFileNameForTitle(const std::string& title);

// A QImage over the bitmap's own bits (Format_Mono, no copy) with its two
// colours. Valid while the bitmap lives.
QImage WrapPageBitmap(const PageBitmap& bitmap);
