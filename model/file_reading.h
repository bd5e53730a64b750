// Plain POSIX file reading for the model readers: whole-range reads that
// survive signals and 2 GiB read limits, and the size of what can be read.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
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

// A model file mapped for reading, for a reader that looks at a few parts
// of it in any order (the 3MF fast path): the pages looked at come from the
// page cache as they are, where a read would copy them all into fresh
// memory first. Empty when the file cannot be opened or mapped (a size of
// 0 cannot be). A file cut short by another program while mapped would
// fault on its lost pages; the model readers take that risk only for a
// reader that a failed mapping merely sends back to its library.
class MappedFile {
 public:
  explicit MappedFile(const std::string& fileName);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const char* data() const { return data_; }
  std::uint64_t size() const { return size_; }

 private:
  const char* data_ = nullptr;
  std::uint64_t size_ = 0;
};
