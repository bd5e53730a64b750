// The file argument, dropped files, and the window's desktop identity.
#include "ui/desktop_integration.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "ui/Unit1.h"

namespace {

// Takes the drag and drop events of the window and of every control that
// would otherwise take a file's path as text.
class ModelDropFilter : public QObject {
 public:
  explicit ModelDropFilter(TForm1& window) : QObject(&window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
      return QObject::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    const std::optional<std::string> file = DroppedModelFile(drop->mimeData());
    if (!file) return QObject::eventFilter(watched, event);
    // A copy, whatever the source proposes: a move would let a file manager
    // delete the user's model once it is read.
    if (!window_.ButtonProcurar->isEnabled() || !(drop->possibleActions() & Qt::CopyAction)) {
      drop->ignore();
      return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
      // After the drop has returned to its source: Browse's boxes are modal
      // and must not run inside the drag.
      QMetaObject::invokeMethod(
          &window_, [window = &window_, path = *file] { window->OpenModelFile(path); }, Qt::QueuedConnection);
    }
    return true;
  }

 private:
  TForm1& window_;
};

}  // namespace

void SetDesktopIdentity() {
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopEntryId));
  QApplication::setWindowIcon(
      QIcon(QStringLiteral(":/icons/") + QString::fromLatin1(kDesktopEntryId) + QStringLiteral(".svg")));
}

std::optional<std::string> ModelFileArgument(const QStringList& arguments) {
  bool optionsEnded = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (!optionsEnded && argument == QStringLiteral("--")) {
      optionsEnded = true;
      continue;
    }
    if (argument.isEmpty() || (!optionsEnded && argument.startsWith(QLatin1Char('-')))) continue;
    return QFileInfo(argument).absoluteFilePath().toStdString();
  }
  return std::nullopt;
}

void OpenModelFileArgument(TForm1& window, const QStringList& arguments) {
  const std::optional<std::string> file = ModelFileArgument(arguments);
  if (!file) return;
  QMetaObject::invokeMethod(
      &window, [w = &window, path = *file] { w->OpenModelFile(path); }, Qt::QueuedConnection);
}

std::optional<std::string> DroppedModelFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  return urls.front().toLocalFile().toStdString();
}

void AcceptModelDrops(TForm1& window) {
  auto* filter = new ModelDropFilter(window);
  window.setAcceptDrops(true);
  window.installEventFilter(filter);
  for (QWidget* control : window.findChildren<QWidget*>())
    if (control->acceptDrops()) control->installEventFilter(filter);
}
