// Sizes and offsets of the preview and of the slice on the printed page.
//
// All products are taken in extended precision in the order written and
// truncated toward zero (clipped to the 32-bit range, NaN as 0).
#pragma once

#include <cstdint>

// (zoom item index + 1) x 0.05, rounded to float; index -1 (none) gives 0.
// 35% is the float just below 0.35, so previews come out a pixel narrower.
float PreviewZoomForIndex(int zoomIndex);

struct PreviewSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// trunc(PageWidthPx x zoom) by trunc(PageHeightPx x zoom).
PreviewSize SizePreviewFor(std::int32_t PageWidthPx, std::int32_t PageHeightPx, float zoom);

// Printer pixels per millimetre: dpi x (1/25.4 held in extended precision),
// rounded to float.
float MillimetreFactor(std::int32_t dpi);

struct SliceOffsets {
  std::int32_t PreviewOffsetX = 0;  // screen pixels in the preview
  std::int32_t PreviewOffsetY = 0;
  std::int32_t PageOffsetX = 0;     // printer pixels on the page
  std::int32_t PageOffsetY = 0;
};

// The offsets as typed (TextToInt of the two fields) in millimetres or in
// printer pixels.
SliceOffsets ComputeSliceOffsets(std::int32_t offsetX, std::int32_t offsetY, float zoom, bool OffsetUnitMillimetres,
                                 std::int32_t PrinterDpiX, std::int32_t PrinterDpiY);
