/*
 * Turns the export's command-line option texts into numbers: transform steps, resolutions, paper
 * sizes, offsets, colours and the number tests the run makes before reading a field as the window
 * would. Each reader accepts only the whole text and reports a refusal as false or an empty
 * optional, leaving the caller to word the message. Paper sizes are held in micrometres so that
 * SheetPixels can turn them into pixels in integer arithmetic.
 */
#include "export/run/export_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace {

constexpr std::int64_t kMicrometresPerInch = 25400;

// Whole number with an optional sign, the whole text; 32-bit.
bool ReadInt32(std::string_view text, std::int32_t& value) {
  // One leading '+' is dropped because from_chars takes only '-'; a bare "+" leaves nothing and
  // fails.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Millimetres with up to three decimals as micrometres, above 0 and at most
// 10 m (beyond any paper, and far from overflow in SheetPixels).
std::optional<std::int64_t> ReadMillimetres(std::string_view text) {
  // Example: "12.5" gives 12 × 1000 + 5 × 100 = 12500 µm. "12." and ".5" are refused, as is any
  // fourth decimal.
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() || whole.size() > 5 || fraction.size() > 3 || !AllDigits(whole) || !AllDigits(fraction))
    return std::nullopt;
  if (point != std::string_view::npos && fraction.empty()) return std::nullopt;
  std::int64_t um = 0;
  for (char c : whole) um = um * 10 + (c - '0');
  um *= 1000;
  std::int64_t scale = 100;
  for (char c : fraction) {
    um += (c - '0') * scale;
    scale /= 10;
  }
  // Five whole digits could reach 99999 mm, so the 10 m cap is checked here; zero is refused too.
  if (um <= 0 || um > 10'000'000) return std::nullopt;
  return um;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  // Through unsigned char, since tolower is undefined for negative char values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

std::optional<TransformStep> ReadTransformStep(std::string_view text, bool rotate) {
  if (text.size() < 2 || text[1] != ':') return std::nullopt;
  const char axis = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  if (axis != 'x' && axis != 'y' && axis != 'z') return std::nullopt;
  const int index = axis - 'x';
  TransformStep step;
  // The axis offset (x 0, y 1, z 2) is added to the rotate or scale base tag; the value text is
  // not checked here (CheckNumbers and the transform step read it later).
  step.tag = static_cast<TransformTag>((rotate ? kRotateX : kScaleX) + index);
  step.valueText = std::string(text.substr(2));
  return step;
}

bool ReadDpi(std::string_view text, std::int32_t& dpiX, std::int32_t& dpiY) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) {
    if (!ReadInt32(text, dpiX)) return false;
    // A single value sets both axes: "600" gives 600,600, while "600,300" gives X 600 and Y 300.
    dpiY = dpiX;
    return true;
  }
  return ReadInt32(text.substr(0, comma), dpiX) && ReadInt32(text.substr(comma + 1), dpiY);
}

std::optional<PaperSize> ReadPaper(std::string_view text) {
  const std::string name = Lower(text);
  if (name == "a3") return PaperSize{297000, 420000};
  if (name == "a4") return PaperSize{210000, 297000};
  if (name == "a5") return PaperSize{148000, 210000};
  if (name == "letter") return PaperSize{215900, 279400};
  if (name == "legal") return PaperSize{215900, 355600};
  if (name == "tabloid") return PaperSize{279400, 431800};
  // The name is already lower case, so "210X297" splits at 'x' as well; example "210x297" gives
  // 210000 by 297000 µm.
  const std::size_t x = name.find('x');
  if (x == std::string::npos) return std::nullopt;
  const std::optional<std::int64_t> width = ReadMillimetres(std::string_view(name).substr(0, x));
  const std::optional<std::int64_t> height = ReadMillimetres(std::string_view(name).substr(x + 1));
  if (!width || !height) return std::nullopt;
  return PaperSize{*width, *height};
}

bool ReadOffset(std::string_view text, std::int32_t& x, std::int32_t& y) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  const std::string_view first = text.substr(0, comma), second = text.substr(comma + 1);
  // Nine digits keep every offset and its millimetre product inside 32 bits' reach.
  for (std::string_view part : {first, second})
    if (part.empty() || part.size() > 9 || !AllDigits(part)) return false;
  // The digit check has already excluded signs, so only non-negative offsets get here.
  return ReadInt32(first, x) && ReadInt32(second, y);
}

std::optional<std::uint32_t> ReadColour(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  std::uint32_t rgb = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rgb, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const std::uint32_t red = rgb >> 16, green = (rgb >> 8) & 0xFFu, blue = rgb & 0xFFu;
  // The text is RRGGBB but the result puts red in the lowest byte: "#FF8000" gives 0x0080FF.
  return red | (green << 8) | (blue << 16);
}

bool HasLeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const auto digitAt = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  // Leading whitespace and one sign are skipped; then a digit, or a point followed by a digit,
  // must come next, so "-.5" passes and "." or "abc" fails.
  return digitAt(i) || (i < text.size() && text[i] == '.' && digitAt(i + 1));
}

// The empty text passes, standing for an empty field.
bool IsSliceNumberText(std::string_view text) { return AllDigits(text); }

std::int32_t SheetPixels(std::int64_t micrometres, std::int32_t dpi) {
  if (dpi < 1) return 0;
  // A4 at 600 dpi: 210000 × 600 / 25400 = 4960.6, truncated to 4960; 297000 gives 7015. The result
  // is clamped to the 32-bit maximum.
  const std::int64_t pixels = micrometres * dpi / kMicrometresPerInch;
  return static_cast<std::int32_t>(std::min<std::int64_t>(pixels, std::numeric_limits<std::int32_t>::max()));
}
