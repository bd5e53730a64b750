// A plain growable buffer for the fill's working arrays: failure to grow is
// the slicer's one fatal path (FailRelocateMemory), not an exception.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include "model/message_sink.h"

template <class T>
class FillWorkArray {
  // realloc moves elements as raw bytes, so T must be trivially copyable.
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  explicit FillWorkArray(MessageSink& sink) : sink_(sink) {}
  ~FillWorkArray() { std::free(data_); }
  FillWorkArray(const FillWorkArray&) = delete;
  FillWorkArray& operator=(const FillWorkArray&) = delete;

  void Reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    // Refuses any capacity whose byte count would wrap around size_t, so realloc is never asked
    // for a smaller block than needed; with an 8-byte T, any capacity above SIZE_MAX / 8 is fatal.
    if (capacity > static_cast<std::size_t>(-1) / sizeof(T)) FailRelocateMemory(sink_);
    // realloc keeps the existing elements; on failure the old block stays in data_.
    void* grown = std::realloc(data_, capacity * sizeof(T));
    if (grown == nullptr) FailRelocateMemory(sink_);
    data_ = static_cast<T*>(grown);
    capacity_ = capacity;
  }
  void Append(const T& value) {
    // Capacity grows 16, 32, 64, and so on, so appends cost amortised constant time.
    if (size_ == capacity_) Reserve(capacity_ == 0 ? 16 : capacity_ * 2);
    data_[size_++] = value;
  }
  // Sets the size; new elements are left uninitialised.
  void Resize(std::size_t size) {
    // Reserve never shrinks, so resizing down keeps the storage for reuse.
    Reserve(size);
    size_ = size;
  }
  // Only the buffers change hands; each array keeps its own sink.
  void Swap(FillWorkArray& other) {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }
  void PopBack() { --size_; }
  void Clear() { size_ = 0; }

  std::size_t Size() const { return size_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& Back() { return data_[size_ - 1]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }

 private:
  MessageSink& sink_;
  T* data_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;
};
