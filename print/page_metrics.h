// The printer's four metrics and the test that a model fits its page.
#pragma once

#include <cstdint>

#include "model/message_sink.h"
#include "model/stl_image.h"

struct PrinterMetrics {
  std::int32_t PrinterDpiX = 0;   // printer pixels per inch across
  std::int32_t PrinterDpiY = 0;   // and down
  std::int32_t PageWidthPx = 0;   // printable area in printer pixels
  std::int32_t PageHeightPx = 0;
};

// The model's x and y extents in printer pixels: float bounds widened,
// subtracted and divided by 25.4 / dpi in extended precision, truncated
// toward zero (and clipped to the 32-bit range). dpi must be >= 1.
std::int32_t ModelWidthPx(const PrinterMetrics& metrics, const Float3& ModelMin, const Float3& ModelMax);
std::int32_t ModelHeightPx(const PrinterMetrics& metrics, const Float3& ModelMin, const Float3& ModelMax);

// Shows the resolution message or the three-line size message and returns
// false when the run must not start.
bool CheckPageFit(const PrinterMetrics& metrics, const Float3& ModelMin, const Float3& ModelMax,
                  MessageSink& sink);
