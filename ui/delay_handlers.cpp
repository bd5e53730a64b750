// The delay between pages: timer, pause, cancel, seek and the delay field.
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "model/text_numbers.h"
#include "model/texts.h"
#include "print/delay_progress.h"
#include "ui/Unit1.h"

namespace {

QString SecondsText(std::uint32_t tenths, char decimalSeparator) {
  return QString::fromStdString(TenthsAsSeconds(tenths, decimalSeparator) + Texts().secondsSuffix);
}

void ShowProgress(QProgressBar* bar) {
  bar->setValue(ProgressPosition(bar->maximum(), DelayElapsed, DelayTenths));
}

// The page that falls due, as the timer prints it. False when the page did
// not reach the print service.
bool PrintDuePage(TForm1& form, QObject* sender) {
  form.ButtonImprimirClick(sender);
  // A page the print service refused ends the handling where the failure
  // was reported, as a raised printer error would: the run is still under
  // way but not re-armed, and the wait stays shown as it was.
  if (form.PageHeld) return false;
  DelayElapsed = 0;
  // The bare number, without the seconds: also after a call that ended the
  // run and had shown "0 sec".
  form.Label1->setText(QStringLiteral("0"));
  return true;
}

}  // namespace

void TForm1::Timer1Timer(QObject*) {
  if (DelayElapsed < DelayTenths) {
    ++DelayElapsed;
    Label1->setText(SecondsText(DelayElapsed, World.DecimalSeparator()));
  } else if (!PrintDuePage(*this, Timer1)) {
    return;
  }
  ShowProgress(ProgressBar1);
}

void TForm1::RetryHeldPage() {
  const TextSet& t = Texts();
  PageHeld = false;
  ProgressBar1->setEnabled(true);
  EditProximaFatia->setEnabled(true);
  LabelProximaFatia->setEnabled(true);
  ButtonDecFatia->setEnabled(true);
  ButtonIncFatia->setEnabled(true);
  ButtonPausar->setText(QString::fromUtf8(t.pauseCaption));
  ButtonPausar->setToolTip(QString::fromUtf8(t.pauseHint));
  // The slice is still the held one: the next-slice field was not advanced.
  if (PrintDuePage(*this, ButtonPausar)) ShowProgress(ProgressBar1);
}

void TForm1::ButtonPausarClick(QObject*) {
  if (PageHeld) {
    RetryHeldPage();
    return;
  }
  const TextSet& t = Texts();
  if (Timer1->isActive()) {
    Timer1->stop();
    ButtonPausar->setText(QString::fromUtf8(t.continueCaption));
  } else {
    Timer1->start();
    ButtonPausar->setText(QString::fromUtf8(t.pauseCaption));
  }
  // A build without the suffix keeps its start hint whatever the caption.
  if (*t.pauseHintSuffix != '\0')
    ButtonPausar->setToolTip(ButtonPausar->text() + QString::fromUtf8(t.pauseHintSuffix));
}

void TForm1::ButtonCancelarClick(QObject*) { SetControlState(StateStopped); }

void TForm1::ProgressBar1MouseDown(QObject*, Qt::MouseButton, int X, int) {
  // "Print" is off exactly while a run is under way.
  if (!ModelLoaded || ButtonImprimir->isEnabled()) return;
  DelayElapsed = SeekDelayElapsed(X, ProgressBar1->width(), DelayTenths);
  Label1->setText(SecondsText(DelayElapsed, World.DecimalSeparator()));
  ShowProgress(ProgressBar1);
}

void TForm1::EditDelayExit(QObject*) {
  if (EditDelay->text().isEmpty()) {
    EditDelay->setText(QString::number(DelayTenths));
    return;
  }
  const std::int32_t v = TextToInt(EditDelay->text().toStdString());
  if (v != 0) DelayTenths = static_cast<std::uint32_t>(v);
  EditDelay->setText(QString::number(DelayTenths));
  Label4->setText(QString::fromStdString(
      Texts().delayPrefix + TenthsAsSeconds(DelayTenths, World.DecimalSeparator()) + Texts().secondsSuffix));
}
