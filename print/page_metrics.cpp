// The printer's metrics against the model's extents.
#include "print/page_metrics.h"

#include <string>

#include "model/texts.h"
#include "print/truncate_toward_zero.h"

namespace {

// Millimetres per inch as the double constant; only the quotient by the
// resolution is taken in extended precision, so a float model 25.4 wide
// (25.399999618...) stays just under one inch of pixels.
constexpr double kMillimetresPerInch = 25.4;

std::int32_t ExtentPx(float low, float high, std::int32_t dpi) {
  const long double millimetresPerPixel = static_cast<long double>(kMillimetresPerInch) / dpi;
  return TruncateToInt32((static_cast<long double>(high) - static_cast<long double>(low)) / millimetresPerPixel);
}

}  // namespace

std::int32_t ModelWidthPx(const PrinterMetrics& metrics, const Float3& ModelMin, const Float3& ModelMax) {
  return ExtentPx(ModelMin.x, ModelMax.x, metrics.PrinterDpiX);
}

std::int32_t ModelHeightPx(const PrinterMetrics& metrics, const Float3& ModelMin, const Float3& ModelMax) {
  return ExtentPx(ModelMin.y, ModelMax.y, metrics.PrinterDpiY);
}

bool CheckPageFit(const PrinterMetrics& metrics, const Float3& ModelMin, const Float3& ModelMax,
                  MessageSink& sink) {
  // Tested before anything divides by a resolution.
  if (metrics.PrinterDpiX < 1 || metrics.PrinterDpiY < 1) {
    sink.ShowError(Texts().resolutionBelowOne);
    return false;
  }
  const std::int32_t width = ModelWidthPx(metrics, ModelMin, ModelMax);
  const std::int32_t height = ModelHeightPx(metrics, ModelMin, ModelMax);
  if (width > metrics.PageWidthPx || height > metrics.PageHeightPx) {
    // Both extents are shown even when only one of them is too large.
    std::string text = Texts().pageTooSmall1;
    text += std::to_string(metrics.PageWidthPx);
    text += Texts().pageTooSmall2;
    text += std::to_string(metrics.PageHeightPx);
    text += Texts().pageTooSmall3;
    text += std::to_string(width);
    text += Texts().pageTooSmall4;
    text += std::to_string(height);
    sink.ShowError(text);
    return false;
  }
  return true;
}
