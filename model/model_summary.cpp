#include "model/model_summary.h"

#include "model/text_numbers.h"
#include "model/texts.h"

namespace {

// Header bytes from offset 0 while they are printable ASCII (32 to 127,
// DEL included), at most the 80 header bytes; each byte is one character.
std::string HeaderCharacters(const std::byte* image) {
  std::string text;
  for (std::size_t i = 0; i < stl::kHeaderBytes; ++i) {
    const auto byte = static_cast<unsigned char>(image[i]);
    if (byte < 32 || byte > 127) break;
    text += static_cast<char>(byte);
  }
  return text;
}

// Three numbers separated by one blank each.
std::string Triple(long double x, long double y, long double z, char separator) {
  return RealToText(x, separator) + ' ' + RealToText(y, separator) + ' ' + RealToText(z, separator);
}

}  // namespace

std::vector<std::string> ModelSummaryLines(const std::string& fileName, const StlImage& StlImage,
                                           const Float3& ModelMin, const Float3& ModelMax,
                                           char decimalSeparator) {
  const TextSet& texts = Texts();
  // Sizes are formed in double from the float bounds and not rounded back to
  // float, so 10.1f - 0.1f shows the float error (10.0000003799796), not 10.
  const double sizeX = static_cast<double>(ModelMax.x) - static_cast<double>(ModelMin.x);
  const double sizeY = static_cast<double>(ModelMax.y) - static_cast<double>(ModelMin.y);
  const double sizeZ = static_cast<double>(ModelMax.z) - static_cast<double>(ModelMin.z);
  return {
      fileName,
      texts.headerPrefix + HeaderCharacters(StlImage.bytes.get()),
      texts.trianglesPrefix + std::to_string(TriangleCount(StlImage)),
      texts.maxPrefix + Triple(ModelMax.x, ModelMax.y, ModelMax.z, decimalSeparator),
      texts.minPrefix + Triple(ModelMin.x, ModelMin.y, ModelMin.z, decimalSeparator),
      texts.sizePrefix + Triple(sizeX, sizeY, sizeZ, decimalSeparator),
  };
}
