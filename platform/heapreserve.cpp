#include "platform/heapreserve.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

size_t heap_reserve(size_t bytes) {
#if defined(MADV_POPULATE_WRITE) && defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
  bytes = std::min(bytes, kHeapReserveMost);
  if (bytes < kHeapReserveLeast) return 0;
  // The block must come from the heap itself: one above the allocator's
  // mapping threshold would get a mapping of its own and lose its pages
  // when freed. And the heap must not hand the freed top back at once.
  // Both thresholds are raised for the rest of the process: the work the
  // reservation is for then reuses these pages rather than mapping fresh
  // ones for each large vector.
  const size_t room = 2 * kHeapReserveMost;
  static_assert(2 * 2 * kHeapReserveMost < INT_MAX);
  if (mallopt(M_MMAP_THRESHOLD, static_cast<int>(room)) == 0) return 0;
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * room));
  const long page_size = sysconf(_SC_PAGESIZE);
  if (page_size <= 0) return 0;
  void* block = std::malloc(bytes);
  if (block == nullptr) return 0;
  const auto page = static_cast<uintptr_t>(page_size);
  const auto start = reinterpret_cast<uintptr_t>(block);
  const uintptr_t first = (start + page - 1) & ~(page - 1);
  const uintptr_t end = (start + bytes) & ~(page - 1);
  size_t mapped = 0;
  if (end > first && madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0)
    mapped = end - first;
  std::free(block);
  return mapped;
#else
  (void)bytes;
  return 0;
#endif
}

size_t heap_reserve_for_input(size_t input_bytes, size_t tenths_per_byte, size_t besides) {
  // Past the most the reservation is cut anyway; this keeps the sum small.
  input_bytes = std::min(input_bytes, kHeapReserveMost);
  return heap_reserve(input_bytes / 10 * tenths_per_byte + std::min(2 * input_bytes, besides));
}
