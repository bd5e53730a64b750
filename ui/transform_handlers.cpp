// Scale and rotate the model in place (the six transform buttons).
#include <QLineEdit>
#include <QLocale>
#include <cmath>
#include <optional>

#include "model/model_transforms.h"
#include "model/text_numbers.h"
#include "model/texts.h"
#include "ui/Unit1.h"

namespace {

float ScaleFactor(const QLineEdit* field) {
  // A period is the decimal point whatever the locale; the factor is used as a float.
  return static_cast<float>(TextToReal(field->text().toStdString()));
}

// Degrees as the user's locale writes them: its decimal separator and its
// digit grouping, with QLocale's own rules, so "90,0" is 90 under pt_BR. The
// key filter lets a period through but never a comma, so under a comma locale
// a text without a comma takes its period as the decimal point: what a user
// can type ("22.5") must mean what it says. Nothing when the text is empty or
// not a number; also for "inf" and "nan", which QLocale reads but which would
// turn every vertex into NaN (only pasting gets them in).
std::optional<double> AngleDegrees(const QLineEdit* field) {
  const QString text = field->text();
  const QLocale locale;
  const bool typedDecimalPoint = locale.decimalPoint() != QLatin1String(".") &&
                                 !text.contains(locale.decimalPoint()) && text.contains(QLatin1Char('.'));
  bool ok = false;
  const double degrees = (typedDecimalPoint ? QLocale::c() : locale).toDouble(text, &ok);
  if (!ok || !std::isfinite(degrees)) return std::nullopt;
  return degrees;
}

std::string AngleNotNumberMessage(const QString& text) {
  std::string message = Texts().angleNotNumber;
  const std::size_t at = message.find("%s");
  if (at != std::string::npos) message.replace(at, 2, text.toStdString());
  return message;
}

}  // namespace

void TForm1::EscalaRotaciona(QObject* Sender) {
  // The buttons are off without a model; a direct call has nothing to transform.
  if (!ModelLoaded || StlImage.empty()) return;

  TransformValues v;
  v.Fx = ScaleFactor(EditEscalaX);
  v.Fy = ScaleFactor(EditEscalaY);
  v.Fz = ScaleFactor(EditEscalaZ);

  // Every angle is read on every press, whichever button it was: an angle
  // field that is not a number blocks a scale too.
  QLineEdit* const angleFields[3] = {EditRotacionaX, EditRotacionaY, EditRotacionaZ};
  float* const cosines[3] = {&v.Cx, &v.Cy, &v.Cz};
  float* const sines[3] = {&v.Sx, &v.Sy, &v.Sz};
  for (int axis = 0; axis < 3; ++axis) {
    const std::optional<double> degrees = AngleDegrees(angleFields[axis]);
    if (!degrees) {
      World.ShowError(AngleNotNumberMessage(angleFields[axis]->text()));
      return;
    }
    *cosines[axis] = AngleCosine(*degrees);
  }
  for (int axis = 0; axis < 3; ++axis) *sines[axis] = AngleSine(*AngleDegrees(angleFields[axis]));

  // The pressed button holds the focus, so the active control names the operation.
  if (ApplyModelTransform(TagOf(ActiveControl()), v, StlImage) == TransformResult::kZeroScale) {
    World.ShowError(Texts().zeroScale);
    return;
  }

  FacetIndex = FacetHeightIndex::Build(StlImage);
  ComputeModelBounds();
  ShowModelInfo();
  EditIncrementoChange(Sender);
}
