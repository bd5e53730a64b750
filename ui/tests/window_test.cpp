// The window: start state, control states, Browse, printer, increment field
// and next-slice buttons, through the real controls and the stub world.
#include <sys/resource.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <cstdio>

#include "model/texts.h"
#include "ui/preview_image.h"
#include "ui/tests/window_fixture.h"
#include "ui/tests/window_tests.h"

namespace {

// The controls whose enabled state the control states switch, in this order.
std::vector<QWidget*> SwitchedControls(const TForm1& f) {
  // The position in this list is the position in every pattern string below: 0 is Browse, 1
  // Printer, 2 Print, 3 Pause, 4 Cancel, 5 to 10 the transform buttons, 11 and 12 the radio
  // buttons, 13 the increment field, and 14 to 17 the next-slice controls. Reordering or adding a
  // control changes every expected pattern.
  return {f.ButtonProcurar, f.ButtonImpressora, f.ButtonImprimir,   f.ButtonPausar,     f.ButtonCancelar,
          f.ButtonEscalaX,  f.ButtonEscalaY,    f.ButtonEscalaZ,    f.ButtonRotacionaX, f.ButtonRotacionaY,
          f.ButtonRotacionaZ, f.RadioButton1,   f.RadioButton2,     f.EditIncremento,   f.EditProximaFatia,
          f.LabelProximaFatia, f.ButtonDecFatia, f.ButtonIncFatia};
}

// One character per switched control, '1' for enabled and '0' for disabled, in SwitchedControls
// order. With only Browse and Printer enabled it gives "110000000000000000".
QString EnabledPattern(const TForm1& f) {
  QString s;
  for (QWidget* w : SwitchedControls(f)) s += w->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
  return s;
}

// An empty memo gives a list with one empty string, not an empty list, because QString::split
// keeps empty parts by default.
QStringList MemoLines(const TForm1& f) { return f.Memo1->toPlainText().split(QLatin1Char('\n')); }

}  // namespace

