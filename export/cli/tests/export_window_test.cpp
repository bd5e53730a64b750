// Exported pages against the window's own: the window runs the same model
// and settings with a printable area equal to the sheet, every page it
// hands to the printer is kept, and the exported PDF's pages (read back
// with the print tests' reader: pdfimages samples and their placement) must
// show exactly those bitmaps at those offsets, with the same titles as
// outline entries and the window's messages on standard error, each
// naming its slice as the export words it. The PNGs must equal the PDF
// pages pixel for pixel.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstring>
#include <filesystem>

#include "model/texts.h"
#include "ui/qt_printing.h"
#include "ui/tests/pdf_page_image.h"
#include "ui/tests/window_fixture.h"

namespace {

struct KeptPage {
  std::string title;
  std::unique_ptr<PageBitmap> bitmap;  // a copy; none for a blank page
  std::int32_t x = 0, y = 0;
  std::size_t boxesBefore = 0;  // boxes shown before this page: the earlier ones are earlier slices'
};

// Keeps a copy of every page the window prints.
class KeepingWorld : public StubOutsideWorld {
 public:
  std::vector<KeptPage> kept;
  bool PrintSlicePage(const std::string& title, const PageBitmap* bitmap, std::int32_t x, std::int32_t y,
                      std::string& error) override {
    KeptPage page{title, nullptr, x, y, boxes.size()};
    if (bitmap != nullptr) {
      page.bitmap = CreatePageBitmap(bitmap->width, bitmap->height);
      std::memcpy(page.bitmap->bits.get(), bitmap->bits.get(), bitmap->bytesPerLine * bitmap->height);
      page.bitmap->colorTable[0] = bitmap->colorTable[0];
      page.bitmap->colorTable[1] = bitmap->colorTable[1];
    }
    kept.push_back(std::move(page));
    return StubOutsideWorld::PrintSlicePage(title, bitmap, x, y, error);
  }
};

// The outline entries' titles in file order (the writer numbers them in page order).
QStringList OutlineTitles(const QString& pdfFile) {
  QFile file(pdfFile);
  file.open(QIODevice::ReadOnly);
  const QString text = QString::fromLatin1(file.readAll());
  static const QRegularExpression entry(R"(<< /Title \(([^)]*)\) /Parent)");
  QStringList titles;
  for (auto it = entry.globalMatch(text); it.hasNext();) titles << it.next().captured(1);
  return titles;
}

// The window's page as Qt's PDF printer writes it; the file, or empty.
QString PrintThroughQt(const KeptPage& page, const QString& folder) {
  CurrentPrinter printer(folder.toStdString());
  printer.BeginRun("model.stl");
  std::string error;
  if (!printer.PrintPage(page.title, page.bitmap.get(), page.x, page.y, error)) return QString();
  const QStringList files = QDir(QString::fromStdString(printer.RunFolder())).entryList({"*.pdf"}, QDir::Files);
  return files.size() == 1 ? QDir(QString::fromStdString(printer.RunFolder())).filePath(files[0]) : QString();
}

// Every image of a PDF as pdfimages writes it (PBM for one-bit images), as bytes.
QList<QByteArray> ExtractedImages(const QString& pdfFile, const QString& folder) {
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  bool ok = false;
  RunTool("pdfimages", {pdfFile, QDir(folder).filePath("img")}, ok);
  QList<QByteArray> images;
  if (!ok) return images;
  for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
    QFile file(QDir(folder).filePath(name));
    if (file.open(QIODevice::ReadOnly)) images << file.readAll();
  }
  return images;
}

// Whether the export's line says the window's message `text` of slice
// `slice`: the same words after "slice N: ", or for the two warnings whose
// numbers the window runs together, the same numbers apart.
bool SaysTheSame(const QString& line, int slice, const QString& text) {
  const QString head = QString("lamelor-export: slice %1: ").arg(slice);
  if (!line.startsWith(head)) return false;
  const QString said = line.mid(head.size());
  const QString odd = Texts().scanlineOdd, one = Texts().oneSegmentWarning;
  static const QRegularExpression row(R"(^row at y = (\S+) mm has (\d+) crossings? \(an odd number)");
  static const QRegularExpression segment(R"(^a single segment at z = (\S+) mm)");
  if (text.startsWith(odd)) {
    const QRegularExpressionMatch m = row.match(said);
    return m.hasMatch() && odd + m.captured(2) + m.captured(1) == text;
  }
  if (text.startsWith(one)) {
    const QRegularExpressionMatch m = segment.match(said);
    return m.hasMatch() && one + m.captured(1) == text;
  }
  if (text.startsWith(Texts().oddTriangle)) return said.startsWith("triangle ");
  return said == text;
}

bool ModelsPresent(const char* model) { return QFile::exists(QString(LAMELOR_MODELS_DIR "/") + model); }

}  // namespace

class ExportWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QLocale::setDefault(QLocale::c()); }

  void pagesEqualTheWindowsPages_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("increment");
    QTest::addColumn<bool>("fromTop");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("sheetWidthPx");  // worked out by hand: mm / 25.4 x dpi, truncated
    QTest::addColumn<int>("sheetHeightPx");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<bool>("millimetres");
    // 210 / 25.4 x 600 = 4960.6, 297 / 25.4 x 600 = 7015.7.
    QTest::newRow("black, A4, from the top") << "xyz-cube-20mm.stl" << "1" << true << "" << "4" << 600 << "A4"
                                             << 4960 << 7015 << "000000" << "0,0" << true;
    // 60 / 25.4 x 300 = 708.66, 50 / 25.4 x 300 = 590.55; 10 mm at 300 dpi is trunc(10 x 11.811024) = 118.
    QTest::newRow("red, millimetre offset") << "stepped-part.stl" << "2.5" << true << "2" << "" << 300 << "60x50"
                                            << 708 << 590 << "FF0000" << "10,3" << true;
    // Letter is 8.5 x 11 inches: 1700 x 2200 at 200 dpi; the pixel offset puts the torus (28.54 mm,
    // 224 pixels) near the right edge: 1400 + 224 = 1624. An offset that pushed it over the edge, where
    // the window cuts it, the export refuses (export_tests).
    QTest::newRow("green, pixel offset, from the bottom")
        << "torus.stl" << "1.5" << false << "2" << "7" << 200 << "Letter" << 1700 << 2200 << "00A040"
        << "1400,40" << false;
  }

  void pagesEqualTheWindowsPages() {
    QFETCH(QString, model);
    QFETCH(QString, increment);
    QFETCH(bool, fromTop);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, dpi);
    QFETCH(QString, paper);
    QFETCH(int, sheetWidthPx);
    QFETCH(int, sheetHeightPx);
    QFETCH(QString, colour);
    QFETCH(QString, offset);
    QFETCH(bool, millimetres);
    if (!ModelsPresent(model.toLatin1().constData())) QSKIP("shared models absent");
    bool ok = false;

    // GIVEN the window with a printer whose printable area is the sheet
    ResetModuleState();
    KeepingWorld world;
    world.metrics = {dpi, dpi, sheetWidthPx, sheetHeightPx};
    Printer = world.metrics;
    auto form = std::make_unique<TForm1>(world);
    Form1 = form.get();
    const QString modelPath = QString(LAMELOR_MODELS_DIR "/") + model;
    world.openAnswers.push_back(modelPath.toStdString());
    form->ButtonProcurarClick(form->ButtonProcurar);
    form->EditIncremento->setText(increment);
    (fromTop ? form->RadioButton1 : form->RadioButton2)->setChecked(true);
    form->EditPrimeiraFatia->setText(first);
    form->EditUltimaFatia->setText(last);
    // RRGGBB as typed; the colour dialog holds red in the lowest byte.
    const std::uint32_t typed = colour.toUInt(nullptr, 16);
    form->ColorDialog->Color = (typed >> 16) | (typed & 0xFF00u) | ((typed & 0xFFu) << 16);
    form->EditOffsetX->setText(offset.section(',', 0, 0));
    form->EditOffsetY->setText(offset.section(',', 1, 1));
    form->Button1->setText(millimetres ? "mm" : "pixels");
    world.boxes.clear();
    // WHEN it prints the whole run, tick after tick
    form->ButtonImprimirClick(form->ButtonImprimir);
    while (form->Timer1->isActive()) form->ButtonImprimirClick(form->Timer1);
    QVERIFY(!world.kept.empty());
    // Each message with the slice whose page followed it.
    QList<QPair<int, QString>> windowMessages;
    for (std::size_t i = 0, box = 0; i < world.kept.size(); ++i) {
      const int slice = QString::fromStdString(world.kept[i].title).section(' ', 1, 1).toInt();
      for (; box < world.kept[i].boxesBefore; ++box)
        if (world.boxes[box].kind == "error")
          windowMessages.append({slice, QString::fromStdString(world.boxes[box].text)});
    }

    // AND the export runs with the same settings
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf"), pngs = dir.filePath("pngs");
    QStringList args = {modelPath,    "--increment", increment, fromTop ? "--from-top" : "--from-bottom",
                        "--dpi",      QString::number(dpi),     "--paper",
                        paper,        "--colour",    colour,    "--offset",
                        offset,       "--offset-unit", millimetres ? "mm" : "px", "--quiet"};
    if (!first.isEmpty()) args << "--first" << first;
    if (!last.isEmpty()) args << "--last" << last;
    for (const auto& [output, format] : {std::pair{pdf, QString("pdf")}, std::pair{pngs, QString("png")}}) {
      QProcess program;
      program.start(LAMELOR_EXPORT_PROGRAM, QStringList{args} << "-o" << output << "--format" << format);
      QVERIFY(program.waitForFinished(120000));
      QCOMPARE(program.exitCode(), 0);
      // THEN standard error holds the window's messages, in order, each naming its slice, after the
      // warning that the section lies within the margin (every case here is within 8 mm of an edge)
      // and before the one line that counts the slices whose outline did not close
      QStringList lines = QString::fromUtf8(program.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
      QVERIFY(!lines.isEmpty());
      QVERIFY2(lines.takeFirst().startsWith("lamelor-export: the section comes within 8.00 mm (--margin)"),
               qPrintable(lines.join('\n')));
      if (!lines.isEmpty() && lines.last().contains("--repair may close them")) lines.removeLast();
      QCOMPARE(lines.size(), windowMessages.size());
      for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(SaysTheSame(lines[i], windowMessages[i].first, windowMessages[i].second),
                 qPrintable(lines[i] + " | " + windowMessages[i].second));
    }

    // AND every PDF page is the window's page, and so is every PNG
    QStringList titles;
    for (const KeptPage& page : world.kept) titles << QString::fromStdString(page.title);
    QCOMPARE(OutlineTitles(pdf), titles);
    RunTool("pdfseparate", {pdf, dir.filePath("page-%d.pdf")}, ok);
    QVERIFY(ok);
    const QStringList pngFiles = QDir(pngs).entryList({"slice-*.png"}, QDir::Files, QDir::Name);
    QCOMPARE(pngFiles.size(), static_cast<qsizetype>(world.kept.size()));
    for (std::size_t i = 0; i < world.kept.size(); ++i) {
      const KeptPage& kept = world.kept[i];
      PdfPage page;
      QString error;
      QVERIFY2(ReadPdfPage(dir.filePath(QString("page-%1.pdf").arg(i + 1)), dpi, page, error), qPrintable(error));
      QCOMPARE(page.pageCount, 1);
      QCOMPARE(qRound(page.widthPt * dpi / 72.0 * 1000), sheetWidthPx * 1000);
      QCOMPARE(qRound(page.heightPt * dpi / 72.0 * 1000), sheetHeightPx * 1000);
      if (kept.bitmap) {
        const QString difference = CompareWithBitmap(page, *kept.bitmap, QPoint(kept.x, kept.y));
        QVERIFY2(difference.isEmpty(), qPrintable(QString::fromStdString(kept.title) + ": " + difference));
        // A black page holds the very image Qt writes for the window's job:
        // the same samples of the same size, not only the same picture.
        if (colour == "000000") {
          const QString qtPdf = PrintThroughQt(kept, dir.filePath(QString("qt-%1").arg(i + 1)));
          QVERIFY2(!qtPdf.isEmpty(), "Qt did not print the window's page");
          QCOMPARE(ExtractedImages(dir.filePath(QString("page-%1.pdf").arg(i + 1)), dir.filePath("ours")),
                   ExtractedImages(qtPdf, dir.filePath("qt")));
        }
      } else {
        QVERIFY(page.images.empty());
      }

      // The PNG against the PDF page: white paper with the page's images,
      // cut at the sheet's edges.
      QImage expected(sheetWidthPx, sheetHeightPx, QImage::Format_RGB32);
      expected.fill(Qt::white);
      for (const PlacedImage& image : page.images) {
        const QImage rgb = image.pixels.convertToFormat(QImage::Format_RGB32);
        for (int r = 0; r < rgb.height(); ++r) {
          const int y = qRound(image.top) + r;
          if (y < 0 || y >= sheetHeightPx) continue;
          for (int c = 0; c < rgb.width(); ++c) {
            const int x = qRound(image.left) + c;
            if (x >= 0 && x < sheetWidthPx) expected.setPixel(x, y, rgb.pixel(c, r));
          }
        }
      }
      const int sliceNumber = QString::fromStdString(kept.title).section(' ', 1, 1).toInt();
      QCOMPARE(pngFiles[static_cast<qsizetype>(i)], QString("slice-%1.png").arg(sliceNumber, 4, 10, QChar('0')));
      QImage png(QDir(pngs).filePath(pngFiles[static_cast<qsizetype>(i)]));
      QCOMPARE(png.format(), QImage::Format_Mono);  // one bit per pixel
      QCOMPARE(png.dotsPerMeterX(), qRound(dpi / 0.0254));
      QVERIFY2(png.convertToFormat(QImage::Format_RGB32) == expected, qPrintable(pngFiles[static_cast<qsizetype>(i)]));
    }
    form.reset();
    ResetModuleState();
  }
};

QTEST_MAIN(ExportWindowTest)
#include "export_window_test.moc"
