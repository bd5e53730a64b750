/*
 * Runs a ZipMemberReader on a second thread that fills a ring of pieces in turn, while Read
 * empties them in the same order and computes the CRC-32 of what it hands out. A piece belongs to
 * the inflating thread while not full and to Read while full, so the mutex guards only the flags
 * and counts, and `changed_` wakes either side. Without a thread, Read calls the reader directly.
 */
#include "model/zip_read_ahead.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <system_error>

// The reader skips its own CRC check, so its Done means only that the size matched; the CRC is
// checked here instead.
ZipReadAhead::ZipReadAhead(std::string_view archive, const ZipMember& member, std::size_t pieceBytes)
    : member_(member),
      reader_(archive, member, false),
      crc_(crc32_z(0, nullptr, 0)),
      pieceBytes_(pieceBytes) {
  if (reader_.Failed()) return;
  for (Piece& piece : pieces_) piece.bytes.reset(new char[pieceBytes]);
  try {
    thread_ = std::thread(&ZipReadAhead::Inflate, this);
  } catch (const std::system_error&) {
    // Read inflates in turn.
  }
}

ZipReadAhead::~ZipReadAhead() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ZipReadAhead::Inflate() {
  for (int at = 0;; at = (at + 1) % kPieces) {
    Piece& piece = pieces_[at];
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !piece.full; });
      if (stopping_) return;
    }
    // The piece is free: Read touches it again only once it is full.
    const std::size_t got = reader_.Read(piece.bytes.get(), pieceBytes_);
    // Nothing read and not done would leave Read waiting for ever: a failure.
    const bool failed = reader_.Failed() || (got == 0 && !reader_.Done());
    const bool finished = failed || reader_.Done();
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      piece.size = got;
      piece.taken = 0;
      // A read of 0 bytes leaves the piece empty, so Take finds `finished_` set and returns 0.
      piece.full = got > 0;
      finished_ = finished;
      failed_ = failed;
    }
    changed_.notify_all();
    if (finished) return;
  }
}

std::size_t ZipReadAhead::Read(char* into, std::size_t capacity) {
  // `thread_` stays joinable until the destructor, so the same path is taken on every call.
  const std::size_t count = thread_.joinable() ? Take(into, capacity) : reader_.Read(into, capacity);
  crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(into), count);
  return count;
}

std::size_t ZipReadAhead::Take(char* into, std::size_t capacity) {
  Piece& piece = pieces_[next_];
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return piece.full || finished_; });
  if (!piece.full) return 0;
  // Full, the piece is Read's alone: copied without the lock.
  lock.unlock();
  const std::size_t count = std::min(capacity, piece.size - piece.taken);
  std::memcpy(into, piece.bytes.get() + piece.taken, count);
  lock.lock();
  piece.taken += count;
  // A piece goes back to the thread only once wholly taken: with 100 bytes and a capacity of 60,
  // two calls return 60 then 40.
  if (piece.taken == piece.size) {
    piece.full = false;
    next_ = (next_ + 1) % kPieces;
    lock.unlock();
    changed_.notify_all();
  }
  return count;
}

bool ZipReadAhead::Drained() const {
  if (!thread_.joinable()) return reader_.Done();
  const std::lock_guard<std::mutex> lock(mutex_);
  return finished_ && !failed_ &&
         std::none_of(std::begin(pieces_), std::end(pieces_), [](const Piece& piece) { return piece.full; });
}

bool ZipReadAhead::Done() const { return Drained() && crc_ == member_.crc; }

bool ZipReadAhead::Failed() const {
  bool failed = false;
  if (!thread_.joinable()) {
    failed = reader_.Failed();
  } else {
    const std::lock_guard<std::mutex> lock(mutex_);
    failed = failed_;
  }
  // A drained member whose CRC differs counts as failed, not merely not done.
  return failed || (Drained() && crc_ != member_.crc);
}
