/*
 * Opens model files and reads them with positioned reads. OpenModelFile accepts only regular files
 * and block devices and reports their size; ReadAt loops until the range has arrived; WholeFile
 * uses both to hold a whole file in one buffer.
 */
#include "model/file_reading.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "model/image_buffer.h"

FileCloser::~FileCloser() { ::close(fd_); }

std::uint64_t ReadAt(int fd, std::byte* into, std::uint64_t count, std::uint64_t offset) {
  std::uint64_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, into + done, count - done, static_cast<off_t>(offset + done));
    // A signal only interrupts the read, so it is retried; 0 (end of file) or any other error ends
    // the loop.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::uint64_t>(got);
  }
  return done;
}

bool IsReadableAsFile(const struct stat& info) { return S_ISREG(info.st_mode) || S_ISBLK(info.st_mode); }

std::uint64_t FileSize(int fd, const struct stat& info) {
  if (S_ISREG(info.st_mode)) return static_cast<std::uint64_t>(info.st_size);
  // A block device reports no size in st_size; the seek moves the offset, which is harmless
  // because reads use pread.
  const off_t end = ::lseek(fd, 0, SEEK_END);
  return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

int OpenModelFile(const std::string& fileName, std::uint64_t& fileSize) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !IsReadableAsFile(info)) {
    ::close(fd);
    return -1;
  }
  fileSize = FileSize(fd, info);
  return fd;
}

WholeFile::WholeFile(const std::string& fileName) {
  std::uint64_t fileSize = 0;
  const int fd = OpenModelFile(fileName, fileSize);
  if (fd < 0) return;
  const FileCloser closer(fd);
  // An empty or oversized file leaves the object empty without flagging out of memory.
  if (fileSize == 0 || fileSize > SIZE_MAX) return;
  std::unique_ptr<std::byte[]> bytes(NewImageBuffer(static_cast<std::size_t>(fileSize)));
  // Set only when allocation fails; a short read leaves it false.
  outOfMemory_ = bytes == nullptr;
  if (!bytes || ReadAt(fd, bytes.get(), fileSize, 0) != fileSize) return;
  bytes_ = std::move(bytes);
  size_ = fileSize;
}
