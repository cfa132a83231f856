#include "bulk_memory.hpp"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

namespace {

std::size_t RoundedToLarge(std::size_t bytes) {
  return (bytes + kLargeArrayBytes - 1) / kLargeArrayBytes * kLargeArrayBytes;
}

// Freed large arrays, kept mapped for the next ones: their pages are in
// place already, where a fresh mapping has the kernel fault in and clear
// every page again. In address order, neighbours joined.
struct FreeRange {
  char* At;
  std::size_t Bytes;
};
std::mutex largeLock;
std::vector<FreeRange> freeRanges;

char* MapLarge(std::size_t rounded) {
  // Mapped with room to spare, then cut to a huge-page boundary at both ends.
  void* mapped =
      ::mmap(nullptr, rounded + kLargeArrayBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  char* const start = static_cast<char*>(mapped);
  char* const aligned =
      start + (kLargeArrayBytes - reinterpret_cast<std::uintptr_t>(start) % kLargeArrayBytes) % kLargeArrayBytes;
  if (aligned > start) ::munmap(start, static_cast<std::size_t>(aligned - start));
  if (const std::size_t tail = kLargeArrayBytes - static_cast<std::size_t>(aligned - start); tail > 0)
    ::munmap(aligned + rounded, tail);
  // Only advice: without huge pages the array works the same.
  ::madvise(aligned, rounded, MADV_HUGEPAGE);
  return aligned;
}

}  // namespace

void* AllocateLarge(std::size_t bytes) {
  const std::size_t rounded = RoundedToLarge(bytes);
  const std::lock_guard<std::mutex> guard(largeLock);
  // The smallest freed range that holds the array gives it its front.
  auto best = freeRanges.end();
  for (auto range = freeRanges.begin(); range != freeRanges.end(); ++range)
    if (range->Bytes >= rounded && (best == freeRanges.end() || range->Bytes < best->Bytes)) best = range;
  if (best != freeRanges.end()) {
    char* const at = best->At;
    best->At += rounded;
    best->Bytes -= rounded;
    if (best->Bytes == 0) freeRanges.erase(best);
    return at;
  }
  // None is large enough: the freed ranges go back to the system before a
  // fresh mapping, so that they never add to the memory in use at its peak.
  for (const FreeRange& range : freeRanges) ::munmap(range.At, range.Bytes);
  freeRanges.clear();
  return MapLarge(rounded);
}

void FreeLarge(void* at, std::size_t bytes) {
  FreeRange freed{static_cast<char*>(at), RoundedToLarge(bytes)};
  const std::lock_guard<std::mutex> guard(largeLock);
  auto next = std::lower_bound(freeRanges.begin(), freeRanges.end(), freed.At,
                               [](const FreeRange& range, const char* place) { return range.At < place; });
  if (next != freeRanges.end() && freed.At + freed.Bytes == next->At) {
    freed.Bytes += next->Bytes;
    next = freeRanges.erase(next);
  }
  if (next != freeRanges.begin() && std::prev(next)->At + std::prev(next)->Bytes == freed.At) {
    std::prev(next)->Bytes += freed.Bytes;
    return;
  }
  freeRanges.insert(next, freed);
}

void KeepMidSizeArraysInTheHeap() { ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeArrayBytes)); }

void ReturnFreeHeapMemory() { ::malloc_trim(0); }
