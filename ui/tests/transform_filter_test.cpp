// Scale and rotate through the real buttons, the numeric fields' key filters
// through real key events, and the colour panel.
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>
#include <functional>
#include <optional>

#include "ui/tests/window_fixture.h"
#include "ui/tests/window_tests.h"
// After Unit1.h (through the fixture): these name the model type.
#include "model/texts.h"
#include "ui/panel.h"

namespace {

// float(cos(pi/2)) with pi the nearest double: cos(1.5707963267948966) is
// 6.123233995736766e-17 in double, and the transforms hold it as a float.
const float kCos90 = static_cast<float>(6.123233995736766e-17);

using VertexMap = std::function<Float3(Float3)>;

struct TransformCase {
  const char* button;              // object name of the pressed button
  QStringList fields;              // EditEscalaX/Y/Z, EditRotacionaX/Y/Z
  QString locale;                  // empty: the pinned C locale
  VertexMap expected;              // each vertex after the press; empty: unchanged
  QStringList summary;             // Memo1 lines 3..5 without their prefixes; empty: not refreshed
  QString count;                   // Edit2 afterwards
  QString error;                   // the one error box expected, or empty
};

// Every coordinate non-zero, so a quarter turn leaves no tiny remainder:
// the float rounding of the result drops the cos(90) term (about 1e-16 of
// the other term).
std::vector<TestFacet> OffsetBox() { return BoxFacets({1, 2, 3}, {4, 5, 6}); }

QString AngleError(const char* text) {
  std::string format = Texts().angleNotNumber;
  format.replace(format.find("%s"), 2, text);
  return QString::fromStdString(format);
}

// Restores the pinned C locale when a row has switched it.
struct LocaleGuard {
  explicit LocaleGuard(const QString& name) {
    if (!name.isEmpty()) QLocale::setDefault(QLocale(name));
  }
  ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

std::vector<std::byte> ImageBytes() {
  const std::byte* p = StlImage.bytes.get();
  return {p, p + StlImage.size};
}

}  // namespace

Q_DECLARE_METATYPE(TransformCase)

class TransformFilterTest : public QObject {
  Q_OBJECT

  std::unique_ptr<WindowFixture> fx_;
  QTemporaryDir dir_;

  // A window on screen with `facets` loaded through Browse.
  void LoadModel(const std::vector<TestFacet>& facets) {
    fx_ = std::make_unique<WindowFixture>();
    fx_->form->show();
    QVERIFY(QTest::qWaitForWindowExposed(fx_->form.get()));
    fx_->world.openAnswers.push_back(WriteFile(dir_, "model.stl", BuildStlBytes(facets)));
    fx_->form->ButtonProcurar->click();
    QVERIFY(ModelLoaded);
    fx_->world.boxes.clear();
  }

  QPushButton* Button(const char* name) { return fx_->form->findChild<QPushButton*>(QLatin1String(name)); }

  // A real mouse click: the button takes the focus, and its Tag picks the operation.
  void Press(const char* name) {
    QPushButton* b = Button(name);
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
  }

  QStringList Boxes() const {
    QStringList shown;
    for (const ShownBox& b : fx_->world.boxes)
      shown << QString::fromStdString(b.kind) + QLatin1Char(':') + QString::fromStdString(b.text);
    return shown;
  }

  void SetTransformFields(const QStringList& texts) {
    QLineEdit* const f[6] = {fx_->form->EditEscalaX,    fx_->form->EditEscalaY,    fx_->form->EditEscalaZ,
                             fx_->form->EditRotacionaX, fx_->form->EditRotacionaY, fx_->form->EditRotacionaZ};
    for (int i = 0; i < 6; ++i) f[i]->setText(texts[i]);
  }

 private slots:
  void init() { QLocale::setDefault(QLocale::c()); }
  void cleanup() { fx_.reset(); }

