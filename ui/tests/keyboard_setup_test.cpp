// Keys on buttons and Tab stops, the printer setup dialog and its choice
// reaching the metrics, and print runs into the PDF file printer.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "model/texts.h"
#include "ui/printer_setup_dialog.h"
#include "ui/qt_outside_world.h"
#include "ui/qt_printing.h"
#include "ui/tests/window_fixture.h"
#include "ui/tests/window_tests.h"

namespace {

// The real printer (PDF files below a test folder, the setup answered by the
// test) with the boxes recorded instead of shown.
class PdfWorld : public QtOutsideWorld {
 public:
  PdfWorld(const QString& folder, AskPrinterSetup ask)
      : QtOutsideWorld(folder.toStdString(), std::move(ask)) {}
  std::vector<ShownBox> boxes;
  std::deque<std::string> openAnswers;
  void ShowError(const std::string& text) override { boxes.push_back({"error", text}); }
  void ShowMessage(const std::string& text) override { boxes.push_back({"message", text}); }
  void ShowNotice(const std::string& text) override { boxes.push_back({"notice", text}); }
  std::optional<std::string> RunOpenDialog(const std::string&) override {
    if (openAnswers.empty()) return std::nullopt;
    std::string answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
  }
};

std::optional<PrinterSetup> KeepSetup(const QStringList&, const PrinterOfferOf&,
                                      const PrinterSetup& current) {
  return current;
}

// A window over `world` with a clean module state.
struct PdfWindow {
  std::unique_ptr<TForm1> form;
  explicit PdfWindow(PdfWorld& world) {
    ResetModuleState();
    Printer = world.ReadPrinterMetrics();
    form = std::make_unique<TForm1>(world);
    Form1 = form.get();
  }
  ~PdfWindow() {
    form.reset();
    ResetModuleState();
  }
};

QString TabStopName(QWidget* w) {
  // The combo box's own line edit stands for the combo box.
  if (w->parentWidget() && qobject_cast<QComboBox*>(w->parentWidget()))
    return w->parentWidget()->objectName();
  return w->objectName();
}

}  // namespace

class KeyboardAndSetupTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QLocale::setDefault(QLocale::c()); }

  void keyOnAFocusedButtonPressesIt_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
  }
  void keyOnAFocusedButtonPressesIt() {
    QFETCH(int, key);
    WindowFixture fx;
    TForm1& f = *fx.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.ButtonImpressora->setFocus();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.ButtonImpressora));
    QTest::keyClick(f.ButtonImpressora, static_cast<Qt::Key>(key));
    QCOMPARE(fx.world.boxes, (std::vector<ShownBox>{{"printer", ""}}));
  }

  // Tab lands only on controls that show the focus: never on the preview.
  void tabStopsShowTheFocus() {
    WindowFixture fx;
    TForm1& f = *fx.form;
    QStringList stops;
    QWidget* w = f.ButtonProcurar;
    do {
      if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(&f)) stops << TabStopName(w);
      w = w->nextInFocusChain();
    } while (w != f.ButtonProcurar);
    QVERIFY(!stops.contains(QStringLiteral("ScrollBox1")));
    for (const QString& name : stops) {
      QWidget* stop = f.findChild<QWidget*>(name);
      QVERIFY2(qobject_cast<QAbstractButton*>(stop) || qobject_cast<QLineEdit*>(stop) ||
                   qobject_cast<QComboBox*>(stop),
               qPrintable(name));
    }
    QVERIFY(stops.contains(QStringLiteral("ComboBoxZoom")));
    QVERIFY(stops.contains(QStringLiteral("Button1")));
  }

  // The dialog sets up, it does not print: OK and Cancel only; the papers
  // and resolutions follow the printer picked.
  void setupDialogOffersWhatThePrinterHas() {
    const PrinterOfferOf offerOf = [](const QString& printer) {
      PrinterOffer offer;
      if (printer == QStringLiteral("Laser")) {
        offer.papers = {QPageSize(QPageSize::Letter), QPageSize(QPageSize::A4)};
        offer.resolutions = {300, 600, 1200};
      } else {
        offer.papers = {QPageSize(QPageSize::A4)};
        offer.resolutions = {600};
      }
      return offer;
    };
    PrinterSetup current;
    current.paper = QPageSize(QPageSize::A4);
    current.dpi = 600;
    PrinterSetupDialog dialog({QStringLiteral("Laser")}, offerOf, current);
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("SetupButtons"));
    QVERIFY(buttons);
    QCOMPARE(buttons->buttons().size(), 2);
    QVERIFY(buttons->button(QDialogButtonBox::Ok));
    QVERIFY(buttons->button(QDialogButtonBox::Cancel));
    QCOMPARE(dialog.windowTitle(), Utf8(Texts().setupTitle));

    auto* printer = dialog.findChild<QComboBox*>(QStringLiteral("PrinterBox"));
    auto* resolution = dialog.findChild<QComboBox*>(QStringLiteral("ResolutionBox"));
    auto* orientation = dialog.findChild<QComboBox*>(QStringLiteral("OrientationBox"));
    QCOMPARE(printer->itemText(0), Utf8(Texts().setupPdfFiles));
    QVERIFY(!resolution->isEnabled());  // a single resolution is not a choice
    printer->setCurrentIndex(1);
    QVERIFY(resolution->isEnabled());
    QCOMPARE(resolution->count(), 3);
    QCOMPARE(resolution->currentText(), QStringLiteral("600 dpi"));  // kept from before
    resolution->setCurrentIndex(0);
    orientation->setCurrentIndex(1);
    const PrinterSetup chosen = dialog.Chosen();
    QCOMPARE(chosen.printer, QStringLiteral("Laser"));
    QCOMPARE(chosen.dpi, 300);
    QVERIFY(chosen.paper.isEquivalentTo(QPageSize(QPageSize::A4)));
    QCOMPARE(chosen.orientation, QPageLayout::Landscape);
  }

  // What the user picks in the setup, resolution included, is what the
  // Printer button's re-read finds.
  void setupChoiceReachesTheMetrics_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QSize>("page");
    // A4 is 595 x 842 pt; a PDF file has no margin: 595 / 72 x 300 =
    // 2479.2 and 842 / 72 x 300 = 3508.3 pixels, and twice that at 600 dpi.
    QTest::newRow("300 dpi") << 300 << false << false << QSize(2479, 3508);
    QTest::newRow("1200 dpi landscape") << 1200 << true << false << QSize(14033, 9917);
    QTest::newRow("cancelled keeps 600 dpi") << 300 << false << true << QSize(4958, 7017);
  }
  void setupChoiceReachesTheMetrics() {
    QFETCH(int, dpi);
    QFETCH(bool, landscape);
    QFETCH(bool, cancel);
    QFETCH(QSize, page);
    QTemporaryDir dir;
    PrinterSetup offered;
    PdfWorld world(dir.path(), [&](const QStringList&, const PrinterOfferOf&, const PrinterSetup& current) {
      offered = current;
      if (cancel) return std::optional<PrinterSetup>();
      PrinterSetup chosen = current;
      chosen.dpi = dpi;
      chosen.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
      return std::optional<PrinterSetup>(chosen);
    });
    PdfWindow w(world);
    w.form->ButtonImpressora->click();
    QCOMPARE(offered.dpi, 600);
    QCOMPARE(offered.printer, QString());
    const int expectedDpi = cancel ? 600 : dpi;
    QCOMPARE(PrinterDpiX, expectedDpi);
    QCOMPARE(PrinterDpiY, expectedDpi);
    QCOMPARE(QSize(PageWidthPx, PageHeightPx), page);
  }

  // Each run writes into a folder of its own, named after the model, and
  // says so once; a second run leaves the first one's pages alone.
  void twoRunsKeepBothRunsPages() {
    QTemporaryDir dir;
    PdfWorld world(dir.filePath(QStringLiteral("pdf")), KeepSetup);
    PdfWindow w(world);
    TForm1& f = *w.form;
    // 2 mm high at increment 1: slices 1 and 2, then END.
    const std::string model = WriteBox(dir, "cube.stl", 10, 10, 2);
    for (int run = 0; run < 2; ++run) {
      world.openAnswers.push_back(model);
      f.ButtonProcurarClick(f.ButtonProcurar);
      f.ButtonImprimirClick(f.ButtonImprimir);
      f.ButtonImprimirClick(f.Timer1);
    }
    const QStringList runs =
        QDir(dir.filePath(QStringLiteral("pdf"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(runs.size(), 2);
    const QString title = Utf8(kPortuguese ? "Fatia " : "Slice ");
    std::vector<ShownBox> expected;
    for (const QString& run : runs) {
      QVERIFY2(run.startsWith(QStringLiteral("cube 20")), qPrintable(run));
      QDir folder(dir.filePath(QStringLiteral("pdf/") + run));
      QCOMPARE(folder.entryList(QDir::Files), (QStringList{title + "1.pdf", title + "2.pdf"}));
    }
    // Told once per run, after its first page, then END.
    const std::string end = Texts().endOfRun;
    QCOMPARE(world.boxes.size(), std::size_t(4));
    for (int run = 0; run < 2; ++run) {
      QCOMPARE(world.boxes[2 * run].kind, std::string("notice"));
      const std::string& told = world.boxes[2 * run].text;
      QVERIFY2(told.rfind(std::string(Texts().pagesSavedIn).substr(0, 20), 0) == 0, told.c_str());
      const QString folder = QString::fromStdString(told.substr(told.rfind('\n') + 1));
      QVERIFY2(QFileInfo(folder + "/" + title + "1.pdf").size() > 0, qPrintable(folder));
      QCOMPARE(world.boxes[2 * run + 1], (ShownBox{"message", end}));
    }
    QVERIFY(world.boxes[0].text != world.boxes[2].text);
  }

  // A folder that cannot be made is an error and the run holds on the slice.
  void uncreatableFolderHoldsTheRun() {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PdfWorld world(dir.filePath(QStringLiteral("not-a-folder/pdf")), KeepSetup);
    PdfWindow w(world);
    TForm1& f = *w.form;
    world.openAnswers.push_back(WriteBox(dir, "cube.stl", 10, 10, 2));
    f.ButtonProcurarClick(f.ButtonProcurar);
    f.ButtonImprimirClick(f.ButtonImprimir);
    QCOMPARE(world.boxes.size(), std::size_t(1));
    QCOMPARE(world.boxes[0].kind, std::string("error"));
    const std::string folder = dir.filePath(QStringLiteral("not-a-folder/pdf/")).toStdString();
    QVERIFY2(world.boxes[0].text.find(folder) != std::string::npos, world.boxes[0].text.c_str());
    QVERIFY(f.PageHeld);
    QVERIFY(!f.ButtonImprimir->isEnabled());
  }
};

int RunKeyboardAndSetupTests(int argc, char** argv) {
  KeyboardAndSetupTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "keyboard_setup_test.moc"
