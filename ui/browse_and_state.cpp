// Loading a model (Browse, and a file named from outside), the printer's
// metrics, and the four control states.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "model/texts.h"
#include "print/delay_progress.h"
#include "ui/Unit1.h"
#include "ui/preview_image.h"

// Reads into the module variable StlImage, replacing the image only on a result other than 0.
std::int64_t TForm1::ReadStlFile() { return ::ReadStlFile(OpenDialog1->FileName, StlImage, World); }

void TForm1::ComputeModelBounds() { ::ComputeModelBounds(StlImage, ModelMin, ModelMax); }

// The summary lines are joined with newlines and replace everything in Memo1.
void TForm1::ShowModelInfo() {
  const std::vector<std::string> lines =
      ModelSummaryLines(OpenDialog1->FileName, StlImage, ModelMin, ModelMax, World.DecimalSeparator());
  QStringList text;
  for (const std::string& line : lines) text << QString::fromUtf8(line);
  Memo1->setPlainText(text.join(QLatin1Char('\n')));
}

void TForm1::ReadPrinterMetrics() { Printer = World.ReadPrinterMetrics(); }

// Metrics are re-read after the dialog closes, so later pages use whatever printer it left
// current.
void TForm1::ButtonImpressoraClick(QObject*) {
  World.RunPrinterSetupDialog();
  ReadPrinterMetrics();
}

// Cancel ends the loop. A loaded file or a -1 result also ends it. A refused file (0) reopens the
// dialog at that name, because LoadModelFile stored it in OpenDialog1 first.
void TForm1::ButtonProcurarClick(QObject* Sender) {
  for (;;) {
    const std::optional<std::string> chosen = World.RunOpenDialog(OpenDialog1->FileName);
    if (!chosen) return;
    if (LoadModelFile(*chosen, Sender) != 0) return;
    // refused: the model is untouched, ask again
  }
}

// The name is stored before reading, since ReadStlFile reads the file OpenDialog1 holds.
std::int64_t TForm1::LoadModelFile(const std::string& fileName, QObject* Sender) {
  OpenDialog1->FileName = fileName;
  const std::int64_t result = ReadStlFile();
  if (result == 0) return result;
  // The facet index is cleared along with the image, so no cut can visit facets of the released
  // model; StateNoModel also empties Memo1 and Edit2.
  if (result < 0) {
    StlImage.Release();
    FacetIndex = {};
    ModelLoaded = false;
    SetControlState(StateNoModel);
    return result;
  }
  // Bounds come before ShowModelInfo, which prints ModelMin and ModelMax. The index is rebuilt
  // from the new image so the cut names only its facets.
  ModelLoaded = true;
  ComputeModelBounds();
  ShowModelInfo();
  FacetIndex = FacetHeightIndex::Build(StlImage);
  EditIncrementoChange(Sender);
  SetControlState(StateModelReady);
  return result;
}

void TForm1::OpenModelFile(const std::string& fileName) {
  // A model is never replaced in the middle of a run.
  if (!ButtonProcurar->isEnabled()) return;
  // A refused file falls into Browse's loop, which reopens the dialog on that name.
  if (LoadModelFile(fileName, ButtonProcurar) == 0) ButtonProcurarClick(ButtonProcurar);
}

// Each state changes only the controls it lists and leaves the rest as the earlier state set them.
// StateModelReady, for example, only enables Print and the transforms, and unknown codes change
// nothing.
void TForm1::SetControlState(int code) {
  QPushButton* const transforms[] = {ButtonEscalaX,    ButtonEscalaY,    ButtonEscalaZ,
                                     ButtonRotacionaX, ButtonRotacionaY, ButtonRotacionaZ};
  auto setTransforms = [&](bool on) {
    for (QPushButton* b : transforms) b->setEnabled(on);
  };
  const TextSet& t = Texts();
  switch (code) {
    case StateNoModel:
      ButtonProcurar->setEnabled(true);
      ButtonImpressora->setEnabled(true);
      ButtonImprimir->setEnabled(false);
      ButtonPausar->setEnabled(false);
      ButtonCancelar->setEnabled(false);
      setTransforms(false);
      Memo1->clear();
      Edit2->setText(QString());
      break;
    case StateModelReady:
      ButtonImprimir->setEnabled(true);
      setTransforms(true);
      break;
    case StatePrinting:
      ButtonProcurar->setEnabled(false);
      ButtonImpressora->setEnabled(false);
      ButtonImprimir->setEnabled(false);
      ButtonCancelar->setEnabled(true);
      RadioButton1->setEnabled(false);
      RadioButton2->setEnabled(false);
      EditIncremento->setEnabled(false);
      setTransforms(false);
      EditProximaFatia->setEnabled(true);
      LabelProximaFatia->setEnabled(true);
      ButtonDecFatia->setEnabled(true);
      ButtonIncFatia->setEnabled(true);
      break;
    // The timer stops and the wait restarts at 0, so the label shows zero seconds and the bar sits
    // at the position ProgressPosition gives for 0 elapsed.
    case StateStopped: {
      ButtonProcurar->setEnabled(true);
      ButtonImpressora->setEnabled(true);
      ButtonImprimir->setEnabled(true);
      ButtonPausar->setEnabled(false);
      ButtonPausar->setText(QString::fromUtf8(t.pauseCaption));
      ButtonPausar->setToolTip(QString::fromUtf8(t.pauseHint));
      ButtonCancelar->setEnabled(false);
      setTransforms(true);
      EditIncremento->setEnabled(true);
      RadioButton1->setEnabled(true);
      RadioButton2->setEnabled(true);
      Timer1->stop();
      DelayElapsed = 0;
      Label1->setText(
          QString::fromUtf8(TenthsAsSeconds(DelayElapsed, World.DecimalSeparator()) + t.secondsSuffix));
      ProgressBar1->setValue(ProgressPosition(ProgressBar1->maximum(), DelayElapsed, DelayTenths));
      EditProximaFatia->setText(QString());
      EditProximaFatia->setEnabled(false);
      LabelProximaFatia->setEnabled(false);
      ButtonDecFatia->setEnabled(false);
      ButtonIncFatia->setEnabled(false);
      // A run held on an unprinted page ends here too.
      PageHeld = false;
      ProgressBar1->setEnabled(true);
      // The last slice stays on screen until the user has read "END".
      World.ShowMessage(t.endOfRun);
      Label3->setText(QString());
      Image1->resize(0, Image1->height());
      Image1->resize(0, 0);
      SliceBitmap.reset();
      break;
    }
    default:
      break;
  }
}
