/*
 * Paints straight lines and circular rings, given in millimetres, into a one-bit page through a
 * PixelFrame that maps millimetres to pixels. Both painters work pixel by pixel through SetPixel.
 * SetPixel drops anything off the page, which is what clips the marks, and it either inks a pixel
 * or restores paper. PaintLines stamps a square at close samples along each line. PaintCircleLine
 * tests every pixel centre in the circle's bounding box.
 */
#include "export/sheets/mark_paint.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixels off the page are ignored, which clips every mark without further checks.
void SetPixel(PageBitmap& bitmap, std::int32_t c, std::int32_t r, bool ink) {
  if (c < 0 || r < 0 || c >= bitmap.width || r >= bitmap.height) return;
  std::uint8_t& byte =
      bitmap.bits[static_cast<std::size_t>(r) * bitmap.bytesPerLine + static_cast<std::size_t>(c / 8)];
  // Bits are stored most significant first, so column 0 is bit 7 of its byte.
  const auto bit = static_cast<std::uint8_t>(0x80u >> (c % 8));
  // Ink clears the bit to index 0, the print colour. Paper sets it back to 1.
  byte = ink ? static_cast<std::uint8_t>(byte & ~bit) : static_cast<std::uint8_t>(byte | bit);
}

}  // namespace

void PaintLines(PageBitmap& bitmap, const PixelFrame& frame, const std::vector<StrokedLine>& lines,
                std::int32_t thicknessPx, bool ink) {
  // Centres the square on the line. For example, a thickness of 3 gives half = 1, so the square
  // covers floor(x − 1) and the next two pixels.
  const double half = (thicknessPx - 1) / 2.0;
  for (const StrokedLine& line : lines) {
    const double c1 = (line.x1 - frame.xZeroMm) / frame.pitchXmm,
                 r1 = (line.y1 - frame.yZeroMm) / frame.pitchYmm;
    const double c2 = (line.x2 - frame.xZeroMm) / frame.pitchXmm,
                 r2 = (line.y2 - frame.yZeroMm) / frame.pitchYmm;
    const double longest = std::max(std::fabs(c2 - c1), std::fabs(r2 - r1));
    // Lines that are not finite, or longer than a million pixels, are skipped so the step count
    // stays bounded.
    if (!std::isfinite(longest) || longest > 1e6) continue;
    // Takes two samples per pixel of length. For example, a 10-pixel line gives 21 steps and 22
    // stamps, so neighbouring stamps overlap.
    const auto steps = static_cast<std::int32_t>(std::ceil(longest * 2)) + 1;
    for (std::int32_t s = 0; s <= steps; ++s) {
      const double t = static_cast<double>(s) / steps;
      const auto c0 = static_cast<std::int32_t>(std::floor(c1 + t * (c2 - c1) - half));
      const auto r0 = static_cast<std::int32_t>(std::floor(r1 + t * (r2 - r1) - half));
      for (std::int32_t r = r0; r < r0 + thicknessPx; ++r)
        for (std::int32_t c = c0; c < c0 + thicknessPx; ++c) SetPixel(bitmap, c, r, ink);
    }
  }
}

void PaintCircleLine(PageBitmap& bitmap, const PixelFrame& frame, double cxMm, double cyMm, double radiusMm,
                     double widthMm, bool ink) {
  // The circle's bounding box in pixels, cut to the page in the loops below.
  const auto cFirst =
      static_cast<std::int32_t>(std::floor((cxMm - radiusMm - frame.xZeroMm) / frame.pitchXmm));
  const auto cLast = static_cast<std::int32_t>(std::ceil((cxMm + radiusMm - frame.xZeroMm) / frame.pitchXmm));
  const auto rFirst =
      static_cast<std::int32_t>(std::floor((cyMm - radiusMm - frame.yZeroMm) / frame.pitchYmm));
  const auto rLast = static_cast<std::int32_t>(std::ceil((cyMm + radiusMm - frame.yZeroMm) / frame.pitchYmm));
  const double inner = std::max(radiusMm - widthMm, 0.0);
  for (std::int32_t r = std::max(rFirst, 0); r <= std::min(rLast, bitmap.height - 1); ++r)
    for (std::int32_t c = std::max(cFirst, 0); c <= std::min(cLast, bitmap.width - 1); ++c) {
      // The pixel's centre in millimetres, relative to the circle's centre.
      const double x = frame.xZeroMm + (c + 0.5) * frame.pitchXmm - cxMm;
      const double y = frame.yZeroMm + (r + 0.5) * frame.pitchYmm - cyMm;
      const double distance = std::sqrt(x * x + y * y);
      // Inks a ring widthMm wide inside the radius. When the width reaches the radius, the inner
      // bound is 0 and a full disc is painted.
      if (distance <= radiusMm && distance >= inner) SetPixel(bitmap, c, r, ink);
    }
}
