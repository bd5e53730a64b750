// The delay between pages, driven by calling the tick handler directly (no
// real waiting): the count, the bar, pause, seek, cancel and the delay field.
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "ui/tests/window_fixture.h"

namespace {

// A run of a 10 mm cube 20 mm high (20 slices at increment 1) after its
// first page, waiting with DelayElapsed 0.
struct WaitingRun : WindowFixture {
  QTemporaryDir dir;

  // The separator set here is the one the labels use for tenths, as in "0,1 sec".
  explicit WaitingRun(std::uint32_t delay = 100, char separator = '.') {
    world.decimalSeparator = separator;
    world.openAnswers.push_back(WriteBox(dir, "box.stl", 10, 10, 20));
    form->ButtonProcurarClick(form->ButtonProcurar);
    SetDelay(QString::number(delay));
    // Print puts out the first page at once, so Pages() starts at 1 and the wait for the second
    // page begins.
    form->ButtonImprimirClick(form->ButtonImprimir);
    // Drops the boxes from the load and the first page, so a test sees only the boxes that come
    // later, such as kEnd alone.
    world.boxes.clear();
  }
  void SetDelay(const QString& text) {
    // EditDelayExit reads the field, so the text must be set first, as when the user leaves the
    // field.
    form->EditDelay->setText(text);
    form->EditDelayExit(form->EditDelay);
  }
  void Tick(int times = 1) {
    // Each call stands for one tick of Timer1 and adds one tenth of a second: 100 ticks show "10
    // sec".
    for (int i = 0; i < times; ++i) form->Timer1Timer(form->Timer1);
  }
  int Pages() const { return static_cast<int>(world.pages.size()); }
  QString Waited() const { return form->Label1->text(); }
  int Bar() const { return form->ProgressBar1->value(); }
};

// The box that ends a run, both when it finishes and when it is cancelled.
const ShownBox kEnd{"message", "END"};

}  // namespace

class DelayTest : public QObject {
  Q_OBJECT
 private slots:
  // Every test runs under the C locale.
  void initTestCase() { QLocale::setDefault(QLocale::c()); }

  void ticksCountThenPrint_data() {
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("waited");
    QTest::addColumn<int>("bar");
    QTest::addColumn<int>("pages");
    // The bar is trunc(448 x elapsed / delay); the page comes on tick delay + 1.
    QTest::newRow("delay 1, tick 1") << 1 << 1 << "0.1 sec" << 448 << 1;
    // At delay 1, tick 1 already fills the bar. Tick 2 prints page 2 and resets the count to the
    // bare "0" and the bar to 0.
    QTest::newRow("delay 1, tick 2 prints") << 1 << 2 << "0" << 0 << 2;
    QTest::newRow("delay 100, tick 1") << 100 << 1 << "0.1 sec" << 4 << 1;     // 4.48
    QTest::newRow("delay 100, tick 15") << 100 << 15 << "1.5 sec" << 67 << 1;  // 67.2
    QTest::newRow("delay 100, tick 100") << 100 << 100 << "10 sec" << 448 << 1;
    QTest::newRow("delay 100, tick 101 prints") << 100 << 101 << "0" << 0 << 2;
    // After a print the count starts again from zero: one more tick is 0.1 sec and bar trunc(4.48)
    // = 4.
    QTest::newRow("delay 100, tick 102 counts again") << 100 << 102 << "0.1 sec" << 4 << 2;
  }
  void ticksCountThenPrint() {
    QFETCH(int, delay);
    QFETCH(int, ticks);
    QFETCH(QString, waited);
    QFETCH(int, bar);
    QFETCH(int, pages);
    // Each row gets a fresh run with one page printed.
    WaitingRun run(static_cast<std::uint32_t>(delay));
    run.Tick(ticks);
    QCOMPARE(run.Waited(), waited);
    QCOMPARE(run.Bar(), bar);
    QCOMPARE(run.Pages(), pages);
  }

  void everyTickShowsTheTenthsWaited() {
    WaitingRun run(100);
    for (int k = 1; k <= 100; ++k) {
      run.Tick();
      // k tenths written as seconds: "0.1" .. "9.9", whole seconds bare.
      const QString expected =
          (k % 10 == 0 ? QString::number(k / 10) : QStringLiteral("%1.%2").arg(k / 10).arg(k % 10)) +
          QStringLiteral(" sec");
      QCOMPARE(run.Waited(), expected);
    }
    // After 100 ticks the count equals the delay but nothing has printed yet; the page comes on
    // tick 101.
    QCOMPARE(run.Pages(), 1);
  }

