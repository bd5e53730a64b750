// Fuzz target over the reader that takes text and binary STL files.
//
// The input goes to ReadAnyStlFile as an in-memory file. Whatever it holds,
// the verdict must be coherent: an accepted model is an image of exactly
// 84 + 50 x count bytes with at least one facet, equal to the input when
// the size says binary, with zero attributes when it came from text; a
// refused file showed one message and left the old image untouched. An
// accepted text model written back as text with nine significant digits
// must read back to the same vertex and normal bits. Any breach aborts.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/stl_any_reader.h"
#include "model/tests/recording_sink.h"
#include "model/fuzz/scratch_file.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "stl_text_fuzz: %s\n", what);
    std::abort();
  }
}

bool SizeSaysBinary(const std::uint8_t* data, std::size_t size) {
  if (size < stl::kFirstFacetOffset) return false;
  std::uint32_t count;
  std::memcpy(&count, data + stl::kCountOffset, 4);
  return stl::kFirstFacetOffset + stl::kFacetBytes * std::uint64_t{count} == size;
}

// The image as text; only finite values are compared after the round trip.
std::string AsText(const StlImage& image) {
  std::string text = "solid again\n";
  char line[160];
  for (std::uint32_t i = 0; i < TriangleCount(image); ++i) {
    float f[12];
    std::memcpy(f, image.bytes.get() + stl::kFirstFacetOffset + stl::kFacetBytes * i, sizeof f);
    std::snprintf(line, sizeof line, "facet normal %.9g %.9g %.9g\nouter loop\n", f[0], f[1], f[2]);
    text += line;
    for (int k = 0; k < 3; ++k) {
      std::snprintf(line, sizeof line, "vertex %.9g %.9g %.9g\n", f[3 + 3 * k], f[4 + 3 * k], f[5 + 3 * k]);
      text += line;
    }
    text += "endloop\nendfacet\n";
  }
  return text + "endsolid\n";
}

void CheckRoundTrip(const StlImage& image) {
  const std::string text = AsText(image);
  if (!WriteScratchFile(text.data(), text.size())) return;
  StlImage again;
  RecordingSink sink;
  const std::int64_t result = ReadAnyStlFile(ScratchFile(), again, sink);
  // A text of 1 to 3 facets can happen to spell a binary size; skip those.
  if (result <= 0) {
    Check(SizeSaysBinary(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
          "own text refused");
    return;
  }
  Check(again.size == image.size, "round trip changed the size");
  for (std::uint32_t i = 0; i < TriangleCount(image); ++i)
    for (int j = 0; j < 12; ++j) {
      const std::size_t at = stl::kFirstFacetOffset + stl::kFacetBytes * i + 4 * j;
      const float before = LoadFloat32(image.bytes.get() + at);
      if (std::isfinite(before))
        Check(std::memcmp(image.bytes.get() + at, again.bytes.get() + at, 4) == 0,
              "round trip changed a value");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!WriteScratchFile(data, size)) return 0;
  // An old model that a refusal must leave as it was.
  static const std::byte kOld[4] = {std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4}};
  StlImage image;
  image.bytes = std::make_unique<std::byte[]>(sizeof kOld);
  std::memcpy(image.bytes.get(), kOld, sizeof kOld);
  image.size = sizeof kOld;

  RecordingSink sink;
  const std::int64_t result = ReadAnyStlFile(ScratchFile(), image, sink);
  if (result == 0) {
    Check(sink.messages.size() == 1, "a refusal without exactly one message");
    Check(image.size == sizeof kOld && std::memcmp(image.bytes.get(), kOld, sizeof kOld) == 0,
          "a refusal touched the old image");
    return 0;
  }
  Check(result > 0, "the reader lost the old image on a file held in memory");
  Check(sink.messages.empty(), "an accepted file showed a message");
  Check(static_cast<std::uint64_t>(result) == image.size, "result is not the image size");
  Check(image.size >= stl::kFirstFacetOffset + stl::kFacetBytes, "image without a facet");
  Check(image.size == stl::kFirstFacetOffset + stl::kFacetBytes * std::uint64_t{TriangleCount(image)},
        "image size does not match its count");
  if (SizeSaysBinary(data, size)) {
    Check(image.size == size && std::memcmp(image.bytes.get(), data, size) == 0,
          "binary image is not the file");
    return 0;
  }
  for (std::uint32_t i = 0; i < TriangleCount(image); ++i) {
    const std::byte* attribute = image.bytes.get() + stl::kFirstFacetOffset + stl::kFacetBytes * i + 48;
    Check(attribute[0] == std::byte{0} && attribute[1] == std::byte{0}, "text facet with an attribute");
  }
  CheckRoundTrip(image);
  return 0;
}
