// Sizes and offsets of the preview and of the slice on the printed page.
#include "print/preview_geometry.h"

#include "print/truncate_toward_zero.h"

namespace {
constexpr long double kZoomStep = 0.05L;                              // one item of the zoom list
constexpr long double kInchesPerMillimetre = 0.039370078740157482516L;  // 1 / 25.4
}  // namespace

float PreviewZoomForIndex(int zoomIndex) {
  // Widened first: the index is the list's, but nothing stops a caller
  // passing INT_MAX.
  return static_cast<float>((static_cast<long double>(zoomIndex) + 1.0L) * kZoomStep);
}

PreviewSize SizePreviewFor(std::int32_t PageWidthPx, std::int32_t PageHeightPx, float zoom) {
  return {TruncateToInt32(static_cast<long double>(PageWidthPx) * zoom),
          TruncateToInt32(static_cast<long double>(PageHeightPx) * zoom)};
}

float MillimetreFactor(std::int32_t dpi) {
  return static_cast<float>(static_cast<long double>(dpi) * kInchesPerMillimetre);
}

SliceOffsets ComputeSliceOffsets(std::int32_t offsetX, std::int32_t offsetY, float zoom, bool OffsetUnitMillimetres,
                                 std::int32_t PrinterDpiX, std::int32_t PrinterDpiY) {
  const long double ox = offsetX;
  const long double oy = offsetY;
  SliceOffsets offsets;
  if (OffsetUnitMillimetres) {
    const float fx = MillimetreFactor(PrinterDpiX);
    const float fy = MillimetreFactor(PrinterDpiY);
    offsets.PreviewOffsetX = TruncateToInt32((ox * zoom) * fx);
    offsets.PreviewOffsetY = TruncateToInt32((oy * zoom) * fy);
    offsets.PageOffsetX = TruncateToInt32(ox * fx);
    offsets.PageOffsetY = TruncateToInt32(oy * fy);
  } else {
    offsets.PreviewOffsetX = TruncateToInt32(ox * zoom);
    offsets.PreviewOffsetY = TruncateToInt32(oy * zoom);
    offsets.PageOffsetX = offsetX;
    offsets.PageOffsetY = offsetY;
  }
  return offsets;
}
