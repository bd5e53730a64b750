// Plain POSIX file reading for the model readers: whole-range reads that
// survive signals and 2 GiB read limits, and the size of what can be read.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Closes the descriptor on every path out of a reader.
class FileCloser {
 public:
  explicit FileCloser(int fd) : fd_(fd) {}
  ~FileCloser();
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  int fd_;
};

// Reads up to `count` bytes at `offset`, looping because one read() returns
// at most about 2 GiB and may be cut short by a signal. Returns how many
// bytes arrived; fewer than asked means end of file or an error.
std::uint64_t ReadAt(int fd, std::byte* into, std::uint64_t count, std::uint64_t offset);

// Only a regular file or a block device holds a file image of known size.
// A folder opens on Linux, and a pipe or a character device such as
// /dev/zero has no size to check a facet count against: none can be read as
// a model file.
bool IsReadableAsFile(const struct stat& info);

// The size from the metadata; a block device reports it only through the end seek.
std::uint64_t FileSize(int fd, const struct stat& info);

// Opens a model file for reading, with its size: -1 when it cannot be opened
// or is not a regular file or block device. Non-blocking, so that a named
// pipe cannot hang in open(); that changes nothing for the reads of a file.
int OpenModelFile(const std::string& fileName, std::uint64_t& fileSize);

// A whole model file in memory, for a reader that looks at a few parts of
// it in any order (the 3MF fast path). Read rather than mapped: a file cut
// short by another program while mapped would fault on its lost pages, a
// read only comes back short. Empty when the file cannot be opened or read
// whole (a size of 0 cannot be).
class WholeFile {
 public:
  explicit WholeFile(const std::string& fileName);

  const char* data() const { return reinterpret_cast<const char*>(bytes_.get()); }
  std::uint64_t size() const { return size_; }
  // Empty because no memory could be had for it.
  bool OutOfMemory() const { return outOfMemory_; }

 private:
  std::unique_ptr<std::byte[]> bytes_;
  std::uint64_t size_ = 0;
  bool outOfMemory_ = false;
};
