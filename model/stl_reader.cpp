#include "model/stl_reader.h"

#include <cstring>

#include "model/file_reading.h"
#include "model/image_buffer.h"
#include "model/texts.h"

namespace {

// The text-STL signature, lower case with its trailing space; nothing else
// of the header is examined.
constexpr char kTextStlStart[] = "solid ";
constexpr std::size_t kTextStlStartBytes = sizeof kTextStlStart - 1;

}  // namespace

std::int64_t ReadStlFile(const std::string& fileName, StlImage& StlImage, MessageSink& sink) {
  const TextSet& texts = Texts();

  std::uint64_t fileSize = 0;
  const int fd = OpenModelFile(fileName, fileSize);
  if (fd < 0) {
    sink.ShowError(texts.failOpenFile);
    return 0;
  }
  const FileCloser closer(fd);
  if (fileSize < stl::kMinimumFileBytes) {
    sink.ShowError(texts.fileTooSmall);
    return 0;
  }

  std::byte start[kTextStlStartBytes];
  if (ReadAt(fd, start, sizeof start, 0) < sizeof start) {
    sink.ShowError(texts.errorReadingFile);
    return 0;
  }
  if (std::memcmp(start, kTextStlStart, kTextStlStartBytes) == 0) {
    sink.ShowError(texts.fileMustBeBinary);
    return 0;
  }

  std::byte countBytes[4];
  if (ReadAt(fd, countBytes, sizeof countBytes, stl::kCountOffset) < sizeof countBytes) {
    sink.ShowError(texts.errorReadingFile);
    return 0;
  }
  // In 64 bits the largest count gives about 2.1e11, so the product cannot
  // wrap and a huge count can never alias a small file size.
  const std::uint64_t expectedSize =
      stl::kFirstFacetOffset + stl::kFacetBytes * std::uint64_t{LoadUint32(countBytes)};
  if (expectedSize != fileSize) {
    sink.ShowError(texts.trianglesNotMatched);
    return 0;
  }

  // The old model goes first so that both never need to fit in memory at once.
  StlImage.Release();
  if (fileSize > static_cast<std::uint64_t>(SIZE_MAX)) {
    sink.ShowError(texts.outOfMemory);
    return -1;
  }
  // Not value-initialised: every byte is about to be overwritten by the read.
  std::byte* buffer = NewImageBuffer(static_cast<std::size_t>(fileSize));
  if (buffer == nullptr) {
    sink.ShowError(texts.outOfMemory);
    return -1;
  }
  StlImage.bytes.reset(buffer);
  StlImage.size = fileSize;

  if (ReadAt(fd, buffer, fileSize, 0) < fileSize) {
    // The partial image stays for the caller, which drops it on -1.
    sink.ShowError(texts.errorReadingFile);
    return -1;
  }
  return static_cast<std::int64_t>(fileSize);
}
