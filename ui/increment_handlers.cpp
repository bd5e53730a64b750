// The increment field with its slice count, and the next-slice buttons.
#include <QLineEdit>

#include "model/texts.h"
#include "ui/Unit1.h"

namespace {

// The count uses the current SliceIncrement, so callers must store the new increment before
// calling this.
void ShowSliceCount(QLineEdit* countField) {
  countField->setText(QString::number(CountSlices(ModelMin.z, ModelMax.z, SliceIncrement)));
}

}  // namespace

// While the user types, only the increment is taken. The field is never reset here, so a
// half-typed value is not overwritten.
void TForm1::EditIncrementoChange(QObject*) {
  const IncrementDecision d = DecideIncrementOnChange(EditIncremento->text().toStdString());
  SliceIncrement = d.SliceIncrement;
  if (ModelLoaded && d.refreshCount) ShowSliceCount(Edit2);
}

void TForm1::EditIncrementoEnter(QObject*) {
  const IncrementDecision d = DecideIncrementOnEnterOrExit(EditIncremento->text().toStdString());
  SliceIncrement = d.SliceIncrement;
  if (d.resetField) EditIncremento->setText(QStringLiteral("1.0"));
  if (ModelLoaded && d.refreshCount) ShowSliceCount(Edit2);
}

// The error box appears while the field still shows the rejected text. The field is reset to "1.0"
// only after the box is closed.
void TForm1::EditIncrementoExit(QObject*) {
  const IncrementDecision d = DecideIncrementOnEnterOrExit(EditIncremento->text().toStdString());
  if (d.resetField) World.ShowError(Texts().incrementNotPositive);
  SliceIncrement = d.SliceIncrement;
  if (d.resetField) EditIncremento->setText(QStringLiteral("1.0"));
  if (ModelLoaded && d.refreshCount) ShowSliceCount(Edit2);
}

void TForm1::ButtonIncFatiaClick(QObject*) {
  // The step acts on the shared run state; the field then echoes the resulting NextSlice.
  IncrementNextSlice(SliceRun);
  EditProximaFatia->setText(QString::number(NextSlice));
}

void TForm1::ButtonDecFatiaClick(QObject*) {
  DecrementNextSlice(SliceRun);
  EditProximaFatia->setText(QString::number(NextSlice));
}
