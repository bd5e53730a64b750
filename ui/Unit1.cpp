// Unit1: the module state, the window's construction and the wiring of every
// event to its named handler.
#include "ui/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>

#include "ui/desktop_integration.h"
#include "ui/panel.h"
#include "ui/preview_image.h"

bool ModelLoaded = false;
struct StlImage StlImage;
Float3 ModelMin, ModelMax;
FacetHeightIndex FacetIndex;

std::vector<Segment> Segments;
std::uint32_t SegmentCount = 0;
Float2 SegMin, SegMax;
double ScanY = 0;
std::shared_ptr<PageBitmap> SliceBitmap;

PrinterMetrics Printer;
std::int32_t& PrinterDpiX = Printer.PrinterDpiX;
std::int32_t& PrinterDpiY = Printer.PrinterDpiY;
std::int32_t& PageWidthPx = Printer.PageWidthPx;
std::int32_t& PageHeightPx = Printer.PageHeightPx;

float SliceIncrement = 1.0f;
SliceNumbers SliceRun;
std::uint32_t& SliceCount = SliceRun.SliceCount;
std::uint32_t& FirstSlice = SliceRun.FirstSlice;
std::uint32_t& NextSlice = SliceRun.NextSlice;
std::uint32_t& LastSlice = SliceRun.LastSlice;
double& SliceZ = SliceRun.SliceZ;

std::uint32_t DelayTenths = 100;
std::uint32_t DelayElapsed = 0;

TForm1* Form1 = nullptr;

void ResetModuleState() {
  ModelLoaded = false;
  StlImage.Release();
  ModelMin = {};
  ModelMax = {};
  FacetIndex = {};
  Segments.clear();
  SegmentCount = 0;
  SegMin = {};
  SegMax = {};
  ScanY = 0;
  SliceBitmap.reset();
  SliceIncrement = 1.0f;
  SliceRun = {};
  DelayTenths = 100;
  DelayElapsed = 0;
}

int TagOf(const QObject* control) {
  return control ? control->property("Tag").toInt() : 0;
}

