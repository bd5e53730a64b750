// The print cycle: one call, one slice, at most one page.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>

#include "model/text_numbers.h"
#include "model/texts.h"
#include "print/page_title.h"
#include "ui/Unit1.h"
#include "ui/preview_image.h"

namespace {

std::string Format(const char* format, const std::string& argument) {
  char text[4096];
  std::snprintf(text, sizeof text, format, argument.c_str());
  return text;
}

QString StatusText(std::uint32_t slice, bool empty) {
  std::string text = Texts().printingSlice + std::to_string(slice);
  if (empty) text += Texts().printingEmpty;
  return QString::fromStdString(text);
}

SliceDirection DirectionOf(const QRadioButton* fromTop) {
  return fromTop->isChecked() ? SliceDirection::FromTop : SliceDirection::FromBottom;
}

// Gives the segments' storage back, not just their count.
void FreeSegments() {
  std::vector<Segment>().swap(Segments);
  SegmentCount = 0;
}

}  // namespace

bool TForm1::StartRun() {
  if (!CheckPageFit(Printer, ModelMin, ModelMax, World)) return false;
  SetControlState(StatePrinting);
  if (StartRunNumbering(SliceRun, EditPrimeiraFatia->text().toStdString(), ModelMin.z, ModelMax.z,
                        SliceIncrement))
    EditPrimeiraFatia->setText(QStringLiteral("1"));
  World.BeginPrintRun(OpenDialog1->FileName);
  RunFolderShown = false;
  return true;
}

bool TForm1::PrintSlicePage(const std::string& title, const PageBitmap* bitmap, std::int32_t x,
                            std::int32_t y) {
  std::string error;
  if (!World.PrintSlicePage(title, bitmap, x, y, error)) {
    World.ShowError(error);
    return false;
  }
  // Pages written as files must not seem lost: the user learns the folder
  // once, with the run's first page there. A notice, not a modal box, so that
  // a run left alone does not wait at its first page for an OK.
  if (!RunFolderShown) {
    RunFolderShown = true;
    const std::string folder = World.PrintRunFolder();
    if (!folder.empty()) World.ShowNotice(Format(Texts().pagesSavedIn, folder));
  }
  return true;
}

void TForm1::HoldRun() {
  const TextSet& t = Texts();
  PageHeld = true;
  Label3->setText(QString::fromStdString(PageTitle(t.pageNotPrinted, NextSlice)));
  // Nothing waits, so there is nothing to seek; and Continue retries this
  // very slice, so the next-slice controls cannot act either.
  ProgressBar1->setEnabled(false);
  EditProximaFatia->setEnabled(false);
  LabelProximaFatia->setEnabled(false);
  ButtonDecFatia->setEnabled(false);
  ButtonIncFatia->setEnabled(false);
  ButtonPausar->setText(QString::fromUtf8(t.continueCaption));
  if (*t.pauseHintSuffix != '\0')
    ButtonPausar->setToolTip(ButtonPausar->text() + QString::fromUtf8(t.pauseHintSuffix));
  ButtonPausar->setEnabled(true);
}

void TForm1::ButtonImprimirClick(QObject*) {
  // Off for the whole call, so that no tick and no pause can come in between,
  // not even while one of the call's modal boxes is open.
  Timer1->stop();
  ButtonPausar->setEnabled(false);

  // "Print" is enabled only outside a run: this is a run's first call.
  if (ButtonImprimir->isEnabled() && !StartRun()) return;

  const SliceDirection direction = DirectionOf(RadioButton1);
  ::ResolveNextSlice(SliceRun, EditProximaFatia->text().toStdString(),
                     [this](const std::string& caption, const std::string& prompt) {
                       return World.InputBox(caption, prompt, std::string());
                     });
  SliceZ = ::SliceHeight(NextSlice, direction, ModelMin.z, ModelMax.z, SliceIncrement);
  if (!IsSliceValid(SliceZ, direction, ModelMin.z, ModelMax.z)) {
    SetControlState(StateStopped);
    return;
  }

  SliceBitmap.reset();
  IntersectSlicePlane();

  const bool sendToPrinter = CheckBoxImprimir->isChecked();
  bool pageHandedOver = true;
  if (SegmentCount < 2) {
    if (SegmentCount == 1) {
      World.ShowError(Texts().oneSegmentWarning + RealToText(SliceZ, World.DecimalSeparator()));
      FreeSegments();
    }
    Image1->resize(0, Image1->height());
    Image1->resize(0, 0);
    const std::string title = PageTitle(Texts().pageTitleEmpty, NextSlice);
    Label3->setText(StatusText(NextSlice, true));
    if (sendToPrinter) pageHandedOver = PrintSlicePage(title, nullptr, 0, 0);
  } else {
    CreateSliceBitmap();
    const float zoom = PreviewZoom();
    SizePreview(zoom);
    ShowBlankPreview();
    FillSliceBitmap();
    const PageOffset offset = RedrawPreview(zoom);
    const std::string title = PageTitle(Texts().pageTitle, NextSlice);
    Label3->setText(StatusText(NextSlice, false));
    if (sendToPrinter)
      pageHandedOver = PrintSlicePage(title, SliceBitmap.get(), offset.PageOffsetX, offset.PageOffsetY);
    FreeSegments();
  }
  // A page that did not reach the print service is not printed: the run stays
  // on this slice, timer off, until the user retries it or cancels the run.
  if (!pageHandedOver) {
    HoldRun();
    return;
  }

  if (!::AdvanceSlice(SliceRun, direction, ModelMin.z, ModelMax.z, SliceIncrement,
                      EditUltimaFatia->text().toStdString())) {
    SetControlState(StateStopped);
    return;
  }
  Timer1->start();
  ButtonPausar->setEnabled(true);
  EditProximaFatia->setText(QString::number(NextSlice));
}