// Each slot builds its own WindowFixture, so module state is reset before and after every test. A
// slot with a _data companion runs once per row.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void startState() {
    WindowFixture fx;
    TForm1& f = *fx.form;
    // Only Browse, Printer, the fields, the choices and the preview controls
    // are usable at start.
    QCOMPARE(EnabledPattern(f), QStringLiteral("110000000001110000"));
    QCOMPARE(f.EditIncremento->text(), QStringLiteral("1.0"));
    QCOMPARE(f.EditPrimeiraFatia->text(), QStringLiteral("1"));
    QCOMPARE(f.EditDelay->text(), QStringLiteral("100"));
    QVERIFY(f.Edit2->isReadOnly());
    QCOMPARE(f.Label1->text(), QStringLiteral("0") + Utf8(Texts().secondsSuffix));
    QCOMPARE(f.Label4->text(), Utf8(Texts().delayPrefix) + QStringLiteral("10") + Utf8(Texts().secondsSuffix));
    QCOMPARE(f.ComboBoxZoom->currentText(), QStringLiteral("05%"));
    QCOMPARE(f.ComboBoxZoom->count(), 20);
    QCOMPARE(f.ComboBoxZoom->itemText(19), QStringLiteral("100%"));
    QCOMPARE(f.Button1->text(), QStringLiteral("mm"));
    QVERIFY(f.CheckBoxImprimir->isChecked());
    QVERIFY(f.RadioButton1->isChecked());
    QVERIFY(!f.Timer1->isActive());
    QCOMPARE(f.Timer1->interval(), 100);
    QCOMPARE(f.ProgressBar1->maximum(), 448);
    QCOMPARE(f.ProgressBar1->value(), 0);
    QCOMPARE(f.ColorDialog->Color, 0u);
    QCOMPARE(f.OpenDialog1->Filter, std::string("Arquivo STL (*.stl)|*.stl|Todos os Arquivos  (*.*)|*.*"));
    QCOMPARE(f.Image1->size(), QSize(0, 0));
    // The transform buttons carry tags 0 to 5 in the order scale X, Y, Z, then rotate X, Y, Z.
    // EscalaRotaciona passes the focused button's tag to ApplyModelTransform, so these tags choose
    // the operation.
    QCOMPARE(TagOf(f.EditDelay), 4);
    const QPushButton* byTag[] = {f.ButtonEscalaX,    f.ButtonEscalaY,    f.ButtonEscalaZ,
                                  f.ButtonRotacionaX, f.ButtonRotacionaY, f.ButtonRotacionaZ};
    for (int tag = 0; tag < 6; ++tag) QCOMPARE(TagOf(byTag[tag]), tag);
    // Every component is found by its name.
    for (const char* name : {"OpenDialog1", "PrinterSetupDialog1", "Timer1", "ColorDialog", "Image1", "PanelGL"})
      QVERIFY2(f.findChild<QObject*>(QString::fromLatin1(name)) != nullptr, name);
  }

  // Each state switches its controls and leaves the others as they were: from
  // all on and from all off. '-' marks a control the state does not touch.
  void controlStates_data() {
    // Each switched string is read position by position against SwitchedControls: '1' means the
    // state enables that control, '0' that it disables it.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("switched");
    QTest::newRow("StateNoModel") << StateNoModel << QStringLiteral("11000000000-------");
    QTest::newRow("StateModelReady") << StateModelReady << QStringLiteral("--1--111111-------");
    // Printing disables Browse, Printer and Print, leaves Pause alone, enables Cancel, and enables
    // only the four next-slice controls among the rest.
    QTest::newRow("StatePrinting") << StatePrinting << QStringLiteral("000-10000000001111");
    QTest::newRow("StateStopped") << StateStopped << QStringLiteral("111001111111110000");
    // Codes outside the four states change nothing, from either preset.
    QTest::newRow("unknown code 4") << 4 << QStringLiteral("------------------");
    QTest::newRow("unknown code -1") << -1 << QStringLiteral("------------------");
  }
  void controlStates() {
    QFETCH(int, code);
    QFETCH(QString, switched);
    // Each row runs twice, so every untouched control is seen kept enabled once and kept disabled
    // once. A control that the state sets by mistake fails one of the two runs.
    for (const bool preset : {true, false}) {
      WindowFixture fx;
      for (QWidget* w : SwitchedControls(*fx.form)) w->setEnabled(preset);
      fx.form->SetControlState(code);
      QString expected = switched;
      // With preset false, "--1--111111-------" becomes "001001111110000000".
      expected.replace(QLatin1Char('-'), preset ? QLatin1Char('1') : QLatin1Char('0'));
      QCOMPARE(EnabledPattern(*fx.form), expected);
    }
  }

  void noModelEmptiesSummaryAndCount() {
    WindowFixture fx;
    fx.form->Memo1->setPlainText(QStringLiteral("a\nb"));
    fx.form->Edit2->setText(QStringLiteral("10"));
    // Entering the no-model state clears the summary and the slice count but shows no box.
    fx.form->SetControlState(StateNoModel);
    QCOMPARE(fx.form->Memo1->toPlainText(), QString());
    QCOMPARE(fx.form->Edit2->text(), QString());
    QVERIFY(fx.world.boxes.empty());
  }

  // GIVEN a run showing slice 5, paused at 3 seconds; WHEN it stops; THEN the
  // END box comes while the slice is still on screen, and the rest after it.
  void stoppedShowsEndBeforeThePreviewShrinks() {
    WindowFixture fx;
    TForm1& f = *fx.form;
    f.SetControlState(StatePrinting);
    SliceBitmap = CreatePageBitmap(100, 100);
    f.Image1->resize(40, 60);
    f.Label3->setText(QStringLiteral("Printing Slice 5"));
    f.Timer1->start();
    // Any non-zero value works here, so that the later reset to 0 can be seen.
    DelayElapsed = 30;
    f.ProgressBar1->setValue(134);
    f.ButtonPausar->setText(QStringLiteral("x"));
    f.ButtonPausar->setToolTip(QStringLiteral("y"));
    f.EditProximaFatia->setText(QStringLiteral("6"));
    struct Seen {
      QString label3, label1, next;
      QSize image;
      bool timer, bitmap;
    } seen{};
    // The callback runs while the box is up, so it records the window as it stood at that moment.
    // That is how the test checks the order of the box and the cleanup.
    fx.world.whileShown = [&](const ShownBox&) {
      seen = {f.Label3->text(), f.Label1->text(), f.EditProximaFatia->text(), f.Image1->size(),
              f.Timer1->isActive(), SliceBitmap != nullptr};
    };
    f.SetControlState(StateStopped);
    QCOMPARE(fx.world.boxes, (std::vector<ShownBox>{{"message", Texts().endOfRun}}));
    QCOMPARE(seen.label3, QStringLiteral("Printing Slice 5"));
    QCOMPARE(seen.image, QSize(40, 60));
    QVERIFY(seen.bitmap);
    // At the box the timer is already stopped, the seconds label is reset and the next-slice field
    // is empty. The slice label, the image size and the bitmap change only after the box.
    QVERIFY(!seen.timer);
    QCOMPARE(seen.label1, QStringLiteral("0") + Utf8(Texts().secondsSuffix));
    QCOMPARE(seen.next, QString());
    QCOMPARE(f.Label3->text(), QString());
    QCOMPARE(f.Image1->size(), QSize(0, 0));
    QVERIFY(SliceBitmap == nullptr);
    QCOMPARE(DelayElapsed, 0u);
    QCOMPARE(f.ProgressBar1->value(), 0);
    QCOMPARE(f.ButtonPausar->text(), Utf8(Texts().pauseCaption));
    QCOMPARE(f.ButtonPausar->toolTip(), Utf8(Texts().pauseHint));
  }

  void browseLoadsAModel() {
    WindowFixture fx;
    QTemporaryDir dir;
    // The 20 x 10 x 10 box yields the path, header, facet count and size lines. Only four of the
    // six lines are checked.
    const std::string path = WriteBox(dir, "box.stl", 20, 10, 10);
    fx.world.openAnswers = {path};
    fx.form->ButtonProcurarClick(fx.form->ButtonProcurar);
    QCOMPARE(fx.world.boxes, (std::vector<ShownBox>{{"open", ""}}));
    QVERIFY(ModelLoaded);
    const QStringList lines = MemoLines(*fx.form);
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[0], QString::fromStdString(path));
    QCOMPARE(lines[1], Utf8(Texts().headerPrefix) + QStringLiteral("box"));
    QCOMPARE(lines[2], Utf8(Texts().trianglesPrefix) + QStringLiteral("12"));
    QCOMPARE(lines[5], Utf8(Texts().sizePrefix) + QStringLiteral("20 10 10"));
    // Heights 10, 9, ..., 1 lie above the bottom at 0: ten slices.
    QCOMPARE(fx.form->Edit2->text(), QStringLiteral("10"));
    // After a load the controls match the StateStopped row exactly, since that row leaves nothing
    // untouched.
    QCOMPARE(EnabledPattern(*fx.form), QStringLiteral("111001111111110000"));
  }

  void refusedFileThenCancelKeepsTheModel() {
    WindowFixture fx;
    QTemporaryDir dir;
    // The 5 x 5 x 4 box gives a slice count of 4, which must survive the refused file.
    fx.world.openAnswers = {WriteBox(dir, "good.stl", 5, 5, 4)};
    fx.form->ButtonProcurarClick(fx.form->ButtonProcurar);
    const QString summary = fx.form->Memo1->toPlainText();
    fx.world.boxes.clear();
    // A text STL header is refused; the dialog reopens and is cancelled.
    fx.world.openAnswers = {WriteFile(dir, "text.stl", BuildStlBytes(BoxFacets({0, 0, 0}, {1, 1, 1}), "solid x"))};
    fx.form->ButtonProcurarClick(fx.form->ButtonProcurar);
    QCOMPARE(fx.world.boxes,
             (std::vector<ShownBox>{{"open", ""}, {"error", Texts().fileMustBeBinary}, {"open", ""}}));
    QVERIFY(ModelLoaded);
    QCOMPARE(fx.form->Memo1->toPlainText(), summary);
    QCOMPARE(fx.form->Edit2->text(), QStringLiteral("4"));
    // Print still being enabled shows that the control state was not reset to no-model.
    QVERIFY(fx.form->ButtonImprimir->isEnabled());
  }

  void refusedFileThenAGoodOneLoadsIt() {
    WindowFixture fx;
    QTemporaryDir dir;
    const std::string good = WriteBox(dir, "good.stl", 5, 5, 3);
    fx.world.openAnswers = {WriteFile(dir, "short.stl", std::vector<std::byte>(283)), good};
    fx.form->ButtonProcurarClick(fx.form->ButtonProcurar);
    // The refused file does not end Browse: the dialog reopens and the second answer is loaded.
    QCOMPARE(fx.world.boxes, (std::vector<ShownBox>{{"open", ""}, {"error", Texts().fileTooSmall}, {"open", ""}}));
    QCOMPARE(MemoLines(*fx.form)[0], QString::fromStdString(good));
    QCOMPARE(fx.form->Edit2->text(), QStringLiteral("3"));
  }

  // A model image that cannot be had: the earlier model is already gone.
  // The process's address space is capped just for this load.
  void outOfMemoryDropsTheModel() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address-space cap does not work under AddressSanitizer");