  // GIVEN a box with no zero coordinate, WHEN one transform button is pressed
  // with the six fields as in the row, THEN the vertices, the summary and the
  // count follow, or the error stands alone and nothing changed.
  void transformsThroughTheButtons_data() {
    QTest::addColumn<TransformCase>("c");
    const QStringList identity = {"1", "1", "1", "0", "0", "0"};
    auto with = [&](int i, const char* text) {
      QStringList f = identity;
      f[i] = QString::fromUtf8(text);
      return f;
    };
    // Bounds of the box (1..4, 2..5, 3..6) as each row leaves it, worked out
    // by hand; the count is the whole increments of 1 from the top strictly
    // above the bottom: 3 for a height of 3, 6 for a height of 6.
    QTest::newRow("factor -1 mirrors along x")
        << TransformCase{"ButtonEscalaX", with(0, "-1"), {},
                         [](Float3 v) { return Float3{-v.x, v.y, v.z}; },
                         {"-1 5 6", "-4 2 3", "3 3 3"}, "3", {}};
    QTest::newRow("factor 2 along z doubles the slice count")
        << TransformCase{"ButtonEscalaZ", with(2, "2"), {},
                         [](Float3 v) { return Float3{v.x, v.y, 2 * v.z}; },
                         {"4 5 12", "1 2 6", "3 3 6"}, "6", {}};
    QTest::newRow("empty scale field of another axis does not matter")
        << TransformCase{"ButtonEscalaY", QStringList{"", "0.5", "1", "0", "0", "0"}, {},
                         [](Float3 v) { return Float3{v.x, v.y / 2, v.z}; },
                         {"4 2.5 6", "1 1 3", "3 1.5 3"}, "3", {}};
    // Right-handed: +y toward +z about X, +z toward +x about Y, +x toward +y about Z.
    QTest::newRow("rotate X by 90")
        << TransformCase{"ButtonRotacionaX", with(3, "90"), {},
                         [](Float3 v) { return Float3{v.x, -v.z, v.y}; },
                         {"4 -3 5", "1 -6 2", "3 3 3"}, "3", {}};
    QTest::newRow("rotate Y by -90")
        << TransformCase{"ButtonRotacionaY", with(4, "-90"), {},
                         [](Float3 v) { return Float3{-v.z, v.y, v.x}; },
                         {"-3 5 4", "-6 2 1", "3 3 3"}, "3", {}};
    QTest::newRow("pt_BR: angle with a decimal comma")
        << TransformCase{"ButtonRotacionaZ", with(5, "90,0"), "pt_BR",
                         [](Float3 v) { return Float3{-v.y, v.x, v.z}; },
                         {"-2 4 6", "-5 1 3", "3 3 3"}, "3", {}};
    QTest::newRow("C: the same comma text is no number")
        << TransformCase{"ButtonRotacionaZ", with(5, "90,0"), {}, {}, {}, "stale", AngleError("90,0")};
    // The key filter lets only a period through, so under a comma locale a
    // text without a comma reads its period as the decimal point, not as a
    // (misplaced) group separator.
    QTest::newRow("pt_BR: a typed period is the decimal point")
        << TransformCase{"ButtonRotacionaZ", with(5, "90.0"), "pt_BR",
                         [](Float3 v) { return Float3{-v.y, v.x, v.z}; },
                         {"-2 4 6", "-5 1 3", "3 3 3"}, "3", {}};
    QTest::newRow("empty rotation field blocks a scale")
        << TransformCase{"ButtonEscalaX", with(5, ""), {}, {}, {}, "stale", AngleError("")};
    QTest::newRow("pasted letters in a rotation field")
        << TransformCase{"ButtonRotacionaX", with(3, "abc"), {}, {}, {}, "stale", AngleError("abc")};
    // QLocale reads these, but a not-a-number angle would make every vertex NaN.
    QTest::newRow("pasted nan in a rotation field")
        << TransformCase{"ButtonRotacionaY", with(4, "nan"), {}, {}, {}, "stale", AngleError("nan")};
    QTest::newRow("pasted inf blocks a scale")
        << TransformCase{"ButtonEscalaZ", with(3, "inf"), {}, {}, {}, "stale", AngleError("inf")};
    QTest::newRow("empty scale field of the chosen axis")
        << TransformCase{"ButtonEscalaY", with(1, ""), {}, {}, {}, "stale", Utf8(Texts().zeroScale)};
    QTest::newRow("factor -0")
        << TransformCase{"ButtonEscalaZ", with(2, "-0"), {}, {}, {}, "stale", Utf8(Texts().zeroScale)};
    QTest::newRow("factor too small for a float")
        << TransformCase{"ButtonEscalaX", with(0, "1e-50"), {}, {}, {}, "stale", Utf8(Texts().zeroScale)};
    QTest::newRow("the angle error comes before the zero scale")
        << TransformCase{"ButtonEscalaX", QStringList{"0", "1", "1", "", "0", "0"}, {}, {}, {}, "stale",
                         AngleError("")};
  }
  void transformsThroughTheButtons() {
    QFETCH(TransformCase, c);
    const LocaleGuard locale(c.locale);
    LoadModel(OffsetBox());
    const std::vector<std::byte> before = ImageBytes();
    SetTransformFields(c.fields);
    // Stale texts show whether the summary and the count were refreshed.
    fx_->form->Memo1->setPlainText(QStringLiteral("stale"));
    fx_->form->Edit2->setText(QStringLiteral("stale"));

    Press(c.button);

    QCOMPARE(Boxes(), c.error.isEmpty() ? QStringList() : QStringList{QStringLiteral("error:") + c.error});
    QCOMPARE(fx_->form->Edit2->text(), c.count);
    if (!c.expected) {
      QVERIFY(ImageBytes() == before);
      QCOMPARE(fx_->form->Memo1->toPlainText(), QStringLiteral("stale"));
      return;
    }
    const std::vector<TestFacet> facets = OffsetBox();
    for (std::uint32_t i = 0; i < facets.size(); ++i)
      for (int k = 0; k < 3; ++k) {
        const Float3 got = LoadVertex(StlImage.bytes.get(), i, k);
        const Float3 want = c.expected(facets[i].v[k]);
        QCOMPARE(got.x, want.x);
        QCOMPARE(got.y, want.y);
        QCOMPARE(got.z, want.z);
      }
    // Normals, header and count untouched: only vertex bytes differ.
    for (std::size_t b = 0; b < before.size(); ++b) {
      const bool inVertex = b >= stl::kFirstFacetOffset && (b - stl::kFirstFacetOffset) % stl::kFacetBytes >= 12 &&
                            (b - stl::kFirstFacetOffset) % stl::kFacetBytes < 48;
      if (!inVertex) QCOMPARE(ImageBytes()[b], before[b]);
    }
    const QStringList lines = fx_->form->Memo1->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 6);
    const TextSet& t = Texts();
    QCOMPARE(lines[1], Utf8(t.headerPrefix) + QStringLiteral("test"));
    QCOMPARE(lines[2], Utf8(t.trianglesPrefix) + QStringLiteral("12"));
    QCOMPARE(lines[3], Utf8(t.maxPrefix) + c.summary[0]);
    QCOMPARE(lines[4], Utf8(t.minPrefix) + c.summary[1]);
    QCOMPARE(lines[5], Utf8(t.sizePrefix) + c.summary[2]);
  }