TForm1::TForm1(OutsideWorld& world, QWidget* parent) : QWidget(parent), World(world) {
  CreateComponents();
  LayOutComponents();
  WireEvents();
  AcceptModelDrops(*this);
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

QWidget* TForm1::ActiveControl() const { return focusWidget(); }

void TForm1::WireEvents() {
  connect(ButtonProcurar, &QPushButton::clicked, this, [this] { ButtonProcurarClick(ButtonProcurar); });
  connect(ButtonImprimir, &QPushButton::clicked, this, [this] { ButtonImprimirClick(ButtonImprimir); });
  connect(ButtonImpressora, &QPushButton::clicked, this, [this] { ButtonImpressoraClick(ButtonImpressora); });
  connect(ButtonCancelar, &QPushButton::clicked, this, [this] { ButtonCancelarClick(ButtonCancelar); });
  connect(ButtonPausar, &QPushButton::clicked, this, [this] { ButtonPausarClick(ButtonPausar); });
  for (QPushButton* b : {ButtonEscalaX, ButtonEscalaY, ButtonEscalaZ, ButtonRotacionaX, ButtonRotacionaY,
                         ButtonRotacionaZ})
    connect(b, &QPushButton::clicked, this, [this, b] { EscalaRotaciona(b); });
  connect(ButtonIncFatia, &QPushButton::clicked, this, [this] { ButtonIncFatiaClick(ButtonIncFatia); });
  connect(ButtonDecFatia, &QPushButton::clicked, this, [this] { ButtonDecFatiaClick(ButtonDecFatia); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(Timer1); });
  PanelCor->OnClick = [this] { PanelCorClick(PanelCor); };

  // textChanged fires for programmatic changes too, like the VCL's OnChange.
  connect(EditIncremento, &QLineEdit::textChanged, this, [this] { EditIncrementoChange(EditIncremento); });
  connect(EditOffsetX, &QLineEdit::textChanged, this, [this] { OffsetChange(EditOffsetX); });
  connect(EditOffsetY, &QLineEdit::textChanged, this, [this] { OffsetChange(EditOffsetY); });
  // The editable combo box changes both when an item is picked and when its
  // text is typed.
  connect(ComboBoxZoom, &QComboBox::currentTextChanged, this, [this] { MudarZoom(ComboBoxZoom); });

  // Focus, key presses and mouse presses arrive through eventFilter.
  for (QLineEdit* e : {EditIncremento, EditEscalaX, EditEscalaY, EditEscalaZ, EditRotacionaX, EditRotacionaY,
                       EditRotacionaZ, EditPrimeiraFatia, EditProximaFatia, EditUltimaFatia, EditDelay,
                       EditOffsetX, EditOffsetY})
    e->installEventFilter(this);
  ProgressBar1->installEventFilter(this);
  // Enter on a focused button presses it, as Space does.
  for (QPushButton* b : findChildren<QPushButton*>()) b->installEventFilter(this);
}

namespace {

// Enter (either key) on a focused button clicks it, as on the platform the
// window was designed for; Qt leaves Enter to a dialog's default button.
bool PressOnEnter(QPushButton* button, QEvent* event) {
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !button->isEnabled()) return false;
  button->click();
  return true;
}

// A focus change between controls of the window: the VCL's OnEnter/OnExit.
// Focus lost to another window (a modal box, a menu) is not one.
bool IsControlFocusChange(const QEvent* event) {
  const auto reason = static_cast<const QFocusEvent*>(event)->reason();
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

// Key filter wiring, below.
static bool FilterCommittedText(TForm1& form, QObject* watched, QEvent* event);

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      if (auto* button = qobject_cast<QPushButton*>(watched)) return PressOnEnter(button, event);
      return FilterKeyPress(watched, event);
    case QEvent::InputMethod:
      return FilterCommittedText(*this, watched, event);
    case QEvent::FocusIn:
      if (watched == EditIncremento && IsControlFocusChange(event)) EditIncrementoEnter(EditIncremento);
      break;
    case QEvent::FocusOut:
      if (IsControlFocusChange(event)) {
        if (watched == EditIncremento) EditIncrementoExit(EditIncremento);
        if (watched == EditDelay) EditDelayExit(EditDelay);
      }
      break;
    case QEvent::MouseButtonPress:
      if (watched == ProgressBar1) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        ProgressBar1MouseDown(ProgressBar1, mouse->button(), at.x(), at.y());
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

// ---- Key filter wiring (typed characters as the VCL's single-byte KeyPress) ----

namespace {

bool IsSignedNumberField(const TForm1& f, const QObject* watched) {
  return watched == f.EditIncremento || watched == f.EditEscalaX || watched == f.EditEscalaY ||
         watched == f.EditEscalaZ || watched == f.EditRotacionaX || watched == f.EditRotacionaY ||
         watched == f.EditRotacionaZ;
}

// The code of a typed character in the single-byte code page: Latin-1 as
// is; anything beyond it stands for some code of 128 or above.
char SingleByteCode(char16_t c) { return static_cast<char>(static_cast<unsigned char>(c <= 0xFF ? c : 0xBF)); }

void RunKeyFilter(TForm1& f, QObject* watched, char& typed) {
  if (IsSignedNumberField(f, watched))
    f.FiltroTeclas(watched, typed);
  else
    f.FiltroTeclasPositivas(watched, typed);
}

}  // namespace

// Text an input method commits (a dead key and a letter composed into "é")
// is typed too: each character passes the field's filter, and only the
// accepted ones reach the field.
static bool FilterCommittedText(TForm1& form, QObject* watched, QEvent* event) {
  auto* im = static_cast<QInputMethodEvent*>(event);
  const QString committed = im->commitString();
  QString accepted;
  for (const QChar c : committed) {
    char typed = SingleByteCode(c.unicode());
    RunKeyFilter(form, watched, typed);
    if (typed != 0) accepted += c;
  }
  if (accepted == committed) return false;
  QInputMethodEvent filtered(im->preeditString(), im->attributes());
  filtered.setCommitString(accepted, im->replacementStart(), im->replacementLength());
  QCoreApplication::sendEvent(watched, &filtered);
  return true;
}

// Hands the typed character, as one single-byte character, to the field's
// key filter; a character set to 0 is discarded. Keys that type nothing
// (arrows, Home, End) never reach a filter, as on the VCL; nor do Tab, which
// moves the focus, and Delete, which edits the field, whatever text the
// platform attaches to them ("\t", and "\x7f" on X11). Shortcuts that the VCL
// handles as keys rather than characters (Shift+Insert paste, Shift+Delete
// cut) therefore still work, while Ctrl+C, V, X and Z type control codes
// 3, 22, 24 and 26, which the filters discard.
bool TForm1::FilterKeyPress(QObject* watched, QEvent* event) {
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Delete) return false;
  int code = -1;
  const QString text = key->text();
  if (!text.isEmpty()) code = static_cast<unsigned char>(SingleByteCode(text.at(0).unicode()));
  // Ctrl+letter types the control character (Ctrl+V is 22), whatever text
  // the platform attached.
  if ((key->modifiers() & Qt::ControlModifier) && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z)
    code = key->key() - Qt::Key_A + 1;
  if (code < 0) return false;

  char typed = static_cast<char>(static_cast<unsigned char>(code));
  RunKeyFilter(*this, watched, typed);
  return typed == 0;
}
