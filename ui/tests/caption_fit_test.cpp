// No caption is cut off: every label and every captioned control shows its
// whole text in its rectangle in this build's language and the font the
// program ships, at start and after the longest texts a run writes.
#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>

#include "ui/panel.h"
#include "ui/tests/window_fixture.h"
#include "ui/tests/window_tests.h"

namespace {

// The rectangle the style draws a button's caption into.
int ButtonTextRoom(const QAbstractButton* b) {
  QStyleOptionButton option;
  option.initFrom(b);
  option.text = b->text();
  const QStyle::SubElement element = qobject_cast<const QRadioButton*>(b) ? QStyle::SE_RadioButtonContents
                                     : qobject_cast<const QCheckBox*>(b)  ? QStyle::SE_CheckBoxContents
                                                                          : QStyle::SE_PushButtonContents;
  return b->style()->subElementRect(element, &option, b).width();
}

// Empty when `w` shows all of its caption; otherwise what is cut off.
QString CutOff(const QWidget* w, const QWidget* window) {
  QString text;
  int room = 0, height = 0;
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
    text = b->text();
    room = ButtonTextRoom(b);
    height = b->height();
  } else if (const auto* l = qobject_cast<const QLabel*>(w)) {
    text = l->text();
    room = l->contentsRect().width();
    height = l->contentsRect().height();
  }
  const QFontMetrics metrics(w->font());
  const QStringList lines = text.split(QLatin1Char('\n'));
  QString problem;
  for (const QString& line : lines) {
    const int needed = metrics.horizontalAdvance(line);
    if (needed > room)
      problem += QStringLiteral("'%1' needs %2 px, has %3; ").arg(line).arg(needed).arg(room);
  }
  if (static_cast<int>(lines.size()) * metrics.height() > height)
    problem += QStringLiteral("%1 lines do not fit %2 px; ").arg(lines.size()).arg(height);
  // A label that grows must still end inside the window.
  if (w->geometry().right() >= window->width()) problem += QStringLiteral("passes the window's edge; ");
  return problem;
}

// Every label, push button, radio button, check box and panel of the window.
QList<QWidget*> CaptionedControls(const TForm1& f) {
  QList<QWidget*> controls;
  for (QWidget* w : f.findChildren<QWidget*>())
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w)) controls << w;
  return controls;
}

void ExpectAllFit(const TForm1& f) {
  for (const QWidget* w : CaptionedControls(f)) {
    const QString problem = CutOff(w, &f);
    QVERIFY2(problem.isEmpty(), qPrintable(w->objectName() + QStringLiteral(": ") + problem));
  }
}

// Two 10 mm boxes, z 0..1 and 99..100: from the top at increment 0.0001,
// slices 10 001 to 990 000 lie in the empty gap between them.
std::vector<TestFacet> TwoBoxesWithAGap() {
  std::vector<TestFacet> facets = BoxFacets({0, 0, 0}, {10, 10, 1});
  const std::vector<TestFacet> upper = BoxFacets({0, 0, 99}, {10, 10, 100});
  facets.insert(facets.end(), upper.begin(), upper.end());
  return facets;
}

// Refuses every page, like a stopped queue.
class RefusingWorld : public StubOutsideWorld {
 public:
  bool refuse = false;
  bool PrintSlicePage(const std::string& title, const PageBitmap* bitmap, std::int32_t x, std::int32_t y,
                      std::string& error) override {
    if (refuse) {
      error = "stopped";
      return false;
    }
    return StubOutsideWorld::PrintSlicePage(title, bitmap, x, y, error);
  }
};

}  // namespace

class CaptionFitTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QLocale::setDefault(QLocale::c()); }

  void atStart() {
    WindowFixture fx;
    // 17 buttons (push, radio, check), 10 labels and 2 panels.
    QCOMPARE(CaptionedControls(*fx.form).size(), 29);
    ExpectAllFit(*fx.form);
  }

  // The longest texts of a run: a six-digit empty slice, a delay of 9999.9
  // seconds with the count near its end, Continue, the offset unit "pixels",
  // and a page that was not printed.
  void duringARun() {
    QTemporaryDir dir;
    ResetModuleState();
    RefusingWorld world;
    Printer = world.metrics;
    TForm1 form(world);
    Form1 = &form;
    world.openAnswers.push_back(WriteFile(dir, "gap.stl", BuildStlBytes(TwoBoxesWithAGap())));
    form.ButtonProcurarClick(form.ButtonProcurar);
    form.EditIncremento->setText(QStringLiteral("0.0001"));
    form.EditDelay->setText(QStringLiteral("99999"));
    form.EditDelayExit(form.EditDelay);
    form.EditPrimeiraFatia->setText(QStringLiteral("500000"));
    form.Button1Click(form.Button1);
    form.ButtonImprimirClick(form.ButtonImprimir);
    QCOMPARE(world.pages.size(), std::size_t(1));
    QVERIFY(form.Label3->text().endsWith(Utf8(kPortuguese ? "\n(em branco)" : "\n(empty)")));
    // A click at the bar's end: trunc(448 / 449 x 99999) = 99776 tenths.
    form.ProgressBar1MouseDown(form.ProgressBar1, Qt::LeftButton, 448, 0);
    QCOMPARE(form.Label1->text(), Utf8(kPortuguese ? "9977.6 seg" : "9977.6 sec"));
    QCOMPARE(form.Label4->text(), Utf8(kPortuguese ? "Delay 9999.9 seg" : "Delay 9999.9 sec"));
    form.ButtonPausarClick(form.ButtonPausar);
    QCOMPARE(form.ButtonPausar->text(), Utf8(kPortuguese ? "Continuar" : "Continue"));
    ExpectAllFit(form);

    // The next page is refused: the held status shows instead.
    form.ButtonPausarClick(form.ButtonPausar);
    world.refuse = true;
    form.ButtonImprimirClick(form.Timer1);
    QVERIFY(form.PageHeld);
    QVERIFY(form.Label3->text().startsWith(Utf8(kPortuguese ? "Fatia 500001 " : "Slice 500001 ")));
    ExpectAllFit(form);
    Form1 = nullptr;
    ResetModuleState();
  }

  // A label's width follows its caption: the seconds counter grows with its
  // digits and shrinks back to the bare 0 after a page.
  void labelWidthFollowsItsCaption() {
    WindowFixture fx;
    TForm1& f = *fx.form;
    const QFontMetrics metrics(f.font());
    for (const char* caption : {"0 sec", "123.4 sec", "0"}) {
      f.Label1->setText(QString::fromLatin1(caption));
      QCOMPARE(f.Label1->width(), metrics.horizontalAdvance(QString::fromLatin1(caption)));
      QCOMPARE(f.Label1->pos(), QPoint(638, 256));
    }
  }
};

int RunCaptionFitTests(int argc, char** argv) {
  CaptionFitTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "caption_fit_test.moc"
