// Real printing: pages go through Qt Print Support to the private CUPS server
// that scripts/test.sh starts (scripts/private-cups.sh), and come back as the
// PDF the queue's backend kept, one file per job. Without that server the
// CUPS cases skip; the PDF file printer cases always run.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>

#include "model/texts.h"
#include "ui/qt_printing.h"
#include "ui/tests/pdf_page_image.h"
#include "ui/tests/private_cups_jobs.h"

namespace {

const char* const kNoPrinterChild = "--print-without-printer";

// A pattern no shifted, mirrored or inverted copy matches: uneven diagonal
// stripes, three white rows on top, a white band of 320 columns (wide enough
// for a coloured page to leave it out), ink in the last column (the row's
// padding bits follow it), and more rows than one colour strip holds.
std::unique_ptr<PageBitmap> PatternBitmap(std::uint32_t printColor) {
  constexpr std::int32_t kWidth = 701, kHeight = 157;
  auto bitmap = CreatePageBitmap(kWidth, kHeight);
  SetPrintColor(*bitmap, printColor);
  for (std::int32_t r = 3; r < kHeight; ++r) {
    for (std::int32_t c = 0; c < kWidth; ++c) {
      const bool whiteBand = c >= 100 && c < 420;
      if (!whiteBand && (c * 7 + r * 13) % 17 < 5) PaintSpan(*bitmap, r, c, c + 1);
    }
    if (r % 5 == 0) PaintSpan(*bitmap, r, kWidth - 1, kWidth);
  }
  return bitmap;
}

std::string Format(const char* format, const char* argument) {
  char text[512];
  std::snprintf(text, sizeof text, format, argument);
  return text;
}

// Runs cupsenable/cupsaccept again however the test ends.
struct QueueRestorer {
  ~QueueRestorer() {
    bool ok = false;
    RunTool("cupsenable", {kQueue}, ok);
    RunTool("cupsaccept", {kQueue}, ok);
  }
};

// The child process of noPrinterFallsBackToPdfFiles: CUPS_SERVER points
// nowhere, HOME at a fresh folder.
int PrintWithoutPrinter() {
  CurrentPrinter printer;
  const PrinterMetrics metrics = printer.ReadMetrics();
  std::printf("pdf=%d metrics=%d,%d,%d,%d folder=%s\n", printer.IsPdfFilePrinter() ? 1 : 0,
              metrics.PrinterDpiX, metrics.PrinterDpiY, metrics.PageWidthPx, metrics.PageHeightPx,
              CurrentPrinter::PdfOutputFolder().c_str());
  std::string error;
  const bool printed = printer.PrintPage("Slice 3 (empty)", nullptr, 0, 0, error);
  std::printf("printed=%d error=%s\n", printed ? 1 : 0, error.c_str());
  return printed ? 0 : 1;
}

}  // namespace

class PrintServiceTest : public QObject {
  Q_OBJECT

 private slots:
  void wrapSharesBitsAndColours();
  void pdfFileNames_data();
  void pdfFileNames();
  void runFolderNames_data();
  void runFolderNames();
  void pdfFilePrinterWritesOneFilePerTitle_data();
  void pdfFilePrinterWritesOneFilePerTitle();
  void unwritablePdfFileIsAnError();
  void noPrinterFallsBackToPdfFiles();
  void cupsMetricsUseThePrintersMargins();
  void cupsPrintsExactBitsAtOffset_data();
  void cupsPrintsExactBitsAtOffset();
  void cupsBlankPageHasNoImage();
  void cupsStoppedQueueIsAnError();
  void cupsRejectingQueueIsAnError();
};

// A macro, not a function: QSKIP has to return from the test function itself.
#define REQUIRE_PRIVATE_CUPS()                                                                     \
  do {                                                                                             \
    if (!PrivateCupsRunning())                                                                     \
      QSKIP(                                                                                       \
          "no private CUPS server: run scripts/test.sh, or start scripts/private-cups.sh and set " \
          "CUPS_SERVER");                                                                          \
  } while (false)

void PrintServiceTest::wrapSharesBitsAndColours() {
  auto bitmap = PatternBitmap(0x0000FFu);  // the user's red: red in the low byte
  const QImage image = WrapPageBitmap(*bitmap);
  QCOMPARE(image.format(), QImage::Format_Mono);
  QCOMPARE(image.constBits(), bitmap->bits.get());  // no copy
  QCOMPARE(image.bytesPerLine(), qsizetype(bitmap->bytesPerLine));
  QCOMPARE(image.size(), QSize(701, 157));
  QCOMPARE(image.color(0), qRgb(255, 0, 0));
  QCOMPARE(image.color(1), qRgb(255, 255, 255));
}

