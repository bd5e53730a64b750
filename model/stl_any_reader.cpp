#include "model/stl_any_reader.h"

#include <cstring>

#include "model/file_reading.h"
#include "model/image_buffer.h"
#include "model/text_stl_parser.h"
#include "model/texts.h"

namespace {

// Releases the old image, then asks for `size` bytes: the two never need to
// fit in memory at once. False (image empty) when the memory cannot be had.
bool ReplaceImage(StlImage& image, std::uint64_t size) {
  image.Release();
  if (size > static_cast<std::uint64_t>(SIZE_MAX)) return false;
  // Not value-initialised: every byte is about to be written.
  std::byte* buffer = NewImageBuffer(static_cast<std::size_t>(size));
  if (buffer == nullptr) return false;
  image.bytes.reset(buffer);
  image.size = size;
  return true;
}

std::int64_t ReadBinary(int fd, std::uint64_t fileSize, StlImage& image, MessageSink& sink) {
  const TextSet& texts = Texts();
  if (fileSize < stl::kMinimumFileBytes) {
    sink.ShowError(texts.fileTooSmall);
    return 0;
  }
  if (!ReplaceImage(image, fileSize)) {
    sink.ShowError(texts.outOfMemory);
    return -1;
  }
  if (ReadAt(fd, image.bytes.get(), fileSize, 0) < fileSize) {
    // The partial image stays for the caller, which drops it on -1.
    sink.ShowError(texts.errorReadingFile);
    return -1;
  }
  return static_cast<std::int64_t>(fileSize);
}

std::int64_t ReadText(int fd, std::uint64_t fileSize, const TextStlParse& counted, StlImage& image,
                      MessageSink& sink) {
  const TextSet& texts = Texts();
  const std::uint64_t imageSize = stl::kFirstFacetOffset + stl::kFacetBytes * counted.facetCount;
  if (!ReplaceImage(image, imageSize)) {
    sink.ShowError(texts.outOfMemory);
    return -1;
  }
  std::byte* bytes = image.bytes.get();
  std::memcpy(bytes, counted.header, stl::kHeaderBytes);
  const std::uint32_t count = static_cast<std::uint32_t>(counted.facetCount);
  std::memcpy(bytes + stl::kCountOffset, &count, sizeof count);
  const TextStlParse filled = ParseTextStl(fd, fileSize, bytes + stl::kFirstFacetOffset, counted.facetCount);
  // Anything but the same facets again means the file changed under us.
  if (filled.verdict != TextStlParse::Verdict::Parsed || filled.facetCount != counted.facetCount) {
    sink.ShowError(texts.errorReadingFile);
    return -1;
  }
  return static_cast<std::int64_t>(imageSize);
}

}  // namespace

std::int64_t ReadAnyStlFile(const std::string& fileName, StlImage& image, MessageSink& sink) {
  const TextSet& texts = Texts();

  std::uint64_t fileSize = 0;
  const int fd = OpenModelFile(fileName, fileSize);
  if (fd < 0) {
    sink.ShowError(texts.failOpenFile);
    return 0;
  }
  const FileCloser closer(fd);

  if (fileSize >= stl::kFirstFacetOffset) {
    std::byte countBytes[4];
    if (ReadAt(fd, countBytes, sizeof countBytes, stl::kCountOffset) < sizeof countBytes) {
      sink.ShowError(texts.errorReadingFile);
      return 0;
    }
    // In 64 bits the product cannot wrap, so a huge count never aliases a small size.
    const std::uint64_t binarySize =
        stl::kFirstFacetOffset + stl::kFacetBytes * std::uint64_t{LoadUint32(countBytes)};
    if (binarySize == fileSize) return ReadBinary(fd, fileSize, image, sink);
  }

  const TextStlParse counted = ParseTextStl(fd, fileSize, nullptr, 0);
  switch (counted.verdict) {
    case TextStlParse::Verdict::NotText:
      sink.ShowError(fileSize < stl::kMinimumFileBytes ? texts.fileTooSmall : texts.trianglesNotMatched);
      return 0;
    case TextStlParse::Verdict::Malformed:
      sink.ShowError(counted.message);
      return 0;
    case TextStlParse::Verdict::ReadFailed:
      sink.ShowError(texts.errorReadingFile);
      return 0;
    case TextStlParse::Verdict::Parsed:
      break;
  }
  if (counted.facetCount == 0) {
    sink.ShowError(texts.fileTooSmall);
    return 0;
  }
  return ReadText(fd, fileSize, counted, image, sink);
}
