// Whole print runs of real models through the real window and Qt's real
// printing, into the private CUPS server that scripts/test.sh starts: every
// page must arrive as its own job, named after its slice, holding exactly the
// bitmap the core computes for that slice at the page offset.
#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <vector>

#include "model/model_bounds.h"
#include "model/stl_reader.h"
#include "model/tests/recording_sink.h"
#include "print/slice_sequence.h"
#include "slicer/plane_intersection.h"
#include "slicer/slice_fill.h"
#include "ui/qt_printing.h"
#include "ui/tests/pdf_page_image.h"
#include "ui/tests/private_cups_jobs.h"
// Last: Unit1.h's module variable StlImage hides the type of that name.
#include "ui/Unit1.h"
#include "ui/tests/stub_outside_world.h"

namespace {

// The PDF queue's printable area starts 18 pt (150 px) from the left and
// 36 pt (300 px) from the top of the page at 600 dpi.
constexpr int kAreaLeftPx = 150, kAreaTopPx = 300;

// Boxes answered and recorded by the stub; the printer is the system's
// current printer, i.e. the private server's default queue.
class PrintServiceWorld : public StubOutsideWorld {
 public:
  CurrentPrinter printer;
  PrinterMetrics ReadPrinterMetrics() override { return printer.ReadMetrics(); }
  bool PrintSlicePage(const std::string& title, const PageBitmap* bitmap, std::int32_t x, std::int32_t y,
                      std::string& error) override {
    if (!printer.PrintPage(title, bitmap, x, y, error)) return false;
    pages.push_back({title, bitmap != nullptr, x, y});
    return true;
  }
};

QString ModelFile(const char* name) { return QStringLiteral(LAMELOR_MODELS_DIR "/") + QLatin1String(name); }

// A copy of a real model scaled by a power of two, which is exact in float:
// the cuts of the copy are those of the original, only larger.
bool WriteScaledCopy(const QString& from, const QString& to, float factor) {
  QByteArray bytes = ReadAll(from);
  if (bytes.size() < static_cast<qsizetype>(stl::kMinimumFileBytes)) return false;
  auto* image = reinterpret_cast<std::byte*>(bytes.data());
  const std::uint32_t count = LoadUint32(image + stl::kCountOffset);
  for (std::uint32_t f = 0; f < count; ++f)
    for (int k = 0; k < 3; ++k) {
      Float3 v = LoadVertex(image, f, k);
      StoreVertex(image, f, k, {v.x * factor, v.y * factor, v.z * factor});
    }
  QFile out(to);
  return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// What each slice of a whole run from the top must print, computed straight
// from the core: the title and, for two or more segments, the page bitmap.
struct ExpectedPage {
  std::string title;
  std::unique_ptr<PageBitmap> bitmap;  // none: a blank page
};

std::vector<ExpectedPage> ExpectedRun(const std::string& file, float increment, const PrinterMetrics& metrics,
                                      std::uint32_t colour) {
  RecordingSink sink;
  struct StlImage model;
  std::vector<ExpectedPage> pages;
  if (ReadStlFile(file, model, sink) <= 0) return pages;
  Float3 lo, hi;
  ::ComputeModelBounds(model, lo, hi);
  const FillFrame frame{metrics.PrinterDpiX, metrics.PrinterDpiY, lo.x, lo.y};
  std::uint32_t n = 1;
  for (double z = hi.z; z > lo.z; z = StepSliceHeight(z, increment, SliceDirection::FromTop), ++n) {
    std::vector<Segment> segments;
    ::IntersectSlicePlane(model, z, SliceDirection::FromTop, segments, sink);
    ExpectedPage page;
    if (segments.size() >= 2) {
      FillState state;
      page.bitmap =
          ::FillSliceBitmap(metrics.PageWidthPx, metrics.PageHeightPx, colour, segments, frame, state, sink);
      page.title = "Slice " + std::to_string(n);
    } else {
      page.title = "Slice " + std::to_string(n) + " (empty)";
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

}  // namespace

class PrintRunEndToEndTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QLocale::setDefault(QLocale::c());
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
      QSKIP(
          "CUPS_SERVER is unset: run scripts/test.sh, or start scripts/private-cups.sh and point CUPS_SERVER "
          "at it");
  }

  void wholeRunArrivesPageByPage_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<float>("scale");
    QTest::addColumn<QString>("increment");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<bool>("offsetInMillimetres");
    QTest::addColumn<int>("offsetX");
    QTest::addColumn<int>("offsetY");
    QTest::addColumn<int>("pageOffsetX");
    QTest::addColumn<int>("pageOffsetY");
    QTest::addColumn<int>("emptyPages");
    // The bunny x16 cut every 8 mm from the top: slice 1 only touches its
    // highest vertex (a blank page), slices 2 to 4 are filled.
    QTest::newRow("black, bunny, offset in pixels")
        << "bunny-70k.stl" << 16.0f << "8" << quint32(0) << false << 100 << 50 << 100 << 50 << 1;
    // A colour of three different bytes (red 0xCC, green 0x66, blue 0x33);
    // millimetre offsets at 600 dpi: trunc(10 x 23.6220474) = 236 and
    // trunc(5 x 23.6220474) = 118.
    QTest::newRow("colour, stepped part, offset in mm")
        << "stepped-part.stl" << 1.0f << "5" << quint32(0x3366CC) << true << 10 << 5 << 236 << 118 << 0;
  }
  void wholeRunArrivesPageByPage() {
    QFETCH(QString, model);
    QFETCH(float, scale);
    QFETCH(QString, increment);
    QFETCH(quint32, colour);
    QFETCH(bool, offsetInMillimetres);
    QFETCH(int, offsetX);
    QFETCH(int, offsetY);
    QFETCH(int, pageOffsetX);
    QFETCH(int, pageOffsetY);
    QFETCH(int, emptyPages);
    if (!QFileInfo::exists(ModelFile(model.toLatin1().constData())))
      QSKIP(qPrintable("real model " + ModelFile(model.toLatin1().constData()) +
                       " not found (shared models absent)"));

    // GIVEN the window on the private server's default queue
    ResetModuleState();
    PrintServiceWorld world;
    QVERIFY2(!world.printer.IsPdfFilePrinter(), "no system printer: is the private CUPS server running?");
    TForm1 form(world);
    Form1 = &form;
    form.ReadPrinterMetrics();
    QCOMPARE(PrinterDpiX, 600);

    // AND the model loaded through Browse, with increment, colour and offset
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("model.stl"));
    QVERIFY(WriteScaledCopy(ModelFile(model.toLatin1().constData()), file, scale));
    world.openAnswers.push_back(file.toStdString());
    form.ButtonProcurarClick(form.ButtonProcurar);
    QVERIFY(ModelLoaded);
    form.EditIncremento->setText(increment);
    form.ColorDialog->Color = colour;
    if (!offsetInMillimetres) form.Button1Click(form.Button1);
    form.EditOffsetX->setText(QString::number(offsetX));
    form.EditOffsetY->setText(QString::number(offsetY));
    form.EditDelay->setText(QStringLiteral("1"));
    form.EditDelayExit(form.EditDelay);
    world.boxes.clear();  // the open dialog

    const std::vector<ExpectedPage> expected =
        ExpectedRun(file.toStdString(), increment.toFloat(), Printer, colour);
    QVERIFY(expected.size() >= 2);
    QCOMPARE(static_cast<int>(std::count_if(expected.begin(), expected.end(),
                                            [](const ExpectedPage& p) { return p.bitmap == nullptr; })),
             emptyPages);

    // WHEN the run goes, page after page, each tick driven by the test
    int lastJob = LastJob();
    form.ButtonImprimirClick(form.ButtonImprimir);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (i > 0) {
        // Delay 1: one tick counts, the next prints.
        for (int tick = 0; tick < 3 && world.pages.size() == i; ++tick) form.Timer1Timer(form.Timer1);
      }
      QCOMPARE(world.pages.size(), i + 1);
      // THEN each page is a job of its own, named after its slice
      QString waitError;
      const int job = WaitForJobAfter(lastJob, waitError);
      QVERIFY2(job > 0, qPrintable(waitError));
      lastJob = job;
      const ExpectedPage& want = expected[i];
      QCOMPARE(ReadAll(JobFile(job, "title")), QByteArray::fromStdString(want.title));
      PdfPage page;
      QString readError;
      QVERIFY2(ReadPdfPage(JobFile(job, "pdf"), PrinterDpiX, page, readError), qPrintable(readError));
      QCOMPARE(page.pageCount, 1);
      QCOMPARE(page.title, QString::fromStdString(want.title));
      if (!want.bitmap) {
        QVERIFY2(page.images.empty(), "an empty slice must give a blank page");
        continue;
      }
      // AND holds the core's bitmap, every bit and both colours, at the offset
      const QString difference =
          CompareWithBitmap(page, *want.bitmap, QPoint(kAreaLeftPx + pageOffsetX, kAreaTopPx + pageOffsetY));
      QVERIFY2(difference.isEmpty(), qPrintable(QString::fromStdString(want.title) + ": " + difference));
    }
    // AND the last page ended the run with END and no other box
    QCOMPARE(world.boxes, std::vector<ShownBox>{(ShownBox{"message", "END"})});
    QVERIFY(form.ButtonImprimir->isEnabled());
    QVERIFY(!form.Timer1->isActive());
    QCOMPARE(LastJob(), lastJob);
    Form1 = nullptr;
    ResetModuleState();
  }
};

QTEST_MAIN(PrintRunEndToEndTest)
#include "print_run_e2e_test.moc"
