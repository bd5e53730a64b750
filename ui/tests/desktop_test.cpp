// The window on a desktop: a model named on the command line or dropped on the
// window loads as Browse loads it, the window carries the icon and the names
// of its desktop entry, and the notice naming a run's PDF folder leaves the
// run going.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "model/texts.h"
#include "ui/desktop_integration.h"
#include "ui/qt_outside_world.h"
#include "ui/tests/window_fixture.h"
#include "ui/tests/window_tests.h"

namespace {

// What a load leaves behind, to hold a load from outside against Browse's.
struct LoadOutcome {
  std::vector<ShownBox> boxes;
  QString summary, sliceCount, fileName;
  bool loaded = false, printOn = false, transformsOn = false;
  bool operator==(const LoadOutcome&) const = default;
};

LoadOutcome OutcomeOf(const WindowFixture& fx) {
  const TForm1& f = *fx.form;
  return {fx.world.boxes,
          f.Memo1->toPlainText(),
          f.Edit2->text(),
          QString::fromStdString(f.OpenDialog1->FileName),
          ModelLoaded,
          f.ButtonImprimir->isEnabled(),
          f.ButtonEscalaX->isEnabled() && f.ButtonRotacionaZ->isEnabled()};
}

// How QCOMPARE prints an outcome that differs.
char* toString(const LoadOutcome& o) {
  QString boxes;
  for (const ShownBox& b : o.boxes) boxes += QString::fromStdString("[" + b.kind + ": " + b.text + "] ");
  return qstrdup(qPrintable(QStringLiteral("boxes %1| summary '%2' | count '%3' | file '%4' | loaded %5 | "
                                           "print %6 | transforms %7")
                                .arg(boxes, o.summary, o.sliceCount, o.fileName)
                                .arg(o.loaded)
                                .arg(o.printOn)
                                .arg(o.transformsOn)));
}

// Browse on `path`, then Cancel if the dialog comes back.
LoadOutcome BrowseOutcome(const std::string& path) {
  WindowFixture fx;
  fx.world.openAnswers.push_back(path);
  fx.form->ButtonProcurarClick(fx.form->ButtonProcurar);
  LoadOutcome outcome = OutcomeOf(fx);
  // The dialog that Browse opens first is the one a load from outside skips.
  outcome.boxes.erase(outcome.boxes.begin());
  return outcome;
}

// A model 4 mm high (four slices at increment 1) and a file the reader refuses.
struct ModelFiles {
  QTemporaryDir dir;
  std::string good = WriteBox(dir, "part.stl", 10, 10, 4);
  std::string refused = WriteFile(dir, "short.stl", std::vector<std::byte>(20, std::byte{0}));
};

// Sends a whole drag of `file` onto `target`: whether the drag and the drop
// were taken. The file comes as an address and as plain text, as file
// managers offer it, so a field would take it as typed text.
std::pair<bool, bool> DragOnto(QWidget* target, const std::string& file, Qt::DropActions actions) {
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
  mime.setText(QString::fromStdString(file));
  const QPoint at(2, 2);
  QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(at), actions, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  const bool taken = drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
  // The load waits for the message loop, after the drop has returned.
  QCoreApplication::processEvents();
  return {enter.isAccepted(), taken};
}

// The real Qt boxes for notices over a PDF-file printer; the modal boxes are
// recorded instead of shown.
class NoticeWorld : public QtOutsideWorld {
 public:
  explicit NoticeWorld(const QString& folder)
      : QtOutsideWorld(folder.toStdString(), [](const QStringList&, const PrinterOfferOf&,
                                                const PrinterSetup& current) { return current; }) {}
  std::vector<ShownBox> boxes;
  std::deque<std::string> openAnswers;
  void ShowError(const std::string& text) override { boxes.push_back({"error", text}); }
  void ShowMessage(const std::string& text) override { boxes.push_back({"message", text}); }
  std::optional<std::string> RunOpenDialog(const std::string&) override {
    if (openAnswers.empty()) return std::nullopt;
    std::string answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
  }
};

QList<QMessageBox*> OpenNotices(QWidget* window) {
  QList<QMessageBox*> open;
  for (QMessageBox* box : window->findChildren<QMessageBox*>())
    if (box->isVisible()) open << box;
  return open;
}

QStringList DesktopEntryLines(const QString& lang) {
  QFile entry(QStringLiteral(LAMELOR_SOURCE_DIR "/packaging/") + lang + QLatin1Char('/') +
              QString::fromLatin1(kDesktopEntryId) + QStringLiteral(".desktop"));
  if (!entry.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
}

}  // namespace

class DesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QLocale::setDefault(QLocale::c()); }

  void modelFileArgument_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");  // relative to the current folder; empty: none
    QTest::newRow("no argument") << QStringList{"lamelor"} << QString();
    QTest::newRow("a file") << QStringList{"lamelor", "part.stl"} << "part.stl";
    QTest::newRow("in a folder") << QStringList{"lamelor", "models/part.stl"} << "models/part.stl";
    QTest::newRow("an absolute path") << QStringList{"lamelor", "/srv/m/a b.stl"} << "/srv/m/a b.stl";
    QTest::newRow("options skipped") << QStringList{"lamelor", "--verbose", "part.stl"} << "part.stl";
    QTest::newRow("-- ends options") << QStringList{"lamelor", "--", "-part.stl"} << "-part.stl";
    QTest::newRow("only the first file") << QStringList{"lamelor", "a.stl", "b.stl"} << "a.stl";
    QTest::newRow("only options") << QStringList{"lamelor", "-x", "--"} << QString();
  }
  void modelFileArgument() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    const std::optional<std::string> named = ModelFileArgument(arguments);
    if (file.isEmpty()) {
      QVERIFY(!named);
      return;
    }
    QVERIFY(named);
    const QString expected = file.startsWith('/') ? file : QDir::currentPath() + QLatin1Char('/') + file;
    QCOMPARE(QString::fromStdString(*named), expected);
  }

  // `lamelor part.stl`, run in the model's folder, ends where Browse on the
  // same file ends: the same boxes after the dialog, summary, count, file
  // name and controls. A refused file goes on to Browse's dialog (cancelled).
  void fileArgumentLoadsAsBrowse_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("a model") << "part.stl";
    QTest::newRow("a refused file") << "short.stl";
    QTest::newRow("a missing file") << "gone.stl";
  }
  void fileArgumentLoadsAsBrowse() {
    QFETCH(QString, name);
    ModelFiles files;
    const LoadOutcome browse = BrowseOutcome(files.dir.filePath(name).toStdString());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(files.dir.path()));
    LoadOutcome fromArgument;
    {
      WindowFixture fx;
      OpenModelFileArgument(*fx.form, {"lamelor", name});
      QVERIFY(fx.world.boxes.empty());  // not before the message loop runs
      QCoreApplication::processEvents();
      fromArgument = OutcomeOf(fx);
    }
    QDir::setCurrent(before);
    QCOMPARE(fromArgument, browse);
    if (name == "part.stl") QVERIFY(browse.loaded && browse.printOn);
    if (name != "part.stl") QCOMPARE(browse.boxes.back(), (ShownBox{"open", ""}));
  }

  // A file dropped on the window or on any control loads as Browse loads it,
  // and no field takes the file's path as text.
  void droppedFileLoadsAsBrowse_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("the window") << "window";
    QTest::newRow("the summary box") << "Memo1";
    QTest::newRow("the increment field") << "EditIncremento";
    QTest::newRow("the zoom box") << "ComboBoxZoom";
  }
  void droppedFileLoadsAsBrowse() {
    QFETCH(QString, target);
    ModelFiles files;
    const LoadOutcome browse = BrowseOutcome(files.good);
    WindowFixture fx;
    TForm1& f = *fx.form;
    QWidget* onto = f.Memo1->viewport();
    if (target == "window") onto = &f;
    if (target == "EditIncremento") onto = f.EditIncremento;
    if (target == "ComboBoxZoom") onto = f.ComboBoxZoom->lineEdit();
    const QString increment = f.EditIncremento->text();
    const auto [entered, dropped] = DragOnto(onto, files.good, Qt::CopyAction | Qt::MoveAction);
    QVERIFY(entered);
    QVERIFY(dropped);
    QCOMPARE(OutcomeOf(fx), browse);
    QCOMPARE(f.ComboBoxZoom->currentText(), QStringLiteral("05%"));
    QCOMPARE(f.EditIncremento->text(), increment);
  }

  // Drops that would lose something are refused: the model in the middle of
  // a run, and a drag that could only move the user's file.
  void dropsThatAreRefused() {
    ModelFiles files;
    WindowFixture fx;
    TForm1& f = *fx.form;
    const auto [entered, dropped] = DragOnto(&f, files.good, Qt::MoveAction);
    QVERIFY(!entered);
    QVERIFY(!dropped);
    QVERIFY(!ModelLoaded);

    fx.world.openAnswers.push_back(files.good);
    f.ButtonProcurarClick(f.ButtonProcurar);
    f.ButtonImprimirClick(f.ButtonImprimir);
    const QString summary = f.Memo1->toPlainText();
    const std::size_t boxes = fx.world.boxes.size();
    const std::string other = WriteBox(files.dir, "other.stl", 5, 5, 9);
    const auto [enteredInRun, droppedInRun] = DragOnto(&f, other, Qt::CopyAction);
    QVERIFY(!enteredInRun);
    QVERIFY(!droppedInRun);
    // A load that still came (a drop accepted just before the run) changes nothing either.
    f.OpenModelFile(other);
    QCOMPARE(f.Memo1->toPlainText(), summary);
    QCOMPARE(fx.world.boxes.size(), boxes);
    QCOMPARE(f.OpenDialog1->FileName, files.good);
  }

  // Every window shows the packaged icon, and the application names the
  // desktop entry that carries the same icon.
  void windowShowsThePackagedIcon() {
    SetDesktopIdentity();
    WindowFixture fx;
    QCOMPARE(QGuiApplication::desktopFileName(), QString::fromLatin1(kDesktopEntryId));
    const QImage shown = fx.form->windowIcon().pixmap(QSize(64, 64)).toImage();
    QVERIFY2(!shown.isNull(), "no icon: is Qt's SVG icon plugin (libqt6svg6) installed?");
    const QImage packaged = QIcon(QStringLiteral(LAMELOR_SOURCE_DIR "/packaging/org.lamelor.Lamelor.svg"))
                                .pixmap(QSize(64, 64))
                                .toImage();
    QCOMPARE(shown, packaged);
    int opaque = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) opaque += qAlpha(shown.pixel(x, y)) == 255;
    QVERIFY2(opaque > 64 * 64 / 4, qPrintable(QString::number(opaque)));
  }

  // Both menu entries start the program on a file, offer it for STL models,
  // and name the window by the class Qt gives it (the application's name).
  void desktopEntriesMatchTheWindow_data() {
    QTest::addColumn<QString>("lang");
    QTest::newRow("en") << "en";
    QTest::newRow("pt") << "pt";
  }
  void desktopEntriesMatchTheWindow() {
    QFETCH(QString, lang);
    const QStringList lines = DesktopEntryLines(lang);
    QVERIFY2(!lines.isEmpty(), "desktop entry not found");
    for (const QString& line : {QStringLiteral("Exec=lamelor %f"), QStringLiteral("MimeType=model/stl;"),
                                QStringLiteral("Icon=") + QString::fromLatin1(kDesktopEntryId),
                                QStringLiteral("StartupWMClass=") + QCoreApplication::applicationName()})
      QVERIFY2(lines.contains(line), qPrintable(line));
  }

  // The notice naming the run's PDF folder is up while the run prints its
  // next pages on its own timer, and it comes once per run.
  void folderNoticeLeavesTheRunGoing() {
    QTemporaryDir dir;
    NoticeWorld world(dir.filePath(QStringLiteral("pdf")));
    ResetModuleState();
    Printer = world.ReadPrinterMetrics();
    auto form = std::make_unique<TForm1>(world);
    Form1 = form.get();
    world.SetParentWindow(form.get());
    TForm1& f = *form;
    world.openAnswers.push_back(WriteBox(dir, "cube.stl", 10, 10, 4));
    f.ButtonProcurarClick(f.ButtonProcurar);
    f.EditDelay->setText(QStringLiteral("1"));
    f.EditDelayExit(f.EditDelay);
    const QString title = Utf8(kPortuguese ? "Fatia " : "Slice ");

    for (int run = 0; run < 2; ++run) {
      f.ButtonImprimirClick(f.ButtonImprimir);
      const QList<QMessageBox*> notices = OpenNotices(&f);
      QCOMPARE(notices.size(), 1);
      QMessageBox* notice = notices.front();
      QVERIFY(!notice->isModal());
      QVERIFY(QApplication::activeModalWidget() == nullptr);
      const QString text = notice->text();
      QVERIFY2(text.startsWith(QString::fromUtf8(Texts().pagesSavedIn).left(20)), qPrintable(text));
      const QDir folder(text.section(QLatin1Char('\n'), -1));
      QCOMPARE(folder.entryList(QDir::Files), QStringList{title + "1.pdf"});
      // The timer alone prints the other three slices and ends the run.
      QTRY_VERIFY_WITH_TIMEOUT(f.ButtonImprimir->isEnabled(), 10000);
      QCOMPARE(folder.entryList(QDir::Files),
               (QStringList{title + "1.pdf", title + "2.pdf", title + "3.pdf", title + "4.pdf"}));
      QVERIFY(notice->isVisible());
      QCOMPARE(OpenNotices(&f).size(), 1);
      QCOMPARE(world.boxes, (std::vector<ShownBox>{{"message", Texts().endOfRun}}));
      world.boxes.clear();
      // The second run's notice takes the place of the first's.
    }
    form.reset();
    Form1 = nullptr;
    ResetModuleState();
  }
};

int RunDesktopTests(int argc, char** argv) {
  DesktopTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "desktop_test.moc"
