#include "ui/qt_printing.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <cstdio>

#include "model/texts.h"
#include "ui/qt_printing_bitmap.h"
#include "ui/qt_printing_cups.h"

namespace {

// The resolution of the PDF file printer, and the one preferred on a system
// printer: a page at 600 dpi is a few megabytes of bits; Qt's 1200 dpi
// default would make every page four times larger for no visible gain.
constexpr int kPreferredDpi = 600;
// Longest file name stem kept from a title, in UTF-16 units: far below any
// file system's limit once ".pdf" and UTF-8 are added.
constexpr qsizetype kMaxFileStem = 120;

std::string Format(const char* format, const std::string& argument) {
  const int size = std::snprintf(nullptr, 0, format, argument.c_str());
  if (size <= 0) return format;
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, argument.c_str());
  text.resize(static_cast<std::size_t>(size));
  return text;
}

// The paper a new document gets in the user's locale: Letter where the US
// measurement system is used, A4 elsewhere.
QPageSize LocaleDefaultPaper() {
  return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                      : QPageSize::A4);
}

// The device's own minimum margins, not Qt's default ones: the printable
// area then matches what the printer driver reports.
void UseMinimumMargins(QPrinter& printer) {
  const QPageLayout layout = printer.pageLayout();
  printer.setPageMargins(layout.minimumMargins(), layout.units());
}

bool HasSystemPrinter(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty() &&
         !QPrinterInfo::printerInfo(printer.printerName()).isNull();
}

}  // namespace

CurrentPrinter::CurrentPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  // Queues but no default one: take the first rather than no printer at all.
  if (printer_->printerName().isEmpty()) {
    const QStringList names = QPrinterInfo::availablePrinterNames();
    if (!names.isEmpty()) printer_->setPrinterName(names.first());
  }
  // Qt silently falls back to PDF output without a printer; make that fallback
  // a usable one instead of a device whose begin() fails.
  pdfBase_ = QString::fromStdString(PdfOutputFolder());
  if (HasSystemPrinter(*printer_)) {
    ChooseResolution();
  } else {
    UsePdfFilePrinter();
  }
  UseMinimumMargins(*printer_);
}

CurrentPrinter::CurrentPrinter(const std::string& pdfFolder)
    : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      pdfBase_(QString::fromStdString(pdfFolder)) {
  UsePdfFilePrinter();
  UseMinimumMargins(*printer_);
}

CurrentPrinter::~CurrentPrinter() = default;

void CurrentPrinter::UsePdfFilePrinter() {
  printer_->setOutputFormat(QPrinter::PdfFormat);
  printer_->setResolution(kPreferredDpi);
  printer_->setPageSize(LocaleDefaultPaper());
}

QString CurrentPrinter::PdfFolder() const { return runFolder_.isEmpty() ? pdfBase_ : runFolder_; }

void CurrentPrinter::ChooseResolution() {
  // Qt's HighResolution mode claims 1200 dpi whatever the driver offers. Take
  // 600 dpi when offered (or when the driver lists nothing), otherwise the
  // finest offered resolution below it, otherwise the coarsest one above.
  const QList<int> offered = QPrinterInfo(*printer_).supportedResolutions();
  int chosen = kPreferredDpi;
  if (!offered.isEmpty() && !offered.contains(kPreferredDpi)) {
    int below = 0, above = 0;
    for (int dpi : offered) {
      if (dpi < kPreferredDpi && dpi > below) below = dpi;
      if (dpi > kPreferredDpi && (above == 0 || dpi < above)) above = dpi;
    }
    chosen = below > 0 ? below : above;
  }
  printer_->setResolution(chosen);
}

PrinterMetrics CurrentPrinter::ReadMetrics() {
  UseMinimumMargins(*printer_);
  PrinterMetrics metrics;
  metrics.PrinterDpiX = printer_->logicalDpiX();
  metrics.PrinterDpiY = printer_->logicalDpiY();
  metrics.PageWidthPx = printer_->width();
  metrics.PageHeightPx = printer_->height();
  return metrics;
}

PrinterSetup CurrentPrinter::Setup() const {
  PrinterSetup setup;
  if (!IsPdfFilePrinter()) setup.printer = printer_->printerName();
  setup.paper = printer_->pageLayout().pageSize();
  setup.orientation = printer_->pageLayout().orientation();
  setup.dpi = printer_->resolution();
  return setup;
}

void CurrentPrinter::ApplySetup(const PrinterSetup& setup) {
  if (setup.printer.isEmpty()) {
    UsePdfFilePrinter();
  } else {
    printer_->setOutputFormat(QPrinter::NativeFormat);
    printer_->setPrinterName(setup.printer);
    // A file name left from PDF jobs would divert the printer's jobs into it.
    if (!printer_->outputFileName().isEmpty()) printer_->setOutputFileName(QString());
  }
  if (setup.paper.isValid()) printer_->setPageSize(setup.paper);
  printer_->setPageOrientation(setup.orientation);
  // The user's resolution, as chosen: no preferred one is forced over it.
  if (setup.dpi > 0) printer_->setResolution(setup.dpi);
  UseMinimumMargins(*printer_);
}

QStringList CurrentPrinter::SystemPrinters() { return QPrinterInfo::availablePrinterNames(); }