#else
    WindowFixture fx;
    QTemporaryDir dir;
    fx.world.openAnswers = {WriteBox(dir, "good.stl", 5, 5, 4)};
    fx.form->ButtonProcurarClick(fx.form->ButtonProcurar);
    QVERIFY(ModelLoaded);
    // A sparse file of 2 GB whose count matches: valid, but too big to hold.
    const std::string huge = dir.filePath(QStringLiteral("huge.stl")).toStdString();
    {
      // Only the 84 bytes of header and facet count are written. Truncate then extends the file to
      // 84 + 50 x 40,000,000 = 2,000,000,084 bytes, so the count agrees with the size without
      // writing the data.
      std::vector<std::byte> head = BuildStlBytes(BoxFacets({0, 0, 0}, {1, 1, 1}), "huge", 40000000);
      std::FILE* file = std::fopen(huge.c_str(), "wb");
      std::fwrite(head.data(), 1, 84, file);
      std::fclose(file);
      QCOMPARE(truncate(huge.c_str(), 84 + 50LL * 40000000), 0);
    }
    fx.world.openAnswers = {huge};
    fx.world.boxes.clear();
    long pages = 0;
    { std::FILE* statm = std::fopen("/proc/self/statm", "r"); QVERIFY(statm && std::fscanf(statm, "%ld", &pages) == 1); std::fclose(statm); }
    rlimit old{};
    getrlimit(RLIMIT_AS, &old);
    rlimit capped = old;
    // The cap is the current address space plus 512 MiB (512 << 20 = 536,870,912 bytes). Ordinary
    // work fits under it, but a 2 GB model image does not.
    capped.rlim_cur = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (512u << 20);
    QCOMPARE(setrlimit(RLIMIT_AS, &capped), 0);
    fx.form->ButtonProcurarClick(fx.form->ButtonProcurar);
    // The old limit is restored before any QCOMPARE, which returns on failure. This keeps the cap
    // from outliving this load.
    setrlimit(RLIMIT_AS, &old);
    QCOMPARE(fx.world.boxes, (std::vector<ShownBox>{{"open", ""}, {"error", Texts().outOfMemory}}));
    QVERIFY(!ModelLoaded);
    QVERIFY(StlImage.empty());
    QCOMPARE(fx.form->Memo1->toPlainText(), QString());
    QCOMPARE(fx.form->Edit2->text(), QString());
    // The controls fall back to the start pattern, the same as with no model loaded.
    QCOMPARE(EnabledPattern(*fx.form), QStringLiteral("110000000001110000"));
