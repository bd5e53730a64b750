// Runs every window test class with the environment pinned in one place.
#include <QApplication>
#include <QLocale>
#include <QStandardPaths>

#include "ui/tests/window_tests.h"

// Each test class's failure count is summed, and the process exits 1 if any test failed.
int main(int argc, char** argv) {
  // The offscreen platform is set before QApplication exists, so no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A timeout the caller already set is kept; otherwise each test function gets 60000 ms.
  if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT")) qputenv("QTEST_FUNCTION_TIMEOUT", "60000");
  // The C locale is the default, so numbers format the same whatever the machine's locale.
  QLocale::setDefault(QLocale::c());
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Lamelor"));
  int failures = 0;
  failures += RunWindowTests(argc, argv);
  failures += RunPreviewTests(argc, argv);
  failures += RunLayoutTests(argc, argv);
  failures += RunOutsideWorldTests(argc, argv);
  failures += RunTransformFilterTests(argc, argv);
  failures += RunLanguageTests(argc, argv);
  failures += RunCaptionFitTests(argc, argv);
  failures += RunKeyboardAndSetupTests(argc, argv);
  failures += RunDesktopTests(argc, argv);
  return failures == 0 ? 0 : 1;
}
