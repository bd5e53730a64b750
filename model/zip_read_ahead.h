// A ZIP member's bytes as ZipMemberReader gives them (model/zip_members.h),
// inflated ahead on a second thread, so that the 3MF fast path reads one
// piece of a model part too large to inflate whole (model/plain_3mf_reader.h)
// while the next is inflated: inflating is about half of
// the work, and the two overlap. The CRC-32 is computed on the reading
// side, which has time to spare, not by the inflating one, which sets the
// pace. A few pieces wait at most; when no thread can be started, the bytes
// are inflated as they are asked for.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "model/zip_members.h"

class ZipReadAhead {
 public:
  // `pieceBytes`: how much is inflated at a time.
  ZipReadAhead(std::string_view archive, const ZipMember& member, std::size_t pieceBytes);
  // Stops the thread, whether or not everything was read.
  ~ZipReadAhead();
  ZipReadAhead(const ZipReadAhead&) = delete;
  ZipReadAhead& operator=(const ZipReadAhead&) = delete;

  // As ZipMemberReader's.
  std::size_t Read(char* into, std::size_t capacity);
  bool Done() const;
  bool Failed() const;

 private:
  struct Piece {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0, taken = 0;
    bool full = false;
  };
  void Inflate();
  std::size_t Take(char* into, std::size_t capacity);
  // Every byte inflated and read.
  bool Drained() const;

  const ZipMember& member_;
  ZipMemberReader reader_;  // the thread's alone while it runs
  unsigned long crc_;
  std::size_t pieceBytes_;
  // A few pieces in a ring, so that neither side waits on the other's
  // hiccups (a page fault, a piece slower to inflate).
  static constexpr int kPieces = 4;
  Piece pieces_[kPieces];
  int next_ = 0;  // the piece Read takes from
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false, finished_ = false, failed_ = false;
  std::thread thread_;
};