#endif
  }

  void printerButtonRereadsTheMetrics() {
    WindowFixture fx;
    // Of these values, the first is read back as PrinterDpiX and the fourth as PageHeightPx.
    fx.world.metrics = {300, 300, 2400, 3300};
    const int before = fx.world.metricsReads;
    // click() goes through the signal connection, unlike the direct handler calls in the Browse
    // tests.
    fx.form->ButtonImpressora->click();
    QCOMPARE(fx.world.boxes, (std::vector<ShownBox>{{"printer", ""}}));
    // One press rereads the metrics exactly once.
    QCOMPARE(fx.world.metricsReads, before + 1);
    QCOMPARE(PrinterDpiX, 300);
    QCOMPARE(PageHeightPx, 3300);
  }

  // The increment field, on a model from z = 0 to z = 10 (count 10 at 1.0).
  void incrementField_data() {
    QTest::addColumn<QString>("handler");
    QTest::addColumn<bool>("model");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("error");
    QTest::addColumn<float>("increment");
    // 10 / 3: heights 10, 7, 4, 1 lie above 0.
    QTest::newRow("change 3") << "change" << true << "3" << "3" << "4" << false << 3.0f;
    // On change, 0 and "-" are taken as an increment of 0 without an error, and the count keeps
    // its earlier value of 10.
    QTest::newRow("change 0 keeps the count") << "change" << true << "0" << "0" << "10" << false << 0.0f;
    QTest::newRow("change - keeps the count") << "change" << true << "-" << "-" << "10" << false << 0.0f;
    // Without a model the increment is still stored, but there is no count to recompute.
    QTest::newRow("change without model") << "change" << false << "3" << "3" << "" << false << 3.0f;
    // Enter turns a non-positive value back into "1.0" without a box. Exit does the same but shows
    // the error.
    QTest::newRow("enter 0 resets silently") << "enter" << true << "0" << "1.0" << "10" << false << 1.0f;
    QTest::newRow("enter 2.5") << "enter" << true << "2.5" << "2.5" << "4" << false << 2.5f;
    QTest::newRow("exit empty resets with error") << "exit" << true << "" << "1.0" << "10" << true << 1.0f;
    QTest::newRow("exit -1 resets with error") << "exit" << true << "-1" << "1.0" << "10" << true << 1.0f;
    // 0.5 gives heights 10, 9.5, ..., 0.5 above 0: twenty slices.
    QTest::newRow("exit 0.5") << "exit" << true << "0.5" << "0.5" << "20" << false << 0.5f;
    // Exit reports the error even with no model loaded.
    QTest::newRow("exit 0 without model") << "exit" << false << "0" << "1.0" << "" << true << 1.0f;
  }
  void incrementField() {
    QFETCH(QString, handler);
    QFETCH(bool, model);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, count);
    QFETCH(bool, error);
    QFETCH(float, increment);
    WindowFixture fx;
    QTemporaryDir dir;
    if (model) {
      fx.world.openAnswers = {WriteBox(dir, "box.stl", 5, 5, 10)};
      fx.form->ButtonProcurarClick(fx.form->ButtonProcurar);
      fx.world.boxes.clear();
    }
    QLineEdit* field = fx.form->EditIncremento;
    // The change path relies on setText emitting the change signal. The other paths block it, so
    // that only Enter or Exit sees the typed text and the change handler cannot alter
    // SliceIncrement first.
    if (handler == QLatin1String("change")) {
      field->setText(typed);  // the change event runs the handler
    } else {
      field->blockSignals(true);
      field->setText(typed);
      field->blockSignals(false);
      if (handler == QLatin1String("enter")) fx.form->EditIncrementoEnter(field);
      else fx.form->EditIncrementoExit(field);
    }
    QCOMPARE(field->text(), text);
    QCOMPARE(fx.form->Edit2->text(), count);
    QCOMPARE(SliceIncrement, increment);
    std::vector<ShownBox> expected;
    if (error) expected.push_back({"error", Texts().incrementNotPositive});
    QCOMPARE(fx.world.boxes, expected);
  }

  // Focus moving between the window's controls runs Enter and Exit.
  void incrementFocusRunsEnterAndExit() {
    WindowFixture fx;
    TForm1& f = *fx.form;
    // Focus events reach the field only once the window is shown and active, hence the wait.
    f.show();
    QApplication::setActiveWindow(&f);
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.EditIncremento->blockSignals(true);
    f.EditIncremento->setText(QStringLiteral("0"));
    f.EditIncremento->blockSignals(false);
    // Gaining focus runs Enter, which silently replaces the 0 with "1.0".
    f.EditIncremento->setFocus(Qt::TabFocusReason);
    QCOMPARE(f.EditIncremento->text(), QStringLiteral("1.0"));
    QVERIFY(fx.world.boxes.empty());
    // This setText is not blocked, so the change handler runs first. Moving the focus away then
    // runs Exit, which shows the error and resets the field.
    f.EditIncremento->setText(QStringLiteral("-2"));
    f.EditPrimeiraFatia->setFocus(Qt::TabFocusReason);
    QCOMPARE(fx.world.boxes, (std::vector<ShownBox>{{"error", Texts().incrementNotPositive}}));
    QCOMPARE(f.EditIncremento->text(), QStringLiteral("1.0"));
  }

  void nextSliceButtons_data() {
    QTest::addColumn<bool>("up");
    QTest::addColumn<uint>("count");
    QTest::addColumn<uint>("next");
    QTest::addColumn<uint>("after");
    QTest::newRow("> inside") << true << 5u << 3u << 4u;
    QTest::newRow("> at the count stays") << true << 5u << 5u << 5u;
    QTest::newRow("< inside") << false << 5u << 3u << 2u;
    // The buttons keep NextSlice within 1 to the slice count, and a press at either end leaves it
    // unchanged.
    QTest::newRow("< at 1 stays") << false << 5u << 1u << 1u;
  }
  void nextSliceButtons() {
    QFETCH(bool, up);
    QFETCH(uint, count);
    QFETCH(uint, next);
    QFETCH(uint, after);
    WindowFixture fx;
    // The printing state enables the two next-slice buttons. click() on a disabled button does
    // nothing.
    fx.form->SetControlState(StatePrinting);
    SliceCount = count;
    NextSlice = next;
    // Whatever was typed is overwritten by the value shown after the press.
    fx.form->EditProximaFatia->setText(QStringLiteral("77"));  // typed, not yet taken: replaced
    (up ? fx.form->ButtonIncFatia : fx.form->ButtonDecFatia)->click();
    QCOMPARE(NextSlice, after);
    QCOMPARE(fx.form->EditProximaFatia->text(), QString::number(after));
  }
};

// The qExec result is returned so that main can add it to the other classes' counts.
int RunWindowTests(int argc, char** argv) {
  WindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
