#include "model/zip_read_ahead.h"

#include <algorithm>
#include <cstring>
#include <system_error>

ZipReadAhead::ZipReadAhead(std::string_view archive, const ZipMember& member, std::size_t pieceBytes)
    : reader_(archive, member), pieceBytes_(pieceBytes) {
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
  for (int at = 0;; at = 1 - at) {
    Piece& piece = pieces_[at];
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !piece.full; });
      if (stopping_) return;
    }
    // The piece is free: Read touches it again only once it is full.
    const std::size_t got = reader_.Read(piece.bytes.get(), pieceBytes_);
    const bool failed = reader_.Failed(), finished = failed || reader_.Done();
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      piece.size = got;
      piece.taken = 0;
      piece.full = got > 0;
      finished_ = finished;
      failed_ = failed;
    }
    changed_.notify_all();
    if (finished) return;
  }
}

std::size_t ZipReadAhead::Read(char* into, std::size_t capacity) {
  if (!thread_.joinable()) return reader_.Read(into, capacity);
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
  if (piece.taken == piece.size) {
    piece.full = false;
    next_ = 1 - next_;
    lock.unlock();
    changed_.notify_all();
  }
  return count;
}

bool ZipReadAhead::Done() const {
  if (!thread_.joinable()) return reader_.Done();
  const std::lock_guard<std::mutex> lock(mutex_);
  return finished_ && !failed_ && !pieces_[0].full && !pieces_[1].full;
}

bool ZipReadAhead::Failed() const {
  if (!thread_.joinable()) return reader_.Failed();
  const std::lock_guard<std::mutex> lock(mutex_);
  return failed_;
}
