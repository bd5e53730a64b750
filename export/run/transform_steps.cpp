#include "export/run/transform_steps.h"

#include <QLocale>
#include <QString>
#include <cmath>
#include <optional>

#include "model/model_bounds.h"
#include "model/text_numbers.h"
#include "model/texts.h"

namespace {

// The window's reading of a typed angle with a period as decimal point (its
// C-locale path), so that "22.5", "1e1" or "abc" mean here what they mean
// there. Not a number: empty, unreadable, infinite or NaN.
std::optional<double> AngleDegrees(const std::string& text) {
  bool ok = false;
  const double degrees = QLocale::c().toDouble(QString::fromStdString(text), &ok);
  if (!ok || !std::isfinite(degrees)) return std::nullopt;
  return degrees;
}

std::string AngleNotNumberMessage(const std::string& text) {
  std::string message = Texts().angleNotNumber;
  const std::size_t at = message.find("%s");
  if (at != std::string::npos) message.replace(at, 2, text);
  return message;
}

}  // namespace

bool ApplyTransformSteps(const std::vector<TransformStep>& steps, LoadedModel& model, MessageSink& sink) {
  for (const TransformStep& step : steps) {
    const bool rotate = step.tag >= kRotateX;
    const int axis = rotate ? step.tag - kRotateX : step.tag - kScaleX;
    // The start texts of the fields: every factor "1", every angle "0".
    std::string factorTexts[3] = {"1", "1", "1"}, angleTexts[3] = {"0", "0", "0"};
    (rotate ? angleTexts : factorTexts)[axis] = step.valueText;

    TransformValues v;
    v.Fx = static_cast<float>(TextToReal(factorTexts[0]));
    v.Fy = static_cast<float>(TextToReal(factorTexts[1]));
    v.Fz = static_cast<float>(TextToReal(factorTexts[2]));
    float* const cosines[3] = {&v.Cx, &v.Cy, &v.Cz};
    float* const sines[3] = {&v.Sx, &v.Sy, &v.Sz};
    for (int a = 0; a < 3; ++a) {
      const std::optional<double> degrees = AngleDegrees(angleTexts[a]);
      if (!degrees) {
        sink.ShowError(AngleNotNumberMessage(angleTexts[a]));
        return false;
      }
      *cosines[a] = AngleCosine(*degrees);
      *sines[a] = AngleSine(*degrees);
    }
    if (ApplyModelTransform(step.tag, v, model.image) == TransformResult::kZeroScale) {
      sink.ShowError(Texts().zeroScale);
      return false;
    }
    ComputeModelBounds(model.image, model.ModelMin, model.ModelMax);
  }
  model.index = FacetHeightIndex::Build(model.image);
  return true;
}
