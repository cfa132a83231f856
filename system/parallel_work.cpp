#include "parallel_work.hpp"

#include <sched.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kBlocksPerWorker = 8;
constexpr std::size_t kMachineMinBlockItems = 4096;

unsigned UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return static_cast<unsigned>(std::max(CPU_COUNT(&cores), 1));
}

std::optional<WorkPlan> forcedPlan;

}  // namespace

WorkPlan MachineWorkPlan() { return forcedPlan ? *forcedPlan : WorkPlan{UsableCores(), kMachineMinBlockItems}; }

void ForceMachineWorkPlan(const WorkPlan& plan) { forcedPlan = plan; }

std::size_t BlockCount(const WorkPlan& plan, std::size_t count) {
  const std::size_t minItems = std::max<std::size_t>(plan.MinBlockItems, 1);
  const std::size_t most = std::max<std::size_t>(plan.Workers, 1) * kBlocksPerWorker;
  return std::clamp<std::size_t>(count / minItems, 1, most);
}

std::size_t RoundedToLarge(std::size_t bytes) {
  return (bytes + kLargeArrayBytes - 1) / kLargeArrayBytes * kLargeArrayBytes;
}

namespace {

// Freed large arrays, kept mapped for the next ones: their pages are in
// place already, where a fresh mapping has the kernel fault in and clear
// every page again. In address order, neighbours joined.
struct FreeRange {
  char* at;
  std::size_t bytes;
};
std::mutex largeLock;
std::vector<FreeRange> freeRanges;

char* MapLarge(std::size_t rounded) {
  // Mapped with room to spare, then cut to a huge-page boundary at both ends.
  void* mapped = ::mmap(nullptr, rounded + kLargeArrayBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  char* const start = static_cast<char*>(mapped);
  char* const aligned = start + (kLargeArrayBytes - reinterpret_cast<std::uintptr_t>(start) % kLargeArrayBytes) % kLargeArrayBytes;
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
    if (range->bytes >= rounded && (best == freeRanges.end() || range->bytes < best->bytes)) best = range;
  if (best != freeRanges.end()) {
    char* const at = best->at;
    best->at += rounded;
    best->bytes -= rounded;
    if (best->bytes == 0) freeRanges.erase(best);
    return at;
  }
  // None is large enough: the freed ranges go back to the system before a
  // fresh mapping, so that they never add to the memory in use at its peak.
  for (const FreeRange& range : freeRanges) ::munmap(range.at, range.bytes);
  freeRanges.clear();
  return MapLarge(rounded);
}

void FreeLarge(void* at, std::size_t bytes) {
  FreeRange freed{static_cast<char*>(at), RoundedToLarge(bytes)};
  const std::lock_guard<std::mutex> guard(largeLock);
  auto next = std::lower_bound(freeRanges.begin(), freeRanges.end(), freed.at,
                               [](const FreeRange& range, const char* place) { return range.at < place; });
  if (next != freeRanges.end() && freed.at + freed.bytes == next->at) {
    freed.bytes += next->bytes;
    next = freeRanges.erase(next);
  }
  if (next != freeRanges.begin() && std::prev(next)->at + std::prev(next)->bytes == freed.at) {
    std::prev(next)->bytes += freed.bytes;
    return;
  }
  freeRanges.insert(next, freed);
}

WorkBlock BlockAt(const WorkPlan& plan, std::size_t count, std::size_t index) {
  const std::size_t blocks = BlockCount(plan, count);
  // Spread the remainder over the first blocks, so that sizes differ by one at most.
  const std::size_t size = count / blocks;
  const std::size_t larger = count % blocks;
  const auto start = [&](std::size_t at) { return at * size + std::min(at, larger); };
  return {index, start(index), start(index + 1)};
}

void ForEachBlock(const WorkPlan& plan, std::size_t count, const std::function<void(const WorkBlock&)>& work) {
  const std::size_t blocks = BlockCount(plan, count);
  const std::size_t threads = std::min<std::size_t>(std::max<unsigned>(plan.Workers, 1), blocks);
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  const auto takeBlocks = [&] {
    try {
      for (std::size_t index; (index = next.fetch_add(1)) < blocks;) work(BlockAt(plan, count, index));
    } catch (...) {
      next = blocks;  // the other workers take no further block
      const std::lock_guard<std::mutex> guard(failureLock);
      if (!failure) failure = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> helpers;
    try {
      for (std::size_t helper = 1; helper < threads; ++helper) helpers.emplace_back(takeBlocks);
    } catch (const std::system_error&) {
      // No further thread to be had: the ones running share the blocks.
    }
    takeBlocks();
  }
  if (failure) std::rethrow_exception(failure);
}
