// The Qt seam's pure parts.
#include <QtTest>

#include "ui/qt_outside_world.h"
#include "ui/tests/window_tests.h"

class OutsideWorldTest : public QObject {
  Q_OBJECT

 private slots:
  // Each entry shows its description (the dialog hides the trailing group);
  // the patterns match as on the system the filter was written for.
  void nameFilters() {
    QCOMPARE(NameFiltersFrom("Arquivo STL (*.stl)|*.stl|Todos os Arquivos  (*.*)|*.*"),
             (QStringList{QStringLiteral("Arquivo STL (*.stl) (*.stl *.STL)"),
                          QStringLiteral("Todos os Arquivos  (*.*) (*)")}));
  }
};

int RunOutsideWorldTests(int argc, char** argv) {
  OutsideWorldTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "outside_world_test.moc"
