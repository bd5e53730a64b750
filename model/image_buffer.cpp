#include "model/image_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{1} << 21;

}  // namespace

std::byte* NewImageBuffer(std::size_t size) {
  std::byte* buffer = new (std::nothrow) std::byte[size];
  if (buffer == nullptr) return nullptr;
  AdviseHugePages(buffer, size);
  return buffer;
}

void AdviseHugePages(void* block, std::size_t size) {
  // Only the whole huge pages inside the block: the advice must not reach
  // memory the allocator hands out elsewhere. A system that declines the
  // advice leaves ordinary pages, which hold the same bytes.
  const auto begin = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void PrefaultPages(void* block, std::size_t size) {
  // Whole pages only, as madvise asks; the pages a writer reached first
  // are left as they are.
  constexpr std::uintptr_t kPage = 4096;
  const auto begin = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t last = (begin + size) & ~(kPage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}