void PrintServiceTest::pdfFileNames_data() {
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("fileName");
  QTest::newRow("plain") << "Slice 12"
                         << "Slice 12.pdf";
  QTest::newRow("empty page") << "Slice 13 (empty)"
                              << "Slice 13 (empty).pdf";
  // Separators and leading dots would climb out of the folder or hide the file.
  QTest::newRow("climbing out") << "../../evil/Slice 1"
                                << "___.._evil_Slice 1.pdf";
  QTest::newRow("hidden") << ".hidden"
                          << "_hidden.pdf";
  QTest::newRow("dots only") << ".."
                             << "__.pdf";
  QTest::newRow("reserved characters") << "a:b*c?d\"e<f>g|h\\i"
                                       << "a_b_c_d_e_f_g_h_i.pdf";
  QTest::newRow("control character") << "tab\there"
                                     << "tab_here.pdf";
  QTest::newRow("nothing left") << ""
                                << "Lamelor.pdf";
  QTest::newRow("non-ASCII kept") << "Fatia 3 (em branco) ç"
                                  << "Fatia 3 (em branco) ç.pdf";
}

void PrintServiceTest::pdfFileNames() {
  QFETCH(QString, title);
  QFETCH(QString, fileName);
  QCOMPARE(PdfFileNameForTitle(title.toStdString()), fileName);
}

void PrintServiceTest::runFolderNames_data() {
  QTest::addColumn<QString>("model");
  QTest::addColumn<QString>("folder");
  QTest::newRow("name without extension, then the time") << "/home/u/parts/Gear wheel.stl"
                                                         << "Gear wheel 2024-05-06 07-08-09";
  QTest::newRow("only the last dot goes") << "a/v1.2.stl"
                                          << "v1.2 2024-05-06 07-08-09";
  QTest::newRow("characters a folder cannot hold") << "x/a:b*c.stl"
                                                   << "a_b_c 2024-05-06 07-08-09";
  QTest::newRow("a hidden file shows") << "x/.model.stl"
                                       << "_model 2024-05-06 07-08-09";
}

void PrintServiceTest::runFolderNames() {
  QFETCH(QString, model);
  QFETCH(QString, folder);
  const QDateTime start(QDate(2024, 5, 6), QTime(7, 8, 9));
  QCOMPARE(RunFolderName(model.toStdString(), start), folder);
}

void PrintServiceTest::pdfFilePrinterWritesOneFilePerTitle_data() {
  QTest::addColumn<quint32>("printColor");
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  QTest::newRow("black") << 0x000000u << 24 << 40;
  QTest::newRow("red") << 0x0000FFu << 7 << 0;
  QTest::newRow("blue-grey") << 0x996633u << 0 << 129;
}

void PrintServiceTest::pdfFilePrinterWritesOneFilePerTitle() {
  QFETCH(quint32, printColor);
  QFETCH(int, x);
  QFETCH(int, y);
  QTemporaryDir folder;
  const QString inner = folder.filePath("pages");  // created by the printer
  CurrentPrinter printer(inner.toStdString());
  QVERIFY(printer.IsPdfFilePrinter());
  // C locale: metric, so A4; Qt's A4 is 595 x 842 pt, at 600 dpi 4958.3 x
  // 7016.7 pixels, rounded; a PDF file has no unprintable margin.
  const PrinterMetrics metrics = printer.ReadMetrics();
  QCOMPARE(metrics.PrinterDpiX, 600);
  QCOMPARE(metrics.PrinterDpiY, 600);
  QCOMPARE(metrics.PageWidthPx, 4958);
  QCOMPARE(metrics.PageHeightPx, 7017);

  auto bitmap = PatternBitmap(printColor);
  std::string error;
  QVERIFY(printer.PrintPage("Slice 7", bitmap.get(), x, y, error));
  QVERIFY(error.empty());
  QVERIFY(printer.PrintPage("Slice 8 (empty)", nullptr, 0, 0, error));
  QCOMPARE(QDir(inner).entryList(QDir::Files), QStringList({"Slice 7.pdf", "Slice 8 (empty).pdf"}));

  PdfPage page;
  QString readError;
  QVERIFY2(ReadPdfPage(QDir(inner).filePath("Slice 7.pdf"), 600, page, readError), qPrintable(readError));
  QCOMPARE(page.pageCount, 1);
  QCOMPARE(page.title, QString("Slice 7"));
  const QString difference = CompareWithBitmap(page, *bitmap, QPoint(x, y));
  QVERIFY2(difference.isEmpty(), qPrintable(difference));
  // The comparison itself sees a one-pixel shift and a single changed bit.
  QVERIFY(!CompareWithBitmap(page, *bitmap, QPoint(x + 1, y)).isEmpty());
  PaintSpan(*bitmap, 1, 50, 51);
  QCOMPARE(CompareWithBitmap(page, *bitmap, QPoint(x, y)),
           QString("bitmap pixel 50,1 printed as #ffffff, expected #%1")
               .arg(bitmap->colorTable[0], 6, 16, QChar('0')));

  QVERIFY2(ReadPdfPage(QDir(inner).filePath("Slice 8 (empty).pdf"), 600, page, readError),
           qPrintable(readError));
  QCOMPARE(page.pageCount, 1);
  QCOMPARE(page.images.size(), std::size_t(0));
}

