// The window description: every component with its name, place, size, tab
// order, texts, hints and tags. Texts come from the build's text set.
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>

#include "model/texts.h"
#include "ui/Unit1.h"
#include "ui/panel.h"
#include "ui/preview_image.h"

namespace {

// The client area is fixed at 700 by 532 pixels (setFixedSize below), and every geometry in this
// file is an absolute pixel position inside it. For example, ScrollBox1 spans 125 to 525
// vertically and Button1 ends at 692 horizontally.
constexpr int kClientWidth = 700;
constexpr int kClientHeight = 532;
// Timer1 ticks every 100 ms once it is started; layout leaves it stopped.
constexpr int kTimerIntervalMs = 100;
// Upper end of ProgressBar1's range; the bar starts at 0.
constexpr int kProgressMax = 448;
constexpr const char* kTitle = "Pelarion o::::||:::;;;;;;;;;;>";
// The program carries its Tahoma-metric font (Debian's fonts-wine, built in
// as a resource), so every caption measures the same on every machine and
// the label widths and fit tests hold wherever it runs.
constexpr const char* kShippedTahoma = ":/fonts/tahoma.ttf";

// The family is resolved once, by a function-local static. If the resource fails to load,
// addApplicationFont returns -1 and the family list is empty, so the plain family name Tahoma is
// used instead. A pixel size, not a point size, keeps text metrics independent of screen DPI.
QFont WindowFont() {
  static const QString family = [] {
    const QStringList families =
        QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(QString::fromLatin1(kShippedTahoma)));
    return families.isEmpty() ? QStringLiteral("Tahoma") : families.first();
  }();
  QFont font(family);
  font.setPixelSize(11);
  return font;
}

// Returns the same pointer it was given, so MAKE can construct, name and assign a member in one
// expression.
template <typename T>
T* Named(T* object, const char* name) {
  object->setObjectName(QString::fromLatin1(name));
  return object;
}

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// An empty hint is no hint.
void SetHint(QWidget* w, const char* hint) {
  // A null pointer is skipped as well as an empty string, so rows can pass "" to leave the tool
  // tip unset.
  if (hint && *hint) w->setToolTip(Text(hint));
}

// Stored as a dynamic property named Tag, which handlers can read back with property("Tag"). Every
// button and edit row sets it, 0 included.
void SetTag(QObject* o, int tag) { o->setProperty("Tag", tag); }

}  // namespace

// #Name stringizes the member name, so each object's objectName equals its member name. The
// remaining arguments go to the constructor.
#define MAKE(Type, Name, ...) Name = Named(new Type(__VA_ARGS__), #Name)

// Must run before LayOutComponents, which dereferences every pointer made here. Most objects are
// parented to the form, which then owns and deletes them.
void TForm1::CreateComponents() {
  MAKE(TOpenDialog, OpenDialog1, this);
  MAKE(TPrinterSetupDialog, PrinterSetupDialog1, this);
  MAKE(QPushButton, ButtonProcurar, this);
  MAKE(QPlainTextEdit, Memo1, this);
  MAKE(QLineEdit, EditPrimeiraFatia, this);
  MAKE(QPushButton, ButtonImprimir, this);
  MAKE(QLineEdit, EditUltimaFatia, this);
  MAKE(QPushButton, ButtonImpressora, this);
  MAKE(QPushButton, ButtonCancelar, this);
  MAKE(QTimer, Timer1, this);
  MAKE(TLabel, Label1, this);
  MAKE(QPushButton, ButtonPausar, this);
  MAKE(QProgressBar, ProgressBar1, this);
  MAKE(QRadioButton, RadioButton1, this);
  MAKE(QRadioButton, RadioButton2, this);
  MAKE(QLineEdit, EditIncremento, this);
  MAKE(TLabel, Label2, this);
  MAKE(QLineEdit, Edit2, this);
  MAKE(QLineEdit, EditDelay, this);
  MAKE(QPushButton, ButtonRotacionaX, this);
  MAKE(QPushButton, ButtonRotacionaY, this);
  MAKE(QPushButton, ButtonRotacionaZ, this);
  MAKE(QPushButton, ButtonEscalaX, this);
  MAKE(QPushButton, ButtonEscalaY, this);
  MAKE(QPushButton, ButtonEscalaZ, this);
  MAKE(QLineEdit, EditRotacionaX, this);
  MAKE(QLineEdit, EditRotacionaY, this);
  MAKE(QLineEdit, EditRotacionaZ, this);
  MAKE(QLineEdit, EditEscalaX, this);
  MAKE(QLineEdit, EditEscalaY, this);
  MAKE(QLineEdit, EditEscalaZ, this);
  MAKE(TLabel, Label3, this);
  MAKE(QPushButton, ButtonIncFatia, this);
  MAKE(QPushButton, ButtonDecFatia, this);
  MAKE(QLineEdit, EditProximaFatia, this);
  MAKE(TLabel, LabelPrimeiraFatia, this);
  MAKE(TLabel, LabelProximaFatia, this);
  MAKE(TLabel, LabelUltimaFatia, this);
  MAKE(QScrollArea, ScrollBox1, this);  // created before Image1, its parent
  // Built without a parent; ScrollBox1->setWidget in LayOutComponents reparents it and takes
  // ownership.
  MAKE(PreviewImage, Image1);
  MAKE(TLabel, Label4, this);
  MAKE(TColorDialog, ColorDialog, this);
  MAKE(TPanel, PanelCor, this);
  MAKE(QComboBox, ComboBoxZoom, this);
  MAKE(TLabel, Label5, this);
  MAKE(QCheckBox, CheckBoxImprimir, this);
  MAKE(QLineEdit, EditOffsetX, this);
  MAKE(QLineEdit, EditOffsetY, this);
  MAKE(TLabel, Label6, this);
  MAKE(TLabel, Label7, this);
  MAKE(TPanel, PanelGL, this);
  MAKE(QPushButton, Button1, this);
}

