#include "bulk_memory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "work_blocks.hpp"

namespace {

TEST(BulkMemory, BulkArraysKeepTheirItemsAcrossTheLargeArraySize) {
  // Growing item by item moves the items from small allocations to large
  // ones and back to the system; filled by workers, then read whole.
  const std::size_t count = 3 * kLargeArrayBytes / sizeof(std::uint64_t) + 5;
  BulkVector<std::uint64_t> grown;
  for (std::uint64_t item = 0; item < count; ++item) grown.push_back(item * 7);
  BulkVector<std::uint64_t> filled(count);
  ForEachBlock(WorkPlan{4, 1024}, count, [&](const WorkBlock& block) {
    for (std::size_t at = block.Begin; at < block.End; ++at) filled[at] = at * 7;
  });
  EXPECT_TRUE(std::equal(grown.begin(), grown.end(), filled.begin(), filled.end()));
  grown.resize(10);
  grown.shrink_to_fit();
  EXPECT_EQ(grown.back(), 63u);
}
TEST(BulkMemory, FreedLargeMemoryServesTheNextLargeArrays) {
  if (!kLargeArraysMapped) GTEST_SKIP() << "large arrays come from the ordinary allocator in this build";
  const std::size_t unit = kLargeArrayBytes;
  // More than anything freed before: fresh memory, which then is the one freed range.
  void* const room = AllocateLarge(64 * unit);
  FreeLarge(room, 64 * unit);

  char* const first = static_cast<char*>(AllocateLarge(3 * unit));
  std::fill_n(first, 3 * unit, 'a');
  FreeLarge(first, 3 * unit);
  // Smaller arrays take the freed memory from the front, each rounded up to whole units.
  char* const front = static_cast<char*>(AllocateLarge(unit + 1));
  char* const next = static_cast<char*>(AllocateLarge(unit));
  EXPECT_EQ(front, first);
  EXPECT_EQ(next, first + 2 * unit);
  EXPECT_EQ(next[unit - 1], 'a');  // the pages stayed in place
  // Freed neighbours join again, whatever order they are freed in.
  FreeLarge(next, unit);
  FreeLarge(front, unit + 1);
  char* const whole = static_cast<char*>(AllocateLarge(64 * unit));
  EXPECT_EQ(whole, first);
  FreeLarge(whole, 64 * unit);

  // An array larger than any freed range gets fresh memory that works whole.
  const std::size_t larger = 65 * unit;
  char* const fresh = static_cast<char*>(AllocateLarge(larger));
  for (std::size_t at = 0; at < larger; at += 4096) fresh[at] = 'b';
  EXPECT_EQ(std::count(fresh, fresh + larger, 'b'), static_cast<std::ptrdiff_t>(larger / 4096));
  FreeLarge(fresh, larger);
}

}  // namespace
