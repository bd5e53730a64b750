// The fuzz input as a file held in memory, for readers that take a path:
// one memfd per process, rewritten for every input and reopened by its
// /proc path, so a run costs no disk traffic.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

inline int ScratchDescriptor() {
  static const int fd = memfd_create("lamelor-fuzz", MFD_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "fuzz: cannot create the in-memory scratch file\n");
    std::abort();
  }
  return fd;
}

inline const std::string& ScratchFile() {
  static const std::string path = "/proc/self/fd/" + std::to_string(ScratchDescriptor());
  return path;
}

// Makes the scratch file hold exactly `size` bytes of `data`.
inline bool WriteScratchFile(const void* data, std::size_t size) {
  const int fd = ScratchDescriptor();
  if (ftruncate(fd, 0) != 0) return false;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n =
        pwrite(fd, static_cast<const char*>(data) + done, size - done, static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}
