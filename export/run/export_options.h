// What one export run is asked to do, and the readers of the option values
// that have a syntax of their own (axis:value, X[,Y], paper, X,Y, RRGGBB).
//
// Texts that the window reads from its fields (increment, first and last
// slice) are kept as text and read later exactly as the window reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/sheets/sheet_plan.h"
#include "model/model_transforms.h"

enum class ExportFormat { kPdf, kPng, kSvg };

// One --scale or --rotate, in the order given: the button's Tag and the text
// its field would hold.
struct TransformStep {
  TransformTag tag = kScaleX;
  std::string valueText;
};

// A sheet of paper in micrometres, so that the pixel sizes come out exact.
struct PaperSize {
  std::int64_t widthUm = 210000;
  std::int64_t heightUm = 297000;
};

struct ExportOptions {
  std::string modelFile;
  std::string output;
  std::string incrementText = "1.0";
  bool fromTop = true;
  std::string firstText = "1";
  std::string lastText;  // empty: to the end
  std::vector<TransformStep> transforms;
  std::int32_t dpiX = 600, dpiY = 600;
  PaperSize paper;
  std::int32_t offsetX = 0, offsetY = 0;
  bool offsetInMillimetres = true;
  std::uint32_t colour = 0;  // red in the lowest byte
  ExportFormat format = ExportFormat::kPdf;
  bool force = false;
  bool quiet = false;
  bool repair = false;        // --repair
  double closeGapsMm = 0.01;  // --close-gaps: outline ends closer than this are joined
  bool verbose = false;       // --verbose: the repair's detail per slice
  SheetOptions sheets;        // --label, --marks, --mirror, --tile, --nest, --overview and their sizes
};

// "x:2", "Z:-90": the axis letter and the value text; nothing when malformed.
std::optional<TransformStep> ReadTransformStep(std::string_view text, bool rotate);

// "600" or "600,300"; signed whole numbers (a resolution below 1 is the
// page-fit test's to report, as the window does).
bool ReadDpi(std::string_view text, std::int32_t& dpiX, std::int32_t& dpiY);

// "A4", "Letter" (any case) or "WxH" in millimetres with up to three decimals.
std::optional<PaperSize> ReadPaper(std::string_view text);

// "X,Y": whole numbers of digits only, as the window's offset fields accept.
bool ReadOffset(std::string_view text, std::int32_t& x, std::int32_t& y);

// "RRGGBB" in hexadecimal, optionally after '#': the colour value with red
// in the lowest byte.
std::optional<std::uint32_t> ReadColour(std::string_view text);

// Digits only (possibly none), as the window's slice-number fields accept.
bool IsSliceNumberText(std::string_view text);

// The sheet in pixels: the paper size times the resolution, truncated,
// computed exactly (micrometres x dpi / 25400). 0 for a resolution below 1.
std::int32_t SheetPixels(std::int64_t micrometres, std::int32_t dpi);