  // (0, 1, 0) turned 90 degrees about X: z = sin = 1 and y = cos(90) held as a
  // float, a tiny non-zero number, because the zero z leaves it alone.
  void quarterTurnLeavesTheFloatCosine() {
    LoadModel(std::vector<TestFacet>(4, TestFacet{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}}));
    SetTransformFields({"1", "1", "1", "90", "0", "0"});
    Press("ButtonRotacionaX");
    const Float3 v0 = LoadVertex(StlImage.bytes.get(), 0, 0);
    QCOMPARE(v0.x, 0.0f);
    QCOMPARE(v0.y, kCos90);
    QCOMPARE(v0.z, 1.0f);
    QVERIFY(v0.y > 6.1e-17f && v0.y < 6.2e-17f);
    // (0, 0, 1): y = -sin = -1, z = cos(90).
    const Float3 v2 = LoadVertex(StlImage.bytes.get(), 0, 2);
    QCOMPARE(v2.y, -1.0f);
    QCOMPARE(v2.z, kCos90);
  }

  // Four quarter turns: with a zero coordinate on the way the cos(90) terms
  // pile up (the result is about -4 x 6.1e-17, not 0); with none, every
  // step is exact and the vertex comes back bit for bit.
  void fourQuarterTurns_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("z");
    QTest::addColumn<bool>("exact");
    QTest::newRow("(0,1,0) about X: close, not exact")
        << "ButtonRotacionaX" << QStringList{"1", "1", "1", "90", "0", "0"} << 0.0f << 1.0f << 0.0f << false;
    QTest::newRow("(1,2,3) about Z: exact")
        << "ButtonRotacionaZ" << QStringList{"1", "1", "1", "0", "0", "90"} << 1.0f << 2.0f << 3.0f << true;
  }
  void fourQuarterTurns() {
    QFETCH(QString, button);
    QFETCH(QStringList, fields);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, z);
    QFETCH(bool, exact);
    const Float3 start{x, y, z};
    LoadModel(std::vector<TestFacet>(4, TestFacet{{start, {1, 2, 3}, {2, 3, 4}}}));
    SetTransformFields(fields);
    for (int turn = 0; turn < 4; ++turn) Press(button.toLatin1().constData());
    const Float3 v = LoadVertex(StlImage.bytes.get(), 0, 0);
    QVERIFY(std::fabs(v.x - start.x) < 1e-15f && std::fabs(v.y - start.y) < 1e-15f &&
            std::fabs(v.z - start.z) < 1e-15f);
    const bool same = v.x == start.x && v.y == start.y && v.z == start.z;
    QCOMPARE(same, exact);
    QVERIFY(fx_->world.boxes.empty());
  }

  // GIVEN a numeric field holding `start` with the cursor at its end, WHEN the
  // keys are typed as real key events, THEN the field holds `result`.
  void keyFilters_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");  // what the keyboard types
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("result");
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    struct Row {
      const char* name;
      const char* field;
      int key;
      const char* text;
      int modifiers;
      const char* start;
      const char* result;
    };
    // FiltroTeclas: digits, backspace, "." and "-"; FiltroTeclasPositivas:
    // digits and backspace. Everything else typed is discarded.
    const Row rows[] = {
        {"signed: digit", "EditIncremento", Qt::Key_7, "7", none, "1.0", "1.07"},
        {"signed: period", "EditIncremento", Qt::Key_Period, ".", none, "1.0", "1.0."},
        {"signed: minus", "EditIncremento", Qt::Key_Minus, "-", none, "1.0", "1.0-"},
        {"signed: backspace", "EditIncremento", Qt::Key_Backspace, "\b", none, "1.0", "1."},
        {"signed: letter", "EditIncremento", Qt::Key_A, "a", none, "1.0", "1.0"},
        {"signed: space", "EditIncremento", Qt::Key_Space, " ", none, "1.0", "1.0"},
        {"signed: Enter", "EditIncremento", Qt::Key_Return, "\r", none, "1.0", "1.0"},
        {"signed: Escape", "EditIncremento", Qt::Key_Escape, "\x1b", none, "1.0", "1.0"},
        {"signed: comma", "EditRotacionaX", Qt::Key_Comma, ",", none, "0", "0"},
        {"signed: plus", "EditEscalaX", Qt::Key_Plus, "+", none, "1", "1"},
        {"signed: e of an exponent", "EditEscalaY", Qt::Key_E, "e", none, "1", "1"},
        {"signed: accented letter (code 233)", "EditEscalaZ", Qt::Key_Eacute, "\xc3\xa9", none, "1", "1"},
        {"signed: minus in a rotation field", "EditRotacionaZ", Qt::Key_Minus, "-", none, "0", "0-"},
        {"signed: paste shortcut (code 22)", "EditRotacionaY", Qt::Key_V, "v", ctrl, "0", "0"},
        {"signed: cut shortcut (code 24)", "EditIncremento", Qt::Key_X, "x", ctrl, "1.0", "1.0"},
        {"signed: undo shortcut (code 26)", "EditIncremento", Qt::Key_Z, "z", ctrl, "1.0", "1.0"},
        // Delete (at the start here) edits the field: it is a key, not a typed character.
        {"signed: Delete still deletes", "EditIncremento", Qt::Key_Delete, "", none, "1.0", ".0"},
        {"positive: digit", "EditPrimeiraFatia", Qt::Key_5, "5", none, "1", "15"},
        {"positive: backspace", "EditUltimaFatia", Qt::Key_Backspace, "\b", none, "12", "1"},
        {"positive: period", "EditPrimeiraFatia", Qt::Key_Period, ".", none, "1", "1"},
        {"positive: minus", "EditOffsetX", Qt::Key_Minus, "-", none, "0", "0"},
        {"positive: letter", "EditOffsetY", Qt::Key_A, "a", none, "0", "0"},
        {"positive: space", "EditDelay", Qt::Key_Space, " ", none, "100", "100"},
        {"positive: Escape", "EditDelay", Qt::Key_Escape, "\x1b", none, "100", "100"},
        {"positive: Enter outside the delay field", "EditPrimeiraFatia", Qt::Key_Return, "\r", none, "1", "1"},
        {"positive: accented letter", "EditUltimaFatia", Qt::Key_Eacute, "\xc3\xa9", none, "", ""},
        {"positive: paste shortcut", "EditPrimeiraFatia", Qt::Key_V, "v", ctrl, "1", "1"},
    };
    for (const Row& r : rows)
      QTest::newRow(r.name) << r.field << r.key << QString::fromUtf8(r.text) << r.modifiers << r.start
                            << r.result;
  }
  void keyFilters() {
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(QString, start);
    QFETCH(QString, result);
    LoadModel(OffsetBox());
    QGuiApplication::clipboard()->setText(QStringLiteral("99"));
    QLineEdit* edit = fx_->form->findChild<QLineEdit*>(field);
    QVERIFY(edit);
    edit->setEnabled(true);
    edit->setText(start);
    edit->setFocus();
    // Something to cut, something to undo (an edit of its own, typed after
    // `start`), and the cursor before the character Delete removes.
    if (key == Qt::Key_X) edit->selectAll();
    if (key == Qt::Key_Z) {
      edit->setText(QString());
      edit->insert(start);
    }
    if (key == Qt::Key_Delete) edit->setCursorPosition(0);
    QTest::sendKeyEvent(QTest::Click, edit, static_cast<Qt::Key>(key), text,
                        static_cast<Qt::KeyboardModifiers>(modifiers));
    QCOMPARE(edit->text(), result);
  }

  // Text an input method commits (a dead key and a letter composed) is
  // typed too: each character passes the field's filter.
  void composedTextPassesTheFilter_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("result");
    QTest::newRow("positive: accent dropped, digit kept") << "EditPrimeiraFatia" << Utf8("\u00e95") << "1" << "15";
    QTest::newRow("signed: sign and point kept") << "EditIncremento" << Utf8("-\u00e3.3") << "1" << "1-.3";
    QTest::newRow("all accepted") << "EditRotacionaX" << "12" << "0" << "012";
  }
  void composedTextPassesTheFilter() {
    QFETCH(QString, field);
    QFETCH(QString, committed);
    QFETCH(QString, start);
    QFETCH(QString, result);
    LoadModel(OffsetBox());
    QLineEdit* edit = fx_->form->findChild<QLineEdit*>(field);
    edit->setText(start);
    edit->setFocus();
    QInputMethodEvent event;
    event.setCommitString(committed);
    QCoreApplication::sendEvent(edit, &event);
    QCOMPARE(edit->text(), result);
  }

  // Keys that move rather than type keep working in a filtered field.
  void navigationKeysStillWork() {
    LoadModel(OffsetBox());
    QLineEdit* edit = fx_->form->EditIncremento;
    edit->setFocus();
    edit->setText(QStringLiteral("1.0"));
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClick(edit, '5');
    QCOMPARE(edit->text(), QStringLiteral("15.0"));
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(fx_->form->focusWidget() != edit);
  }

  // Enter applies the typed delay in the delay field (Tag 4) and the field
  // keeps the focus; in the offset field, Enter does nothing at all.
  void enterInDelayVersusOffset_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("applies");
    QTest::newRow("EditDelay") << "EditDelay" << true;
    QTest::newRow("EditOffsetX") << "EditOffsetX" << false;
  }
  void enterInDelayVersusOffset() {
    QFETCH(QString, field);
    QFETCH(bool, applies);
    LoadModel(OffsetBox());
    TForm1& f = *fx_->form;
    f.EditDelay->setText(QStringLiteral("25"));
    QLineEdit* edit = f.findChild<QLineEdit*>(field);
    const QString before = edit->text();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(f.focusWidget(), edit);
    QCOMPARE(edit->text(), before);
    // 25 tenths show as 2.5 seconds.
    const QString delayShown = Utf8(Texts().delayPrefix) + (applies ? QStringLiteral("2.5") : QStringLiteral("10")) +
                               Utf8(Texts().secondsSuffix);
    QCOMPARE(f.Label4->text(), delayShown);
    QCOMPARE(DelayTenths, applies ? 25u : 100u);
    QVERIFY(fx_->world.boxes.empty());
  }

  // The caption is 0xFFFFFF minus the colour: each byte complemented.
  void colourPanel_data() {
    QTest::addColumn<QList<int>>("answers");  // -1: the dialog is cancelled
    QTest::addColumn<int>("colour");          // red in the lowest byte
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("caption");
    QTest::newRow("red gives a cyan caption") << QList<int>{0x0000FF} << 0x0000FF << QColor(255, 0, 0)
                                              << QColor(0, 255, 255);
    QTest::newRow("white gives a black caption") << QList<int>{0xFFFFFF} << 0xFFFFFF << QColor(255, 255, 255)
                                                 << QColor(0, 0, 0);
    QTest::newRow("grey 128 gives 127") << QList<int>{0x808080} << 0x808080 << QColor(128, 128, 128)
                                        << QColor(127, 127, 127);
    QTest::newRow("blue byte order") << QList<int>{0xFF0000} << 0xFF0000 << QColor(0, 0, 255)
                                     << QColor(255, 255, 0);
    QTest::newRow("cancel at start keeps black") << QList<int>{-1} << 0 << QColor(0, 0, 0)
                                                 << QColor(255, 255, 255);
    QTest::newRow("cancel keeps the chosen colour") << QList<int>{0x204060, -1} << 0x204060
                                                    << QColor(0x60, 0x40, 0x20) << QColor(0x9F, 0xBF, 0xDF);
  }
  void colourPanel() {
    QFETCH(QList<int>, answers);
    QFETCH(int, colour);
    QFETCH(QColor, background);
    QFETCH(QColor, caption);
    fx_ = std::make_unique<WindowFixture>();
    TForm1& f = *fx_->form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    for (int answer : answers) {
      fx_->world.colorAnswers.clear();
      if (answer >= 0) fx_->world.colorAnswers.push_back(static_cast<std::uint32_t>(answer));
      QTest::mouseClick(f.PanelCor, Qt::LeftButton);
    }
    QCOMPARE(fx_->world.boxes.size(), static_cast<std::size_t>(answers.size()));
    QCOMPARE(f.ColorDialog->Color, static_cast<std::uint32_t>(colour));
    f.PanelCor->ensurePolished();
    QCOMPARE(f.PanelCor->palette().color(QPalette::Window), background);
    QCOMPARE(f.PanelCor->palette().color(QPalette::WindowText), caption);
  }
};

int RunTransformFilterTests(int argc, char** argv) {
  TransformFilterTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "transform_filter_test.moc"