void PrintServiceTest::unwritablePdfFileIsAnError() {
  QTemporaryDir folder;
  QFile blocker(folder.filePath("not-a-folder"));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // A folder below a plain file cannot exist, even for root: begin() fails.
  const QString inner = folder.filePath("not-a-folder/pages");
  CurrentPrinter printer(inner.toStdString());
  auto bitmap = PatternBitmap(0);
  std::string error;
  QVERIFY(!printer.PrintPage("Slice 9", bitmap.get(), 0, 0, error));
  QCOMPARE(error, Format(Texts().folderNotWritable, qPrintable(inner)));
}

void PrintServiceTest::noPrinterFallsBackToPdfFiles() {
  QTemporaryDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", home.path());
  environment.remove("XDG_CONFIG_HOME");
  environment.remove("XDG_DOCUMENTS_DIR");
  environment.insert("CUPS_SERVER", home.filePath("no-cups-here.sock"));
  QProcess child;
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(), {kNoPrinterChild});
  QVERIFY(child.waitForFinished(60000));
  const QString output = QString::fromUtf8(child.readAllStandardOutput());
  QVERIFY2(child.exitCode() == 0, qPrintable(output + child.readAllStandardError()));
  // 600 dpi A4 (the C locale is metric), as in the case above.
  QVERIFY2(output.contains("pdf=1 metrics=600,600,4958,7017 folder=" + home.filePath("Documents/Lamelor")),
           qPrintable(output));
  QVERIFY(QFileInfo(home.filePath("Documents/Lamelor/Slice 3 (empty).pdf")).size() > 0);
}

void PrintServiceTest::cupsMetricsUseThePrintersMargins() {
  REQUIRE_PRIVATE_CUPS();
  CurrentPrinter printer;
  QVERIFY(!printer.IsPdfFilePrinter());
  // The queue's PPD offers 300, 600 and 1200 dpi: 600 is taken. Its A4 page
  // (595 x 842 pt, 4958 x 7017 pixels) has the imageable area 18 36 577 806,
  // margins of 18 pt (150 px) left and right and 36 pt (300 px) top and
  // bottom: 4958 - 300 = 4658 by 7017 - 600 = 6417. Qt's default margins
  // would give other numbers.
  const PrinterMetrics metrics = printer.ReadMetrics();
  QCOMPARE(metrics.PrinterDpiX, 600);
  QCOMPARE(metrics.PrinterDpiY, 600);
  QCOMPARE(metrics.PageWidthPx, 4658);
  QCOMPARE(metrics.PageHeightPx, 6417);
}

void PrintServiceTest::cupsPrintsExactBitsAtOffset_data() {
  QTest::addColumn<quint32>("printColor");
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  QTest::addColumn<int>("bitsPerSample");
  // Black stays one 1-bit image; colours come as 8-bit RGB strips.
  QTest::newRow("black at the origin") << 0x000000u << 0 << 0 << 1;
  QTest::newRow("black offset") << 0x000000u << 37 << 53 << 1;
  QTest::newRow("red offset") << 0x0000FFu << 37 << 53 << 8;
  QTest::newRow("odd colour") << 0x1F80E3u << 5 << 2 << 8;
}

