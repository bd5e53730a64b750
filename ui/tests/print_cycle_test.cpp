// The print cycle through the window with a scripted outside world: one call
// per slice, the start of a run, the ends of a run, empty and one-segment
// slices, and a page the print service did not take.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "ui/preview_image.h"
#include "ui/tests/window_fixture.h"

namespace {

// Records what each page carried and can refuse pages like a stopped queue.
class CycleWorld : public StubOutsideWorld {
 public:
  std::string refuseWith;                  // non-empty: every page is refused with this reason
  std::vector<std::uint32_t> pageColours;  // colour table entry 0 of each filled page

  bool PrintSlicePage(const std::string& title, const PageBitmap* bitmap, std::int32_t x, std::int32_t y,
                      std::string& error) override {
    if (!refuseWith.empty()) {
      error = refuseWith;
      return false;
    }
    if (bitmap) pageColours.push_back(bitmap->colorTable[0]);
    return StubOutsideWorld::PrintSlicePage(title, bitmap, x, y, error);
  }
};

struct CycleFixture {
  QTemporaryDir dir;
  CycleWorld world;
  std::unique_ptr<TForm1> form;

  CycleFixture() {
    ResetModuleState();
    Printer = world.metrics;  // 600 dpi, 4960 x 7016
    form = std::make_unique<TForm1>(world);
    Form1 = form.get();
  }
  ~CycleFixture() {
    form.reset();
    ResetModuleState();
  }
  // Loads the facets through Browse with the increment given, then forgets
  // the boxes that took.
  void Load(const std::vector<TestFacet>& facets, const char* increment) {
    world.openAnswers.push_back(WriteFile(dir, "model.stl", BuildStlBytes(facets)));
    form->ButtonProcurarClick(form->ButtonProcurar);
    form->EditIncremento->setText(QString::fromLatin1(increment));
    world.boxes.clear();
  }
  // A 10 mm cube of height h: at increment 1 from the top, slices 1..h at h, h-1, ..., 1.
  void LoadBox(float h) { Load(BoxFacets({0, 0, 0}, {10, 10, h}), "1"); }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (const PrintedPage& p : world.pages) titles.push_back(p.title);
    return titles;
  }
  bool Waiting() const { return form->Timer1->isActive() && form->ButtonPausar->isEnabled(); }
};

const ShownBox kEnd{"message", "END"};

// From 0 to 1 in z: at increment 0.1 from the top slice 1 (z = 1) only
// touches facet 0's top vertex (nothing), and slice 2 (z = 0.89999999851)
// crosses its two rising edges: exactly one segment. The other facets stay
// below 0.5 and at x, y >= 20.
std::vector<TestFacet> OneSegmentAtSlice2() {
  return {{{{0, 0, 0}, {10, 0, 1}, {0, 10, 0}}},
          {{{20, 20, 0}, {21, 20, 0.5f}, {20, 21, 0}}},
          {{{20, 20, 0}, {20, 21, 0}, {21, 21, 0}}},
          {{{20, 20, 0}, {21, 21, 0}, {21, 20, 0}}}};
}

}  // namespace

class PrintCycleTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QLocale::setDefault(QLocale::c()); }

  void firstCallStartsTheRun_data() {
    QTest::addColumn<QString>("firstField");
    QTest::addColumn<QString>("firstFieldAfter");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("next");
    QTest::newRow("empty first slice starts at 1") << ""
                                                   << "1"
                                                   << "Slice 1"
                                                   << "2";
    QTest::newRow("0 starts at 1") << "0"
                                   << "1"
                                   << "Slice 1"
                                   << "2";
    QTest::newRow("2 starts at 2, field kept") << "2"
                                               << "2"
                                               << "Slice 2"
                                               << "3";
  }
  void firstCallStartsTheRun() {
    QFETCH(QString, firstField);
    QFETCH(QString, firstFieldAfter);
    QFETCH(QString, title);
    QFETCH(QString, next);
    // GIVEN a 10 mm cube 5 mm high, ready to print
    CycleFixture f;
    f.LoadBox(5);
    f.form->EditPrimeiraFatia->setText(firstField);
    // WHEN Print is clicked
    f.form->ButtonImprimirClick(f.form->ButtonImprimir);
    // THEN the run is in StatePrinting, one page went out and the run waits
    QVERIFY(!f.form->ButtonImprimir->isEnabled());
    QVERIFY(!f.form->ButtonProcurar->isEnabled());
    QVERIFY(f.form->ButtonCancelar->isEnabled());
    QVERIFY(f.form->EditProximaFatia->isEnabled());
    QCOMPARE(f.form->EditPrimeiraFatia->text(), firstFieldAfter);
    QCOMPARE(f.Titles(), std::vector<std::string>{title.toStdString()});
    QCOMPARE(f.form->Label3->text(), QStringLiteral("Printing Slice ") + title.mid(6));
    QCOMPARE(f.form->EditProximaFatia->text(), next);
    QVERIFY(f.Waiting());
    QVERIFY(f.world.boxes.empty());
    // The preview at the default 5 %: trunc(4960 x 0.05f) by trunc(7016 x 0.05f).
    QCOMPARE(f.form->Image1->size(), QSize(248, 350));
    QVERIFY(SliceBitmap != nullptr);
  }

  void laterCallsFollowTheNextSliceField() {
    // GIVEN a run of a 5 mm cube (slices 1..5 at z = 5..1) after its first page
    CycleFixture f;
    f.LoadBox(5);
    f.form->ButtonImprimirClick(f.form->ButtonImprimir);
    // WHEN later calls come (as from the timer), the field read each time
    f.form->ButtonImprimirClick(f.form->Timer1);
    QCOMPARE(f.form->EditProximaFatia->text(), QStringLiteral("3"));
    f.form->EditProximaFatia->setText(QStringLiteral("5"));  // the user jumps ahead
    f.form->ButtonImprimirClick(f.form->Timer1);
    // THEN pages 1, 2, 5 went out; after slice 5 the next step (z = 0) lies
    // on the bottom, which ends the run at once with "END"
    QCOMPARE(f.Titles(), (std::vector<std::string>{"Slice 1", "Slice 2", "Slice 5"}));
    QCOMPARE(f.world.boxes, std::vector<ShownBox>{kEnd});
    QVERIFY(f.form->ButtonImprimir->isEnabled());
    QCOMPARE(f.form->EditProximaFatia->text(), QString());
    QVERIFY(!f.form->Timer1->isActive());
    QVERIFY(!f.form->ButtonPausar->isEnabled());
    QVERIFY(SliceBitmap == nullptr);
  }

  void nextSliceAboveTheCountAsksTheUser() {
    // GIVEN a run of a 5 mm cube (count 5) after page 1, the field holding 9
    CycleFixture f;
    f.LoadBox(5);
    f.form->ButtonImprimirClick(f.form->ButtonImprimir);
    f.form->EditProximaFatia->setText(QStringLiteral("9"));
    f.world.inputAnswers.push_back("4");
    // WHEN the next call comes
    f.form->ButtonImprimirClick(f.form->Timer1);
    // THEN the input box asked, and its answer is the slice printed
    QCOMPARE(f.world.boxes, std::vector<ShownBox>{(ShownBox{
                                "input", "Next slice is outside the limit|Enter a value between 1 and 5"})});
    QCOMPARE(f.Titles(), (std::vector<std::string>{"Slice 1", "Slice 4"}));
    QCOMPARE(f.form->EditProximaFatia->text(), QStringLiteral("5"));
  }

  void pageFitFailureChangesNothing_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("pageWidth");
    QTest::addColumn<QString>("message");
    // The 10 mm cube is trunc(10 / (25.4 / 600)) = trunc(236.2) = 236 pixels each way.
    QTest::newRow("page narrower than the model")
        << 600 << 235
        << QStringLiteral(
               "The size of the object is larger than the print area.\nSize available for printing: x = 235 "
               "y = 7016\n"
               "Size of object: x = 236 y = 236");
    QTest::newRow("resolution 0") << 0 << 4960
                                  << QStringLiteral("The resolution of the printer is less than 1");
  }
  void pageFitFailureChangesNothing() {
    QFETCH(int, dpi);
    QFETCH(int, pageWidth);
    QFETCH(QString, message);
    // GIVEN a loaded cube, fields with values the start of a run would rewrite
    CycleFixture f;
    f.LoadBox(5);
    Printer.PrinterDpiX = dpi;
    Printer.PageWidthPx = pageWidth;
    f.form->EditPrimeiraFatia->setText(QStringLiteral("0"));
    // WHEN Print is clicked
    f.form->ButtonImprimirClick(f.form->ButtonImprimir);
    // THEN only the message: no run, no page, fields and states as they were
    QCOMPARE(f.world.boxes, std::vector<ShownBox>{(ShownBox{"error", message.toStdString()})});
    QVERIFY(f.world.pages.empty());
    QVERIFY(f.form->ButtonImprimir->isEnabled());
    QVERIFY(f.form->ButtonProcurar->isEnabled());
    QVERIFY(!f.form->ButtonCancelar->isEnabled());
    QVERIFY(!f.form->EditProximaFatia->isEnabled());
    QVERIFY(!f.form->Timer1->isActive());
    QVERIFY(!f.form->ButtonPausar->isEnabled());
    QCOMPARE(f.form->EditPrimeiraFatia->text(), QStringLiteral("0"));
    QCOMPARE(f.form->Label3->text(), QString());
    QCOMPARE(NextSlice, 0u);
  }

  void oneSegmentSliceWarnsThenPrintsBlank_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("warning");
    // Slice 2 lies at 1 - 0.1f = 0.8999999985098839 (double), 15 digits.
    QTest::newRow("decimal point") << '.' << QStringLiteral("Warning - lines = 1 layer 0.899999998509884");
    QTest::newRow("decimal comma") << ',' << QStringLiteral("Warning - lines = 1 layer 0,899999998509884");
  }
  void oneSegmentSliceWarnsThenPrintsBlank() {
    QFETCH(char, separator);
    QFETCH(QString, warning);
    // GIVEN the model whose slice 1 is empty and slice 2 has one segment
    CycleFixture f;
    f.world.decimalSeparator = separator;
    f.Load(OneSegmentAtSlice2(), "0.1");
    // WHEN the first two pages are made
    f.form->ButtonImprimirClick(f.form->ButtonImprimir);
    QVERIFY(f.world.boxes.empty());  // an empty slice shows nothing
    QCOMPARE(f.form->Label3->text(), QStringLiteral("Printing Slice 1\n(empty)"));
    f.form->ButtonImprimirClick(f.form->Timer1);
    // THEN slice 2 warned with its height, and both went out as blank pages
    QCOMPARE(f.world.boxes, std::vector<ShownBox>{(ShownBox{"error", warning.toStdString()})});
    QCOMPARE(f.Titles(), (std::vector<std::string>{"Slice 1 (empty)", "Slice 2 (empty)"}));
    QVERIFY(!f.world.pages[0].hasBitmap && !f.world.pages[1].hasBitmap);
    QCOMPARE(f.form->Label3->text(), QStringLiteral("Printing Slice 2\n(empty)"));
    QCOMPARE(f.form->Image1->size(), QSize(0, 0));
    QVERIFY(SliceBitmap == nullptr);
    QCOMPARE(SegmentCount, 0u);
    QVERIFY(Segments.capacity() == 0);
    QCOMPARE(f.form->EditProximaFatia->text(), QStringLiteral("3"));
    QVERIFY(f.Waiting());
  }

  void previewIsSizedAndBlankWhileTheFillRuns() {
    // GIVEN a 2 mm high cube at x, y 20..25 and two upright facets whose
    // cuts at z = 1 (slice 2) are the open lines x = 0, y 0..2.5 and x = 10,
    // y 10..12.5: every scan row over them has one crossing, so the fill of
    // slice 2 warns while it runs
    CycleFixture f;
    std::vector<TestFacet> facets = BoxFacets({20, 20, 0}, {25, 25, 2});
    facets.push_back({{{0, 0, 0}, {0, 5, 0}, {0, 0, 2}}});
    facets.push_back({{{10, 10, 0}, {10, 15, 0}, {10, 10, 2}}});
    f.Load(facets, "1");
    f.form->ButtonImprimirClick(f.form->ButtonImprimir);  // slice 1: the cube's top face
    QVERIFY(!f.form->Image1->IsBlank());
    QVERIFY(f.world.boxes.empty());
    QSize sizeDuringFill;
    bool blankDuringFill = false;
    QString statusDuringFill;
    f.world.whileShown = [&](const ShownBox& box) {
      if (box.kind != "error" || !sizeDuringFill.isEmpty()) return;
      sizeDuringFill = f.form->Image1->size();
      blankDuringFill = f.form->Image1->IsBlank();
      statusDuringFill = f.form->Label3->text();
    };
    // WHEN slice 2 is filled
    f.form->ButtonImprimirClick(f.form->Timer1);
    // THEN during the fill the preview already had its 5 % size and showed
    // the blank page, the status still the previous slice's; afterwards the
    // filled page is drawn
    QVERIFY(!f.world.boxes.empty());
    QCOMPARE(sizeDuringFill, QSize(248, 350));
    QVERIFY(blankDuringFill);
    QCOMPARE(statusDuringFill, QStringLiteral("Printing Slice 1"));
    QVERIFY(!f.form->Image1->IsBlank());
    QCOMPARE(f.Titles(), (std::vector<std::string>{"Slice 1", "Slice 2"}));
  }

  void lastSliceEqualToFirstGivesOnePage() {
    CycleFixture f;
    f.LoadBox(5);
    f.form->EditPrimeiraFatia->setText(QStringLiteral("3"));
    f.form->EditUltimaFatia->setText(QStringLiteral("3"));
    f.form->ButtonImprimirClick(f.form->ButtonImprimir);
    QCOMPARE(f.Titles(), std::vector<std::string>{"Slice 3"});
    QCOMPARE(f.world.boxes, std::vector<ShownBox>{kEnd});
    QVERIFY(f.form->ButtonImprimir->isEnabled());
    QVERIFY(!f.form->Timer1->isActive());
    QCOMPARE(f.form->EditProximaFatia->text(), QString());
  }

  void firstSliceBeyondTheModelEndsAtOnce_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("fromTop");
    // A 5 mm cube has slices 1..5; slice 6 lies at z = 0 from the top (not
    // above the bottom) and at z = 5 from the bottom (not below the top).
    QTest::newRow("from the top") << "6" << true;
    QTest::newRow("from the bottom") << "6" << false;
    QTest::newRow("a huge number") << "4000000000" << true;
  }
  void firstSliceBeyondTheModelEndsAtOnce() {
    QFETCH(QString, first);
    QFETCH(bool, fromTop);
    CycleFixture f;
    f.LoadBox(5);
    (fromTop ? f.form->RadioButton1 : f.form->RadioButton2)->setChecked(true);
    f.form->EditPrimeiraFatia->setText(first);
    f.form->ButtonImprimirClick(f.form->ButtonImprimir);
    QCOMPARE(f.world.boxes, std::vector<ShownBox>{kEnd});
    QVERIFY(f.world.pages.empty());
    QVERIFY(f.form->ButtonImprimir->isEnabled());
    QCOMPARE(f.form->Label3->text(), QString());
  }

  void sendToPrinterOffMakesNoJob() {
    // GIVEN "Send to Printer" cleared
    CycleFixture f;
    f.LoadBox(3);
    f.form->CheckBoxImprimir->setChecked(false);
    // WHEN two pages are made
    f.form->ButtonImprimirClick(f.form->ButtonImprimir);
    f.form->ButtonImprimirClick(f.form->Timer1);
    // THEN no job, yet status, preview and numbering went on
    QVERIFY(f.world.pages.empty());
    QCOMPARE(f.form->Label3->text(), QStringLiteral("Printing Slice 2"));
    QCOMPARE(f.form->EditProximaFatia->text(), QStringLiteral("3"));
    QVERIFY(SliceBitmap != nullptr);
    QVERIFY(f.Waiting());
    // AND ticking it again prints the next page
    f.form->CheckBoxImprimir->setChecked(true);
    f.form->ButtonImprimirClick(f.form->Timer1);
    QCOMPARE(f.Titles(), std::vector<std::string>{"Slice 3"});
  }

  void pageCarriesColourAndOffset() {
    // GIVEN the colour pure red and an offset of 10 mm across, 1 mm down
    CycleFixture f;
    f.LoadBox(3);
    f.form->ColorDialog->Color = 0x0000FF;
    f.form->EditOffsetX->setText(QStringLiteral("10"));
    f.form->EditOffsetY->setText(QStringLiteral("1"));
    f.form->ButtonImprimirClick(f.form->ButtonImprimir);
    // THEN the table holds red as 0x00RRGGBB and at 600 dpi the offsets are
    // trunc(10 x 23.622047) = 236 and trunc(1 x 23.622047) = 23
    QCOMPARE(f.world.pageColours, std::vector<std::uint32_t>{0xFF0000u});
    QCOMPARE(f.world.pages.at(0).x, 236);
    QCOMPARE(f.world.pages.at(0).y, 23);
  }

  void refusedPageKeepsTheRunWaitingForCancel_data() {
    QTest::addColumn<int>("failingPage");  // 1: the first call; 2: a call from the timer
    QTest::addColumn<QString>("nextAfter");
    QTest::newRow("first page refused") << 1 << "";
    QTest::newRow("second page refused") << 2 << "2";
  }
  void refusedPageKeepsTheRunWaitingForCancel() {
    QFETCH(int, failingPage);
    QFETCH(QString, nextAfter);
    CycleFixture f;
    f.LoadBox(5);
    if (failingPage == 2) f.form->ButtonImprimirClick(f.form->ButtonImprimir);
    // WHEN the print service refuses the page
    f.world.refuseWith = "The printer LamelorPDF is stopped";
    f.form->ButtonImprimirClick(failingPage == 1 ? static_cast<QObject*>(f.form->ButtonImprimir)
                                                 : f.form->Timer1);
    // THEN the reason is shown, the run stays printing with the timer off, on
    // the same slice, and no END; the status says the page was not printed,
    // Continue is offered and what cannot act looks disabled
    QCOMPARE(f.world.boxes, std::vector<ShownBox>{(ShownBox{"error", "The printer LamelorPDF is stopped"})});
    QCOMPARE(static_cast<int>(f.world.pages.size()), failingPage - 1);
    QVERIFY(!f.form->Timer1->isActive());
    QVERIFY(!f.form->ButtonImprimir->isEnabled());
    QVERIFY(f.form->ButtonCancelar->isEnabled());
    QCOMPARE(NextSlice, static_cast<std::uint32_t>(failingPage));
    QCOMPARE(f.form->EditProximaFatia->text(), nextAfter);
    QCOMPARE(f.form->Label3->text(),
             QStringLiteral("Slice %1 not printed\nContinue: try again").arg(failingPage));
    QVERIFY(f.form->ButtonPausar->isEnabled());
    QCOMPARE(f.form->ButtonPausar->text(), QStringLiteral("Continue"));
    for (QWidget* idle : std::initializer_list<QWidget*>{f.form->ButtonDecFatia, f.form->ButtonIncFatia,
                                                         f.form->EditProximaFatia, f.form->ProgressBar1})
      QVERIFY2(!idle->isEnabled(), qPrintable(idle->objectName()));
    // AND Cancel ends it
    f.world.boxes.clear();
    f.form->ButtonCancelarClick(f.form->ButtonCancelar);
    QCOMPARE(f.world.boxes, std::vector<ShownBox>{kEnd});
    QVERIFY(f.form->ButtonImprimir->isEnabled());
    QVERIFY(f.form->ProgressBar1->isEnabled());
    QVERIFY(!f.form->PageHeld);
  }

  void refusedPageRetriedWithContinuePrintsOnceAndGoesOn_data() {
    QTest::addColumn<int>("failingPage");  // 1: the first call; 2: a call from the timer
    QTest::newRow("first page refused") << 1;
    QTest::newRow("second page refused") << 2;
  }
  void refusedPageRetriedWithContinuePrintsOnceAndGoesOn() {
    QFETCH(int, failingPage);
    // GIVEN a run of a 5 mm cube held on a refused page
    CycleFixture f;
    f.LoadBox(5);
    if (failingPage == 2) f.form->ButtonImprimirClick(f.form->ButtonImprimir);
    f.world.refuseWith = "stopped";
    f.form->ButtonImprimirClick(failingPage == 1 ? static_cast<QObject*>(f.form->ButtonImprimir)
                                                 : f.form->Timer1);
    // WHEN the printer is fixed and the user presses Continue
    f.world.refuseWith.clear();
    f.form->ButtonPausar->click();
    // THEN that same slice prints once, and the run waits for the next one as
    // after any page: Pause again, timer on, next-slice controls back
    std::vector<std::string> titles;
    for (int page = 1; page <= failingPage; ++page) titles.push_back("Slice " + std::to_string(page));
    QCOMPARE(f.Titles(), titles);
    QVERIFY(f.Waiting());
    QVERIFY(!f.form->PageHeld);
    QCOMPARE(f.form->ButtonPausar->text(), QStringLiteral("Pause"));
    QCOMPARE(f.form->Label3->text(), QStringLiteral("Printing Slice %1").arg(failingPage));
    QCOMPARE(f.form->EditProximaFatia->text(), QString::number(failingPage + 1));
    QVERIFY(f.form->ButtonIncFatia->isEnabled());
    QVERIFY(f.form->ProgressBar1->isEnabled());
    QCOMPARE(DelayElapsed, 0u);
    // AND the next page follows from the timer
    f.form->ButtonImprimirClick(f.form->Timer1);
    QCOMPARE(f.Titles().back(), "Slice " + std::to_string(failingPage + 1));
  }

  // The user learns once per run where pages written as files went, in a
  // notice that does not hold the run.
  void pdfFolderToldOncePerRun() {
    CycleFixture f;
    f.LoadBox(3);
    f.world.runFolder = "/home/user/Documents/Lamelor/model 2024-05-06 07-08-09";
    for (int run = 0; run < 2; ++run) {
      f.form->ButtonImprimirClick(f.form->ButtonImprimir);
      f.form->ButtonImprimirClick(f.form->Timer1);
      f.form->ButtonImprimirClick(f.form->Timer1);
    }
    const ShownBox told{"notice",
                        "The pages of this run are saved as PDF files in the folder\n"
                        "/home/user/Documents/Lamelor/model 2024-05-06 07-08-09"};
    QCOMPARE(f.world.boxes, (std::vector<ShownBox>{told, kEnd, told, kEnd}));
    QCOMPARE(f.world.runs.size(), std::size_t(2));
    QVERIFY(QString::fromStdString(f.world.runs[0]).endsWith(QStringLiteral("model.stl")));
  }

  void refusedPageFromTheTimerKeepsTheWaitShown() {
    // GIVEN a run with delay 1 after its first page and one tick: 0.1 sec,
    // bar full (trunc(448 x 1 / 1))
    CycleFixture f;
    f.LoadBox(5);
    f.form->EditDelay->setText(QStringLiteral("1"));
    f.form->EditDelayExit(f.form->EditDelay);
    f.form->ButtonImprimirClick(f.form->ButtonImprimir);
    f.form->Timer1Timer(f.form->Timer1);
    QCOMPARE(f.form->Label1->text(), QStringLiteral("0.1 sec"));
    // WHEN the next tick's page is refused
    f.world.refuseWith = "The printer LamelorPDF is stopped";
    f.form->Timer1Timer(f.form->Timer1);
    // THEN the tick ends with the failure: the count, its text and the bar
    // stay as they were, not the bare 0 of a page that went out
    QCOMPARE(static_cast<int>(f.world.pages.size()), 1);
    QCOMPARE(DelayElapsed, 1u);
    QCOMPARE(f.form->Label1->text(), QStringLiteral("0.1 sec"));
    QCOMPARE(f.form->ProgressBar1->value(), 448);
    QVERIFY(!f.form->Timer1->isActive());
  }
};

QTEST_MAIN(PrintCycleTest)
#include "print_cycle_test.moc"
