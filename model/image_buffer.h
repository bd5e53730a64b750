// The memory a model image lives in.
#pragma once

#include <cstddef>
#include <vector>

// `size` bytes, not initialised, released with delete[] as any new[] array;
// nullptr when the memory cannot be had. A large image is asked to live on
// huge pages: a model of a million facets is tens of megabytes, and reading
// it into ordinary 4 KiB pages costs one fault per page and a TLB miss on
// most vertex loads afterwards (measured: a 36 MB read and one pass over its
// vertices take about a third of the time this way).
std::byte* NewImageBuffer(std::size_t size);

// The same advice for a block allocated otherwise and about to be filled,
// such as the room a reader makes in a vector for a large model: only the
// whole huge pages inside it are advised.
void AdviseHugePages(void* begin, std::size_t size);

// Faults in the block's pages (zeroed by the kernel) without writing them,
// for a thread to run ahead of another that is about to fill the block: the
// zeroing is then off the writer's path. Nothing where the kernel cannot.
void PrefaultPages(void* begin, std::size_t size);

// Room for `count` elements in all, on huge pages as far as it is new.
template <typename T>
void ReserveOnHugePages(std::vector<T>& elements, std::size_t count) {
  elements.reserve(count);
  AdviseHugePages(elements.data() + elements.size(), (elements.capacity() - elements.size()) * sizeof(T));
}