void PrintServiceTest::cupsPrintsExactBitsAtOffset() {
  REQUIRE_PRIVATE_CUPS();
  QFETCH(quint32, printColor);
  QFETCH(int, x);
  QFETCH(int, y);
  QFETCH(int, bitsPerSample);
  CurrentPrinter printer;
  auto bitmap = PatternBitmap(printColor);
  const int before = LastJob();
  std::string error;
  QVERIFY2(printer.PrintPage("Slice 12", bitmap.get(), x, y, error), error.c_str());

  QString waitError;
  const int job = WaitForJobAfter(before, waitError);
  QVERIFY2(job > 0, qPrintable(waitError));
  QCOMPARE(ReadAll(JobFile(job, "title")), QByteArray("Slice 12"));  // the job name CUPS got

  PdfPage page;
  QString readError;
  QVERIFY2(ReadPdfPage(JobFile(job, "pdf"), 600, page, readError), qPrintable(readError));
  QCOMPARE(page.pageCount, 1);
  QCOMPARE(page.title, QString("Slice 12"));
  QVERIFY(!page.images.empty());
  // The printable area starts 18 pt (150 px) from the left and 36 pt
  // (300 px) from the top of the page, on the A4 and Letter pages alike.
  const QString difference = CompareWithBitmap(page, *bitmap, QPoint(150 + x, 300 + y));
  QVERIFY2(difference.isEmpty(), qPrintable(difference));

  bool ok = false;
  const QString list = QString::fromUtf8(RunTool("pdfimages", {"-list", JobFile(job, "pdf")}, ok));
  QVERIFY(ok);
  QVERIFY2(!list.contains("jpeg"), qPrintable(list));  // never lossy
  for (const QString& line : list.split('\n').mid(2, page.images.size()))
    QCOMPARE(line.simplified().split(' ').at(7).toInt(), bitsPerSample);
  // Black: the whole bitmap as one image. Colour: two strips (128 + 29
  // rows), each in two pieces on either side of the white band.
  QCOMPARE(page.images.size(), std::size_t(bitsPerSample == 1 ? 1 : 4));
}

void PrintServiceTest::cupsBlankPageHasNoImage() {
  REQUIRE_PRIVATE_CUPS();
  CurrentPrinter printer;
  const int before = LastJob();
  std::string error;
  QVERIFY2(printer.PrintPage("Slice 13 (empty)", nullptr, 0, 0, error), error.c_str());
  QString waitError;
  const int job = WaitForJobAfter(before, waitError);
  QVERIFY2(job > 0, qPrintable(waitError));
  QCOMPARE(ReadAll(JobFile(job, "title")), QByteArray("Slice 13 (empty)"));
  PdfPage page;
  QString readError;
  QVERIFY2(ReadPdfPage(JobFile(job, "pdf"), 600, page, readError), qPrintable(readError));
  QCOMPARE(page.pageCount, 1);
  QCOMPARE(page.images.size(), std::size_t(0));
}

void PrintServiceTest::cupsStoppedQueueIsAnError() {
  REQUIRE_PRIVATE_CUPS();
  QueueRestorer restore;
  bool ok = false;
  RunTool("cupsdisable", {kQueue}, ok);
  QVERIFY(ok);
  CurrentPrinter printer;
  auto bitmap = PatternBitmap(0);
  const int before = LastJob();
  std::string error;
  QVERIFY(!printer.PrintPage("Slice 14", bitmap.get(), 0, 0, error));
  QCOMPARE(error, Format(Texts().printerStopped, kQueue));
  // Nothing was queued to come out later either.
  const QByteArray jobs = RunTool("lpstat", {"-o", kQueue}, ok);
  QVERIFY(ok);
  QCOMPARE(jobs, QByteArray());
  QCOMPARE(LastJob(), before);
}

void PrintServiceTest::cupsRejectingQueueIsAnError() {
  REQUIRE_PRIVATE_CUPS();
  QueueRestorer restore;
  bool ok = false;
  RunTool("cupsreject", {kQueue}, ok);
  QVERIFY(ok);
  CurrentPrinter printer;
  auto bitmap = PatternBitmap(0);
  const int before = LastJob();
  std::string error;
  QVERIFY(!printer.PrintPage("Slice 15", bitmap.get(), 0, 0, error));
  const std::string prefix = Format(Texts().printJobRefused, "");
  QVERIFY2(error.size() > prefix.size() && error.compare(0, prefix.size(), prefix) == 0, error.c_str());
  QCOMPARE(LastJob(), before);
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], kNoPrinterChild) == 0) return PrintWithoutPrinter();
  PrintServiceTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "print_service_test.moc"
