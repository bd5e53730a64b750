// The real outside world: Qt's message boxes, input box, file, printer and
// colour dialogs, and the system's current printer.
#pragma once

#include <QPointer>
#include <QStringList>
#include <string>

#include "ui/outside_world.h"
#include "ui/qt_printing.h"

class QMessageBox;
class QWidget;

class QtOutsideWorld : public OutsideWorld {
 public:
  // Needs the QApplication: the printer is fetched here.
  QtOutsideWorld();
  // Prints to PDF files below `pdfFolder`, and asks for the printer setup
  // through `askSetup` instead of the dialog (tests).
  QtOutsideWorld(const std::string& pdfFolder, AskPrinterSetup askSetup);
  ~QtOutsideWorld() override;

  // The window that owns the modal boxes (none before it exists).
  void SetParentWindow(QWidget* window) { parent_ = window; }

  void ShowError(const std::string& text) override;
  char DecimalSeparator() const override;
  void ShowMessage(const std::string& text) override;
  void ShowNotice(const std::string& text) override;
  std::string InputBox(const std::string& caption, const std::string& prompt,
                       const std::string& defaultText) override;
  std::optional<std::string> RunOpenDialog(const std::string& startFileName) override;
  void RunPrinterSetupDialog() override;
  std::uint32_t RunColorDialog(std::uint32_t current) override;
  PrinterMetrics ReadPrinterMetrics() override;
  void BeginPrintRun(const std::string& modelFileName) override;
  std::string PrintRunFolder() override;
  bool PrintSlicePage(const std::string& title, const PageBitmap* bitmap, std::int32_t x, std::int32_t y,
                      std::string& error) override;

 private:
  QPointer<QWidget> parent_;
  // The notice still open, if any; it deletes itself when closed.
  QPointer<QMessageBox> notice_;
  CurrentPrinter printer_;
  AskPrinterSetup askSetup_;
};

// The open dialog's filter entries from a "description|patterns|..." filter.
// Each entry shows its description; its patterns match as on the system the
// filter was written for: case-insensitively, and "*.*" matching every file.
QStringList NameFiltersFrom(const std::string& filter);

// Shows an error box titled with the application title: what the message
// loop does with an exception that leaves a handler.
void ShowApplicationError(const QString& message);
