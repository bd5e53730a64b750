// Qt's modal boxes and dialogs behind the window's seam.
#include "ui/qt_outside_world.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>

#include "model/texts.h"

namespace {

QString FromUtf8(const std::string& s) { return QString::fromStdString(s); }

// Colour values keep red in the lowest byte; QColor takes the parts apart.
QColor ToQColor(std::uint32_t value) {
  // Colour values hold red in bits 0-7, green in 8-15 and blue in 16-23, and the top byte is
  // ignored: 0x00332211 gives red 0x11, green 0x22, blue 0x33.
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}
// Reverses ToQColor: alpha is dropped and the top byte is always zero, so a value that only passes
// through both comes back unchanged.
std::uint32_t FromQColor(const QColor& c) {
  return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
         static_cast<std::uint32_t>(c.blue()) << 16;
}

}  // namespace

// Parts are read in pairs (description, then patterns), and a trailing unpaired part is dropped.
// "STL (*.stl)|*.stl" gives the single entry "STL (*.stl) (*.stl *.STL)".
QStringList NameFiltersFrom(const std::string& filter) {
  const QStringList parts = FromUtf8(filter).split(QLatin1Char('|'));
  QStringList entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString pattern = p.trimmed();
      // "*" also matches names without a dot, which "*.*" would not.
      if (pattern == QStringLiteral("*.*")) {
        patterns << QStringLiteral("*");
        continue;
      }
      patterns << pattern;
      // The upper-case copy lets "MODEL.STL" match "*.stl". It is only added when it differs, so
      // "*" is never doubled.
      if (pattern.toUpper() != pattern) patterns << pattern.toUpper();
    }
    // The dialog hides the trailing pattern group, so the user reads the
    // description exactly as written.
    entries << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return entries;
}

// Parented to whichever window is active, which may be none, because this is shown from the
// message loop rather than through a QtOutsideWorld.
void ShowApplicationError(const QString& message) {
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), message, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

// The lambda reads parent_ at each call, so a window set later through SetParentWindow still owns
// the dialog.
QtOutsideWorld::QtOutsideWorld()
    : askSetup_(
          [this](const QStringList& printers, const PrinterOfferOf& offerOf, const PrinterSetup& current) {
            return PrinterSetupDialog::Ask(parent_, printers, offerOf, current);
          }) {}

QtOutsideWorld::QtOutsideWorld(const std::string& pdfFolder, AskPrinterSetup askSetup)
    : printer_(pdfFolder), askSetup_(std::move(askSetup)) {}

// notice_ is a QPointer and is null once the box has closed and deleted itself, so this never
// deletes it twice.
QtOutsideWorld::~QtOutsideWorld() { delete notice_; }

void QtOutsideWorld::ShowError(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(Texts().errorCaption), FromUtf8(text),
                  QMessageBox::Ok, parent_);
  box.exec();
}

static char DecimalSeparatorOf(const QLocale& locale) {
  const QString point = locale.decimalPoint();
  // A separator that is not a single ASCII UTF-16 unit cannot fit in one char, so '.' is used
  // instead.
  return point.size() == 1 && point.at(0).unicode() < 0x80 ? static_cast<char>(point.at(0).unicode()) : '.';
}

char QtOutsideWorld::DecimalSeparator() const { return DecimalSeparatorOf(QLocale()); }

void QtOutsideWorld::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), FromUtf8(text), QMessageBox::Ok,
                  parent_);
  box.exec();
}

void QtOutsideWorld::ShowNotice(const std::string& text) {
  // The closed box deletes itself, so at most one notice is open at a time.
  if (notice_) notice_->close();
  auto* box = new QMessageBox(QMessageBox::NoIcon, QCoreApplication::applicationName(), FromUtf8(text),
                              QMessageBox::Ok, parent_);
  // A message box is application-modal by default; this one must leave the
  // window and its timer alone.
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->show();
  notice_ = box;
}

std::string QtOutsideWorld::InputBox(const std::string& caption, const std::string& prompt,
                                     const std::string& defaultText) {
  bool ok = false;
  const QString answer = QInputDialog::getText(parent_, FromUtf8(caption), FromUtf8(prompt),
                                               QLineEdit::Normal, FromUtf8(defaultText), &ok);
  // Cancel returns defaultText, so a caller sees Cancel the same as an accepted default.
  return ok ? answer.toStdString() : defaultText;
}

std::optional<std::string> QtOutsideWorld::RunOpenDialog(const std::string& startFileName) {
  QFileDialog dialog(parent_);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setOption(QFileDialog::ReadOnly);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters(NameFiltersFrom("Arquivo STL (*.stl)|*.stl|Todos os Arquivos  (*.*)|*.*"));
  if (!startFileName.empty()) dialog.selectFile(FromUtf8(startFileName));
  // Cancel and an empty selection both mean no file.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

void QtOutsideWorld::RunPrinterSetupDialog() {
  // The current setup is passed so the dialog opens on it. On Cancel, printer_ keeps its setup and
  // its metrics.
  const std::optional<PrinterSetup> chosen =
      askSetup_(CurrentPrinter::SystemPrinters(), &CurrentPrinter::OfferOf, printer_.Setup());
  if (chosen) printer_.ApplySetup(*chosen);
}

std::uint32_t QtOutsideWorld::RunColorDialog(std::uint32_t current) {
  QColorDialog dialog(ToQColor(current), parent_);
  // Cancel keeps the colour unchanged, so the caller can always store the result.
  if (dialog.exec() != QDialog::Accepted) return current;
  return FromQColor(dialog.selectedColor());
}

PrinterMetrics QtOutsideWorld::ReadPrinterMetrics() { return printer_.ReadMetrics(); }

void QtOutsideWorld::BeginPrintRun(const std::string& modelFileName) { printer_.BeginRun(modelFileName); }

std::string QtOutsideWorld::PrintRunFolder() { return printer_.RunFolder(); }

bool QtOutsideWorld::PrintSlicePage(const std::string& title, const PageBitmap* bitmap, std::int32_t x,
                                    std::int32_t y, std::string& error) {
  return printer_.PrintPage(title, bitmap, x, y, error);
}
