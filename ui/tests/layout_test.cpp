// The window's layout and texts in this build's language.
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include "ui/panel.h"
#include "ui/tests/window_fixture.h"
#include "ui/tests/window_tests.h"

namespace {

// Unlike the check in the keyboard tests, this skips only widgets without Tab focus, ignoring
// enabled and visible state. The chain must contain some Tab-focus widget or the loop never ends.
QWidget* NextTabStop(QWidget* w) {
  QWidget* next = w->nextInFocusChain();
  while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  return next;
}

}  // namespace

class LayoutTest : public QObject {
  Q_OBJECT

 private slots:
  // The window must be shown and exposed before its real size and flags can be read.
  void window() {
    WindowFixture fx;
    TForm1& f = *fx.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.windowTitle(), QStringLiteral("Pelarion o::::||:::;;;;;;;;;;>"));
    // Size, minimum and maximum are equal, so the window cannot be resized; only minimizing is
    // offered.
    QCOMPARE(f.size(), QSize(700, 532));
    QCOMPARE(f.minimumSize(), QSize(700, 532));
    QCOMPARE(f.maximumSize(), QSize(700, 532));
    QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(f.font().pixelSize(), 11);
    // QFontInfo reports the font actually resolved, so this fails on a host without Tahoma even if
    // the font was asked for.
    QCOMPARE(QFontInfo(f.font()).family(), QStringLiteral("Tahoma"));
  }

  // Geometries are relative to each widget's parent. The two build-dependent values match the rows
  // in the language tests' layout table.
  void controlPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("ButtonProcurar") << "ButtonProcurar" << QRect(463, 8, 75, 25);
    QTest::newRow("ButtonRotacionaZ") << "ButtonRotacionaZ" << QRect(616, 161, 75, 25);
    QTest::newRow("ButtonDecFatia") << "ButtonDecFatia" << QRect(507, 280, 17, 17);
    QTest::newRow("ButtonIncFatia") << "ButtonIncFatia" << QRect(kPortuguese ? 530 : 527, 280, 18, 17);
    QTest::newRow("Memo1") << "Memo1" << QRect(8, 8, 449, 89);
    QTest::newRow("ProgressBar1") << "ProgressBar1" << QRect(8, 103, 449, 16);
    QTest::newRow("ScrollBox1") << "ScrollBox1" << QRect(8, 125, 449, 400);
    QTest::newRow("EditOffsetY") << "EditOffsetY" << QRect(645, 321, 46, 16);
    QTest::newRow("Label3") << "Label3" << QRect(466, 304, 127, 28);
    QTest::newRow("CheckBoxImprimir") << "CheckBoxImprimir" << QRect(468, 341, kPortuguese ? 142 : 101, 17);
    QTest::newRow("PanelGL") << "PanelGL" << QRect(463, 364, 229, 160);
    QTest::newRow("Button1") << "Button1" << QRect(645, 341, 47, 17);
  }
  void controlPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    WindowFixture fx;
    QWidget* w = fx.form->findChild<QWidget*>(name);
    QVERIFY(w);
    QCOMPARE(w->geometry(), geometry);
  }

  // Tab walks the controls in the window description's order.
  void tabOrder() {
    WindowFixture fx;
    TForm1& f = *fx.form;
    QCOMPARE(f.ButtonProcurar->nextInFocusChain(), static_cast<QWidget*>(f.EditPrimeiraFatia));
    QCOMPARE(f.EditPrimeiraFatia->nextInFocusChain(), static_cast<QWidget*>(f.ButtonImprimir));
    QCOMPARE(NextTabStop(f.EditOffsetX), static_cast<QWidget*>(f.EditOffsetY));
    // The panels take no focus: Tab goes on to the unit button.
    QCOMPARE(NextTabStop(f.EditOffsetY), static_cast<QWidget*>(f.Button1));
    QCOMPARE(NextTabStop(f.ButtonDecFatia), static_cast<QWidget*>(f.EditProximaFatia));
    // Memo1 takes focus only by click, so it is never a Tab stop.
    QCOMPARE(Qt::ClickFocus, f.findChild<QWidget*>(QStringLiteral("Memo1"))->focusPolicy());
  }

  void languageTexts() {
    WindowFixture fx;
    TForm1& f = *fx.form;
    QCOMPARE(f.ButtonProcurar->text(), kPortuguese ? QStringLiteral("Procurar") : QStringLiteral("Browse"));
    QCOMPARE(f.ButtonRotacionaX->text(), kPortuguese ? QStringLiteral("Rotacionar X") : QStringLiteral("Rotate X"));
    QCOMPARE(f.Label1->text(), kPortuguese ? QStringLiteral("0 seg") : QStringLiteral("0 sec"));
    // Only the English build has a hint on Cancel; Print has none in either.
    QCOMPARE(f.ButtonCancelar->toolTip(), kPortuguese ? QString() : QStringLiteral("Stop the printer process."));
    QCOMPARE(f.ButtonImprimir->toolTip(), QString());
    QCOMPARE(f.ButtonPausar->toolTip(), kPortuguese ? Utf8("Pause o intervalo entre as impressões")
                                                    : QStringLiteral("Pause the print process."));
    QCOMPARE(f.Label2->text(), kPortuguese ? Utf8("Incremento   Nº de Fatias ") : Utf8("Increment     Nº of Slices "));
    // Entering the stopped state by itself shows the END message; the recording world proves it
    // with a single message box.
    f.SetControlState(StateStopped);
    QCOMPARE(fx.world.boxes, (std::vector<ShownBox>{{"message", kPortuguese ? "FIM" : "END"}}));
  }
};

// Runs the layout tests through QTest::qExec and returns its result, zero when all pass.
int RunLayoutTests(int argc, char** argv) {
  LayoutTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "layout_test.moc"
