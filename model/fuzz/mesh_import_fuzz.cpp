// Fuzz target over the export's mesh reader (ReadAnyMesh): the first byte
// chooses the extension the file is named with (kHints), the rest is the
// file. So every format's library meets bytes framed as its own format and
// as every other, and the detection from content meets lying names.
//
// Whatever the bytes, the verdict must be coherent: a refused file showed
// exactly one message and left the old image untouched; an accepted one is
// an image of exactly 84 + 50 x count bytes with at least one facet and no
// message, equal to the input when the size says binary STL. Any breach
// aborts; so does any crash or sanitizer report in the libraries.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "model/fuzz/scratch_file.h"
#include "model/mesh_reader.h"
#include "model/tests/recording_sink.h"

namespace {

// model/fuzz/make_mesh_corpus.py writes its seeds with the same indices.
constexpr const char* kHints[] = {"stl", "obj", "ply", "off", "3mf", "amf", "gltf", "glb", "dae", "3ds",
                                  "fbx", "ms3d", "x", "lwo", "ac", "ase", "nff", "smd", ""};
constexpr std::size_t kHintCount = sizeof kHints / sizeof kHints[0];

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "mesh_import_fuzz: %s\n", what);
    std::abort();
  }
}

bool SizeSaysBinary(const std::uint8_t* data, std::size_t size) {
  if (size < stl::kFirstFacetOffset) return false;
  std::uint32_t count;
  std::memcpy(&count, data + stl::kCountOffset, 4);
  return stl::kFirstFacetOffset + stl::kFacetBytes * std::uint64_t{count} == size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const char* hint = kHints[data[0] % kHintCount];
  const std::uint8_t* file = data + 1;
  const std::size_t fileSize = size - 1;
  if (!WriteScratchFile(file, fileSize)) return 0;

  static const std::byte kOld[4] = {std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4}};
  StlImage image;
  image.bytes = std::make_unique<std::byte[]>(sizeof kOld);
  std::memcpy(image.bytes.get(), kOld, sizeof kOld);
  image.size = sizeof kOld;

  RecordingSink sink;
  const std::int64_t result = ReadAnyMeshWithHint(ScratchFile(), hint, image, sink);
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
  if (SizeSaysBinary(file, fileSize))
    Check(image.size == fileSize && std::memcmp(image.bytes.get(), file, fileSize) == 0,
          "binary image is not the file");
  return 0;
}
