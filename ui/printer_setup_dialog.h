// The printer setup dialog: which printer (or PDF files), its paper, the
// orientation and the resolution. Its choice is applied by the caller; the
// dialog itself prints nothing.
#pragma once

#include <QDialog>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QComboBox;

// One complete choice. An empty printer name stands for PDF files.
struct PrinterSetup {
  QString printer;
  QPageSize paper;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  int dpi = 0;
};

// What one printer offers (an empty name: the PDF file printer).
struct PrinterOffer {
  QList<QPageSize> papers;
  QList<int> resolutions;
};
using PrinterOfferOf = std::function<PrinterOffer(const QString& printer)>;

// Asks for a setup: the choice on OK, nothing on Cancel. The program runs the
// dialog below; tests answer in its place.
using AskPrinterSetup = std::function<std::optional<PrinterSetup>(
    const QStringList& printers, const PrinterOfferOf& offerOf, const PrinterSetup& current)>;

class PrinterSetupDialog : public QDialog {
 public:
  // `printers`: the system's queues; PDF files are always offered first.
  PrinterSetupDialog(const QStringList& printers, PrinterOfferOf offerOf, const PrinterSetup& current,
                     QWidget* parent = nullptr);

  PrinterSetup Chosen() const;

  // Runs the dialog modally over `parent`.
  static std::optional<PrinterSetup> Ask(QWidget* parent, const QStringList& printers,
                                         const PrinterOfferOf& offerOf, const PrinterSetup& current);

 private:
  // Fills paper and resolution with what the chosen printer offers, keeping
  // the previous choice where the printer has it too.
  void ShowOffer(const QPageSize& paper, int dpi);

  PrinterOfferOf offerOf_;
  PrinterOffer offer_;
  QComboBox* printerBox_;
  QComboBox* paperBox_;
  QComboBox* orientationBox_;
  QComboBox* resolutionBox_;
};
