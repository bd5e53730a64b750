// Lamelor: the program entry.
#include <QApplication>
#include <exception>

#include "ui/Unit1.h"
#include "ui/desktop_integration.h"
#include "ui/qt_outside_world.h"

namespace {

// The message loop shows an exception that leaves a handler and goes on; the
// rest of that handler is skipped.
class LamelorApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      ShowApplicationError(QString::fromUtf8(e.what()));
    } catch (...) {
      ShowApplicationError(QString());
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Qt's printers need the application object, so it comes first and the
  // printer metrics are read right after it, still before the window exists.
  LamelorApplication app(argc, argv);
  // The name is also the class of the program's windows (WM_CLASS "Lamelor"),
  // by which the desktop entries' StartupWMClass finds them.
  QCoreApplication::setApplicationName(QStringLiteral("Lamelor"));
  SetDesktopIdentity();
  try {
    QtOutsideWorld world;
    Printer = world.ReadPrinterMetrics();
    TForm1 window(world);
    Form1 = &window;
    world.SetParentWindow(&window);
    window.show();
    OpenModelFileArgument(window, QCoreApplication::arguments());
    app.exec();
    Form1 = nullptr;
  } catch (const std::exception& e) {
    ShowApplicationError(QString::fromUtf8(e.what()));
  } catch (...) {
    ShowApplicationError(QString());
  }
  return 0;
}
