#include <QtTest>
#include "ui/Unit1.h"
#include "ui/tests/stub_outside_world.h"
class WindowTest : public QObject {
  Q_OBJECT
 private slots:
  void constructs() {
    StubOutsideWorld world;
    TForm1 form(world);
    QCOMPARE(form.width(), 700);
  }
};
QTEST_MAIN(WindowTest)
#include "window_test.moc"