PrinterOffer CurrentPrinter::OfferOf(const QString& printer) {
  PrinterOffer offer;
  if (printer.isEmpty()) {
    // A PDF file takes any paper and resolution; these are the usual ones.
    for (QPageSize::PageSizeId id :
         {QPageSize::A4, QPageSize::Letter, QPageSize::Legal, QPageSize::A3, QPageSize::A5})
      offer.papers << QPageSize(id);
    offer.resolutions = {300, kPreferredDpi, 1200};
    return offer;
  }
  const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
  offer.papers = info.supportedPageSizes();
  if (offer.papers.isEmpty()) offer.papers << info.defaultPageSize();
  offer.resolutions = info.supportedResolutions();
  // A driver that lists none prints at what Qt is told.
  if (offer.resolutions.isEmpty()) offer.resolutions << kPreferredDpi;
  return offer;
}

void CurrentPrinter::BeginRun(const std::string& modelFileName) {
  if (!IsPdfFilePrinter()) {
    runFolder_.clear();
    return;
  }
  // Two runs started within one second get distinct folders.
  const QString name = RunFolderName(modelFileName, QDateTime::currentDateTime());
  QString folder = QDir(pdfBase_).filePath(name);
  for (int n = 2; QFileInfo::exists(folder); ++n)
    folder = QDir(pdfBase_).filePath(name + QStringLiteral(" (%1)").arg(n));
  runFolder_ = folder;
}

std::string CurrentPrinter::RunFolder() const {
  return IsPdfFilePrinter() ? PdfFolder().toStdString() : std::string();
}

bool CurrentPrinter::PrintPage(const std::string& title, const PageBitmap* bitmap, std::int32_t x,
                               std::int32_t y, std::string& error) {
  error.clear();
  const bool toPdfFile = IsPdfFilePrinter();
  QString pdfFile;
  if (toPdfFile) {
    const QString folder = PdfFolder();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable()) {
      error = Format(Texts().folderNotWritable, folder.toStdString());
      return false;
    }
    pdfFile = QDir(folder).filePath(PdfFileNameForTitle(title));
    printer_->setOutputFileName(pdfFile);
  } else {
    // A stopped queue takes jobs and holds them: the page would seem printed.
    const QString name = printer_->printerName();
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull() || info.state() == QPrinter::Error) {
      error = Format(Texts().printerStopped, name.toStdString());
      return false;
    }
  }
  if (bitmap != nullptr && !IsBlackOnWhite(*bitmap)) printer_->setColorMode(QPrinter::Color);
  printer_->setDocName(QString::fromStdString(title));

  const std::string device = toPdfFile ? pdfFile.toStdString() : printer_->printerName().toStdString();
  QPainter painter;
  if (!painter.begin(printer_.get())) {
    error = Format(Texts().printJobNotStarted, device);
    return false;
  }
  if (bitmap != nullptr) DrawPageBitmap(painter, *bitmap, x, y);
  if (!painter.end()) {
    error = Format(Texts().printJobNotStarted, device);
    return false;
  }

  if (toPdfFile) {
    if (printer_->printerState() == QPrinter::Error || QFileInfo(pdfFile).size() == 0) {
      error = Format(Texts().printJobNotStarted, device);
      return false;
    }
  } else if (const auto failure = LastPrintServiceFailure()) {
    error = Format(Texts().printJobRefused, *failure);
    return false;
  }
  return true;
}

bool CurrentPrinter::IsPdfFilePrinter() const { return printer_->outputFormat() == QPrinter::PdfFormat; }

std::string CurrentPrinter::PdfOutputFolder() {
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) documents = QDir::homePath();
  return QDir(documents).filePath(QStringLiteral("Lamelor")).toStdString();
}

namespace {

// Characters that could leave the folder or upset a file system become '_',
// and so do leading dots.
QString SafeFileStem(QString stem) {
  for (QChar& c : stem) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c)) c = u'_';
  }
  for (QChar& c : stem) {
    if (c != u'.') break;
    c = u'_';
  }
  if (stem.trimmed().isEmpty()) stem = QStringLiteral("Lamelor");
  return stem;
}

}  // namespace

QString PdfFileNameForTitle(const std::string& title) {
  return SafeFileStem(QString::fromStdString(title).left(kMaxFileStem)) + QStringLiteral(".pdf");
}

QString RunFolderName(const std::string& modelFileName, const QDateTime& start) {
  const QString model =
      QFileInfo(QString::fromStdString(modelFileName)).completeBaseName().left(kMaxFileStem);
  // Sortable, and without the colons some file systems refuse.
  return SafeFileStem(model + start.toString(QStringLiteral(" yyyy-MM-dd HH-mm-ss")));
}

QImage WrapPageBitmap(const PageBitmap& bitmap) {
  // The non-const constructor shares the buffer; setting the colour table on
  // an image made from const bits would detach it into a full copy. Painting
  // devices only read it.
  QImage image(bitmap.bits.get(), bitmap.width, bitmap.height, static_cast<qsizetype>(bitmap.bytesPerLine),
               QImage::Format_Mono);
  image.setColorTable(
      {qRgb(qRed(bitmap.colorTable[0]), qGreen(bitmap.colorTable[0]), qBlue(bitmap.colorTable[0])),
       qRgb(qRed(bitmap.colorTable[1]), qGreen(bitmap.colorTable[1]), qBlue(bitmap.colorTable[1]))});
  return image;
}