#undef MAKE

void TForm1::LayOutComponents() {
  // Captions, hints and several widths and left edges come from the build's text set, because
  // translated texts differ in length.
  const TextSet& t = Texts();
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromLatin1(kTitle));
  setFont(WindowFont());
  setFixedSize(kClientWidth, kClientHeight);
  // Leaving out the maximize hint, together with the fixed size, keeps the window from being
  // maximized or resized.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  move(0, 0);

  struct ButtonRow {
    QPushButton* button;
    int left, top, width, height;
    const char* caption;
    const char* hint;
    int tag;
    bool enabled;
  };
  // Scale X, Y, Z and rotate X, Y, Z carry tags 0 to 5 in that order; every other button has tag
  // 0. Only Procurar, Impressora and Button1 start enabled.
  const ButtonRow buttons[] = {
      {ButtonProcurar, 463, 8, 75, 25, t.browseCaption, t.browseHint, 0, true},
      {ButtonImpressora, 463, 39, 75, 25, t.printerCaption, t.printerHint, 0, true},
      {ButtonImprimir, 463, 70, 75, 25, t.printCaption, "", 0, false},
      {ButtonPausar, 463, 101, 75, 25, t.pauseCaption, t.pauseHint, 0, false},
      {ButtonCancelar, 463, 132, 75, 25, t.cancelCaption, t.cancelHint, 0, false},
      {ButtonEscalaX, 616, 8, 75, 25, t.scaleCaption[0], "", 0, false},
      {ButtonEscalaY, 616, 39, 75, 25, t.scaleCaption[1], "", 1, false},
      {ButtonEscalaZ, 616, 70, 75, 25, t.scaleCaption[2], "", 2, false},
      {ButtonRotacionaX, 616, 99, 75, 25, t.rotateCaption[0], "", 3, false},
      {ButtonRotacionaY, 616, 130, 75, 25, t.rotateCaption[1], "", 4, false},
      {ButtonRotacionaZ, 616, 161, 75, 25, t.rotateCaption[2], "", 5, false},
      {ButtonDecFatia, 507, 280, 17, 17, "<", t.decSliceHint, 0, false},
      {ButtonIncFatia, t.incSliceLeft, 280, 18, 17, ">", t.incSliceHint, 0, false},
      {Button1, 645, 341, 47, 17, "mm", t.offsetUnitHint, 0, true},
  };
  for (const ButtonRow& r : buttons) {
    r.button->setGeometry(r.left, r.top, r.width, r.height);
    r.button->setText(Text(r.caption));
    SetHint(r.button, r.hint);
    SetTag(r.button, r.tag);
    r.button->setEnabled(r.enabled);
    // Auto-default is switched off for each button, so none of them becomes a default button that
    // Enter would press.
    r.button->setAutoDefault(false);
  }

  struct EditRow {
    QLineEdit* edit;
    int left, top, width, height;
    const char* text;
    const char* hint;
    int tag;
    bool enabled;
  };
  // Initial texts are the starting values: scale 1, rotation 0, offsets 0 and delay 100.
  // EditProximaFatia starts empty and disabled.
  const EditRow edits[] = {
      {EditPrimeiraFatia, 463, 253, 41, 21, "1", t.firstSliceHint, 0, true},
      {EditProximaFatia, 507, 253, 41, 21, "", t.nextSliceHint, 0, false},
      {EditUltimaFatia, 551, 253, 42, 21, "", t.lastSliceHint, 0, true},
      {EditIncremento, 463, 211, 58, 21, "1.0", "", 0, true},
      {Edit2, 527, 211, 59, 21, "", "", 0, true},
      // Tag 4 marks the delay field for the Enter key of its filter.
      {EditDelay, 599, 253, 33, 21, "100", t.delayHint, 4, true},
      {EditEscalaX, 553, 12, 57, 21, "1", "", 0, true},
      {EditEscalaY, 553, 43, 57, 21, "1", "", 0, true},
      {EditEscalaZ, 553, 74, 57, 21, "1", "", 0, true},
      {EditRotacionaX, 553, 103, 57, 21, "0", "", 0, true},
      {EditRotacionaY, 553, 134, 57, 21, "0", "", 0, true},
      {EditRotacionaZ, 553, 165, 57, 21, "0", "", 0, true},
      {EditOffsetX, 645, 303, 46, 16, "0", "", 0, true},
      {EditOffsetY, 645, 321, 46, 16, "0", "", 0, true},
  };
  for (const EditRow& r : edits) {
    r.edit->setGeometry(r.left, r.top, r.width, r.height);
    r.edit->setText(Text(r.text));
    SetHint(r.edit, r.hint);
    SetTag(r.edit, r.tag);
    r.edit->setEnabled(r.enabled);
  }
  // Read-only but still enabled, so Edit2 keeps its Tab stop and its text stays selectable.
  Edit2->setReadOnly(true);
  // The 16-pixel offset fields would clip Qt's default text margins.
  for (QLineEdit* e : {EditOffsetX, EditOffsetY}) e->setTextMargins(0, -2, 0, -2);

  struct LabelRow {
    TLabel* label;
    int left, top, width, height;
    const char* caption;
  };
  // The status keeps its prescribed box; a long status is narrowed instead.
  Label3->AutoSize = false;
  // The four slice labels share top 238 and sit above their edits at top 253. Their left edges and
  // widths come from the text set.
  const LabelRow labels[] = {
      {Label2, 463, 194, t.label2Width, 13, t.label2},
      {LabelPrimeiraFatia, t.firstLabelLeft, 238, t.firstLabelWidth, 13, t.firstLabel},
      {LabelProximaFatia, t.nextLabelLeft, 238, t.nextLabelWidth, 13, t.nextLabel},
      {LabelUltimaFatia, t.lastLabelLeft, 238, t.lastLabelWidth, 13, t.lastLabel},
      {Label4, 599, 238, t.label4Width, 13, ""},
      {Label1, 638, 256, t.label1Width, 13, ""},
      {Label5, 658, 284, 26, 13, "Zoom"},
      {Label7, 599, 303, 40, 13, "Offset X"},
      {Label6, 599, 322, 40, 13, "Offset Y"},
      {Label3, 466, 304, 127, 28, ""},
  };
  for (const LabelRow& r : labels) {
    r.label->setGeometry(r.left, r.top, r.width, r.height);
    r.label->setText(Text(r.caption));
  }
  // Label4 and Label1 get composed texts here, replacing the empty captions their rows set. Label4
  // becomes the delay prefix, then 10, then the seconds suffix.
  Label4->setText(Text(t.delayPrefix) + QStringLiteral("10") + Text(t.secondsSuffix));
  Label1->setText(QStringLiteral("0") + Text(t.secondsSuffix));
  Label3->setAlignment(Qt::AlignCenter);
  LabelProximaFatia->setEnabled(false);

  Memo1->setGeometry(8, 8, 449, 89);
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setFocusPolicy(Qt::ClickFocus);  // skipped by the Tab key

  ProgressBar1->setGeometry(8, 103, 449, 16);
  ProgressBar1->setRange(0, kProgressMax);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);

  // Both radio buttons share the form as parent, so Qt's auto-exclusivity lets only one be
  // checked; RadioButton1 starts checked.
  RadioButton1->setGeometry(592, 202, 97, 17);
  RadioButton1->setText(Text(t.sliceFromTop));
  RadioButton1->setChecked(true);
  RadioButton2->setGeometry(592, 217, t.radioButton2Width, 17);
  RadioButton2->setText(Text(t.sliceFromBottom));

  PanelCor->setGeometry(463, 163, 75, 25);
  PanelCor->setText(Text(t.colorCaption));
  PanelCor->setAlignment(Qt::AlignCenter);
  PanelCor->setFrameStyle(QFrame::Panel | QFrame::Raised);
  PanelCor->setAutoFillBackground(true);
  // The style sheet overrides the palette: a black fill with white caption text.
  PanelCor->setStyleSheet(QStringLiteral("background-color: #000000; color: #ffffff;"));

  ScrollBox1->setGeometry(8, 125, 449, 400);
  ScrollBox1->setBackgroundRole(QPalette::Button);
  // With resizing off, Image1 keeps its own size. It starts at 0 by 0, so nothing is shown and no
  // scroll bars appear until the image is given a size.
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setWidget(Image1);
  // It draws no focus, so it must not take the focus (nor a Tab stop).
  ScrollBox1->setFocusPolicy(Qt::NoFocus);
  Image1->setGeometry(0, 0, 0, 0);

  ComboBoxZoom->setGeometry(599, 280, 53, 21);
  ComboBoxZoom->setEditable(true);
  ComboBoxZoom->setInsertPolicy(QComboBox::NoInsert);
  // Adds 20 items from 05% to 100% in steps of 5. %02d pads 5 to "05" and leaves 100 as "100".
  // Index 0 selects 05%, and NoInsert keeps typed values out of the list.
  for (int percent = 5; percent <= 100; percent += 5)
    ComboBoxZoom->addItem(QString::asprintf("%02d%%", percent));
  ComboBoxZoom->setCurrentIndex(0);

  CheckBoxImprimir->setGeometry(468, 341, t.sendToPrinterWidth, 17);
  CheckBoxImprimir->setText(Text(t.sendToPrinter));
  CheckBoxImprimir->setChecked(true);

  PanelGL->setGeometry(463, 364, 229, 160);
  PanelGL->setText(Text(t.panelGlCaption));
  PanelGL->setAlignment(Qt::AlignCenter);
  PanelGL->setFrameStyle(QFrame::Box | QFrame::Plain);

  // Captions that do not fit their prescribed size in this font are narrowed.
  for (QAbstractButton* b : findChildren<QAbstractButton*>()) FitButtonCaption(b);

  Timer1->setInterval(kTimerIntervalMs);
  // A new QTimer is already inactive; stopping it states that nothing ticks until it is started.
  Timer1->stop();

  // Keyboard tab order, by the window description's tab index.
  QWidget* const tabOrder[] = {
      ButtonProcurar, EditPrimeiraFatia, ButtonImprimir, EditUltimaFatia, ButtonImpressora, ButtonCancelar,
      ButtonPausar, ProgressBar1, RadioButton1, RadioButton2, EditIncremento, Edit2, EditDelay,
      ButtonRotacionaX, ButtonRotacionaY, ButtonRotacionaZ, ButtonEscalaX, ButtonEscalaY, ButtonEscalaZ,
      EditRotacionaX, EditRotacionaY, EditRotacionaZ, EditEscalaX, EditEscalaY, EditEscalaZ, ButtonIncFatia,
      ButtonDecFatia, EditProximaFatia, PanelCor, ScrollBox1, ComboBoxZoom, CheckBoxImprimir, EditOffsetX,
      EditOffsetY, PanelGL, Button1};
  // Panels take no focus; chaining through them would break the chain.
  QWidget* previous = nullptr;
  // Widgets without TabFocus are skipped, and previous advances only on focusable ones.
  // ProgressBar1 (NoFocus by default in Qt), ScrollBox1 and the panels therefore drop out, and
  // ButtonPausar links straight to RadioButton1. Each setTabOrder call places w right after
  // previous, so the calls must follow the array's order.
  for (QWidget* w : tabOrder) {
    if (!(w->focusPolicy() & Qt::TabFocus)) continue;
    if (previous) setTabOrder(previous, w);
    previous = w;
  }
}