  void clickOnTheBarSeeks_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("waited");
    QTest::addColumn<int>("bar");
    // elapsed = trunc(x / 449 x 100); bar = trunc(448 x elapsed / 100)
    QTest::newRow("x 0") << 0 << "0 sec" << 0;
    QTest::newRow("x 224") << 224 << "4.9 sec" << 219;  // 49.88 -> 49; 219.52
    QTest::newRow("x 448") << 448 << "9.9 sec" << 443;  // 99.77 -> 99; 443.52
  }
  void clickOnTheBarSeeks() {
    QFETCH(int, x);
    QFETCH(QString, waited);
    QFETCH(int, bar);
    WaitingRun run(100);
    // 30 tenths have passed before the click, so the click sets the count to a new value and does
    // not add to it.
    run.Tick(30);
    // 449 px is the divisor in the seek formula above.
    QCOMPARE(run.form->ProgressBar1->width(), 449);
    run.form->ProgressBar1MouseDown(run.form->ProgressBar1, Qt::LeftButton, x, 5);
    QCOMPARE(run.Waited(), waited);
    QCOMPARE(run.Bar(), bar);
  }

  void clickOutsideARunDoesNothing() {
    // GIVEN a model loaded but no run (Print enabled)
    WindowFixture f;
    QTemporaryDir dir;
    f.world.openAnswers.push_back(WriteBox(dir, "box.stl", 10, 10, 20));
    f.form->ButtonProcurarClick(f.form->ButtonProcurar);
    // Inside a run, x 224 would seek to 4.9 sec.
    f.form->ProgressBar1MouseDown(f.form->ProgressBar1, Qt::LeftButton, 224, 5);
    QCOMPARE(f.form->Label1->text(), QStringLiteral("0 sec"));
    QCOMPARE(f.form->ProgressBar1->value(), 0);
    // The click leaves the label, the bar and DelayElapsed at zero.
    QCOMPARE(DelayElapsed, 0u);
  }

  void pauseSeekContinue() {
    WaitingRun run(100);
    // 10 ticks are "1 sec" when the pause comes.
    run.Tick(10);
    // WHEN paused
    run.form->ButtonPausarClick(run.form->ButtonPausar);
    // Pausing stops Timer1, so no tick can print.
    QVERIFY(!run.form->Timer1->isActive());
    QCOMPARE(run.form->ButtonPausar->text(), QStringLiteral("Continue"));
    QCOMPARE(run.form->ButtonPausar->toolTip(), QStringLiteral("Continue the print process."));
    QCOMPARE(run.Waited(), QStringLiteral("1 sec"));
    // AND the bar is clicked while paused, THEN the count moves and stays
    run.form->ProgressBar1MouseDown(run.form->ProgressBar1, Qt::LeftButton, 448, 5);
    QCOMPARE(run.Waited(), QStringLiteral("9.9 sec"));
    // WHEN continued, THEN the count resumes from the clicked value
    run.form->ButtonPausarClick(run.form->ButtonPausar);
    QVERIFY(run.form->Timer1->isActive());
    QCOMPARE(run.form->ButtonPausar->text(), QStringLiteral("Pause"));
    QCOMPARE(run.form->ButtonPausar->toolTip(), QStringLiteral("Pause the print process."));
    // The count moves from the clicked 99 tenths to 100, which reaches the delay without printing.
    run.Tick();
    QCOMPARE(run.Waited(), QStringLiteral("10 sec"));
    QCOMPARE(run.Pages(), 1);
    run.Tick();
    // Tick 101 of the count prints the page.
    QCOMPARE(run.Pages(), 2);
  }

  void cancelWhilePausedEndsTheRun() {
    WaitingRun run(100);
    // Cancel comes 42 tenths into the wait, while paused.
    run.Tick(42);
    run.form->ButtonPausarClick(run.form->ButtonPausar);
    run.form->ButtonCancelarClick(run.form->ButtonCancelar);
    QCOMPARE(run.world.boxes, std::vector<ShownBox>{kEnd});
    QVERIFY(!run.form->Timer1->isActive());
    QVERIFY(!run.form->ButtonPausar->isEnabled());
    // Cancel restores the pause button to Pause and disables it.
    QCOMPARE(run.form->ButtonPausar->text(), QStringLiteral("Pause"));
    QCOMPARE(run.form->ButtonPausar->toolTip(), QStringLiteral("Pause the print process."));
    QCOMPARE(run.Waited(), QStringLiteral("0 sec"));
    QCOMPARE(run.Bar(), 0);
    QCOMPARE(DelayElapsed, 0u);
    QVERIFY(run.form->ButtonImprimir->isEnabled());
    // The cancelled wait printed no second page.
    QCOMPARE(run.Pages(), 1);
  }

  void delayField_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::uint32_t>("delay");
    QTest::addColumn<QString>("fieldAfter");
    QTest::addColumn<QString>("label4");
    // Label4 is set to "x" first, so an unchanged label shows as "x".
    QTest::newRow("15") << "15" << 15u << "15"
                        << "Delay 1.5 sec";
    QTest::newRow("leading zeros") << "007" << 7u << "7"
                                   << "Delay 0.7 sec";
    // The fixture's delay is 100 tenths. A typed 0 leaves it unchanged and writes it back into the
    // field and the label.
    QTest::newRow("0 keeps the delay, label restated") << "0" << 100u << "100"
                                                       << "Delay 10 sec";
    QTest::newRow("no digits keeps the delay") << "abc" << 100u << "100"
                                               << "Delay 10 sec";
    // Empty text only refills the field with the current delay.
    QTest::newRow("empty refills, label untouched") << "" << 100u << "100"
                                                    << "x";
    // Held unsigned: -5 is 2^32 - 5.
    QTest::newRow("negative held unsigned") << "-5" << 4294967291u << "4294967291"
                                            << "Delay 429496729.1 sec";
  }
  void delayField() {
    QFETCH(QString, typed);
    QFETCH(std::uint32_t, delay);
    QFETCH(QString, fieldAfter);
    QFETCH(QString, label4);
    WindowFixture f;
    f.form->Label4->setText(QStringLiteral("x"));
    f.form->EditDelay->setText(typed);
    f.form->EditDelayExit(f.form->EditDelay);
    // DelayTenths holds what the field set, in tenths of a second.
    QCOMPARE(DelayTenths, delay);
    QCOMPARE(f.form->EditDelay->text(), fieldAfter);
    QCOMPARE(f.form->Label4->text(), label4);
  }

  void delayShortenedBelowTheCountPrintsAtTheNextTick() {
    WaitingRun run(100);
    run.Tick(30);
    // The delay drops to 5 tenths after 30 have passed. Setting it prints nothing by itself.
    run.SetDelay(QStringLiteral("5"));
    QCOMPARE(run.Pages(), 1);
    run.Tick();
    // The first tick after that prints, because the count already passes the delay.
    QCOMPARE(run.Pages(), 2);
    QCOMPARE(run.Waited(), QStringLiteral("0"));
  }

  void tickThatEndsTheRunLeavesTheBareZero() {
    // GIVEN the run on its last slice (20 of 20), delay 1
    WaitingRun run(1);
    // Setting the next slice to 20 makes the coming page the run's last.
    run.form->EditProximaFatia->setText(QStringLiteral("20"));
    // WHEN the page comes: "END", whose "0 sec" the tick then replaces by 0
    run.Tick(2);
    QCOMPARE(run.world.boxes, std::vector<ShownBox>{kEnd});
    QCOMPARE(run.Waited(), QStringLiteral("0"));
    QCOMPARE(run.Bar(), 0);
    // Ending the run stops Timer1.
    QVERIFY(!run.form->Timer1->isActive());
  }

  void decimalCommaInTimes() {
    WaitingRun run(100, ',');
    // A delay of whole seconds shows no separator: 100 tenths give "10 sec".
    QCOMPARE(run.form->Label4->text(), QStringLiteral("Delay 10 sec"));
    run.Tick();
    QCOMPARE(run.Waited(), QStringLiteral("0,1 sec"));
    run.form->ProgressBar1MouseDown(run.form->ProgressBar1, Qt::LeftButton, 224, 5);
    // x 224 gives trunc(224 / 449 x 100) = 49 tenths, written with the comma.
    QCOMPARE(run.Waited(), QStringLiteral("4,9 sec"));
    run.SetDelay(QStringLiteral("15"));
    // 15 tenths are shown as "1,5".
    QCOMPARE(run.form->Label4->text(), QStringLiteral("Delay 1,5 sec"));
  }
};

// QTEST_MAIN builds a main that runs this class alone.
QTEST_MAIN(DelayTest)
#include "delay_test.moc"
