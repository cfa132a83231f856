/*
 * Checks how work is split into blocks and run on several threads, how items are sorted, merged
 * and joined, and how memory for large arrays is reused. Several tests run the same set of plans,
 * over item counts from zero up, and compare with a result that one thread can work out simply.
 * Which thread takes a block is left open, so the checks count visits or look at finished results.
 * Sorting and merging form a chain: the bounds from SortRunsInParallel go to CutMergedOrder, and
 * MergeStretch then merges its stretches one at a time.
 */
#include "parallel_work.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each pair is the number of workers and the fewest items a block may hold when there are several.
// {1, 4096} forces a single block for small counts, while {16, 2} asks for more workers than some
// counts have items.
const WorkPlan kPlans[] = {{1, 1}, {1, 4096}, {2, 1}, {4, 3}, {7, 1}, {16, 2}};

std::string Described(const WorkPlan& plan, std::size_t count) {
  return std::to_string(plan.Workers) + " workers, blocks of " + std::to_string(plan.MinBlockItems) + ", " +
         std::to_string(count) + " items";
}

TEST(ParallelWork, BlocksCoverTheItemsInOrderAndEvenly) {
  for (const WorkPlan& plan : kPlans) {
    for (std::size_t count : {0u, 1u, 2u, 5u, 31u, 100u, 1000u, 12345u}) {
      const std::size_t blocks = BlockCount(plan, count);
      ASSERT_GE(blocks, 1u) << Described(plan, count);
      // At most eight blocks a worker: {7, 1} may cut 12345 items into 56 blocks at the most. No
      // items still give one block, an empty one.
      EXPECT_LE(blocks, std::max<std::size_t>(1, plan.Workers * 8)) << Described(plan, count);
      std::size_t next = 0;
      std::size_t smallest = count;
      std::size_t largest = 0;
      for (std::size_t index = 0; index < blocks; ++index) {
        const WorkBlock block = BlockAt(plan, count, index);
        EXPECT_EQ(block.Index, index);
        EXPECT_EQ(block.Begin, next) << Described(plan, count) << ", block " << index;
        next = block.End;
        smallest = std::min(smallest, block.End - block.Begin);
        largest = std::max(largest, block.End - block.Begin);
      }
      EXPECT_EQ(next, count) << Described(plan, count);
      // Evenly means that block sizes differ by one at most: 100 items in 8 blocks can only be
      // blocks of 12 and 13.
      EXPECT_LE(largest - std::min(smallest, largest), 1u) << Described(plan, count);
      // A lone block may fall short of the minimum, as 5 items under {1, 4096} do.
      if (blocks > 1) {
        EXPECT_GE(smallest, plan.MinBlockItems) << Described(plan, count);
      }
    }
  }
}

TEST(ParallelWork, EveryBlockIsWorkedOnceAndSmallWorkStaysOnTheCallingThread) {
  for (const WorkPlan& plan : kPlans) {
    for (std::size_t count : {0u, 1u, 9u, 500u}) {
      const std::size_t blocks = BlockCount(plan, count);
      // The counters are atomic because blocks may run at the same time. Items are counted apart
      // from blocks, since blocks that are each run once could still overlap or leave a gap.
      std::vector<std::atomic<int>> visits(blocks);
      std::vector<std::atomic<int>> items(count);
      std::atomic<bool> offThread{false};
      const std::thread::id caller = std::this_thread::get_id();
      ForEachBlock(plan, count, [&](const WorkBlock& block) {
        ++visits[block.Index];
        for (std::size_t item = block.Begin; item < block.End; ++item) ++items[item];
        if (std::this_thread::get_id() != caller) offThread = true;
      });
      for (const auto& visit : visits) EXPECT_EQ(visit, 1) << Described(plan, count);
      for (const auto& item : items) EXPECT_EQ(item, 1) << Described(plan, count);
      // Only here is the thread certain. With more workers and blocks the calling thread might
      // still do all the work, so nothing is claimed then.
      if (blocks == 1 || plan.Workers == 1) {
        EXPECT_FALSE(offThread) << Described(plan, count);
      }
    }
  }
}

TEST(ParallelWork, HelpersBlockSignalsAndAWorkWithinAWorkRunsOnItsWorker) {
  // Every signal for the process goes to the calling thread, which holds
  // them back around the steps of a save; work started from within a block
  // runs there, instead of waiting for the helpers that run the outer one.
  const std::thread::id caller = std::this_thread::get_id();
  // Repeated, so that anything one call leaves behind would show in the next.
  for (int round = 0; round < 3; ++round) {
    std::atomic<int> helperBlocks{0};
    std::atomic<int> unblocked{0};
    std::atomic<int> inner{0};
    ForEachBlock({4, 1}, 32, [&](const WorkBlock&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // so that the helpers take blocks too
      if (std::this_thread::get_id() != caller) {
        ++helperBlocks;
        sigset_t mask;
        // With no new set given, this only reads the thread's present mask.
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
          if (!sigismember(&mask, signal)) ++unblocked;
      }
      const std::thread::id worker = std::this_thread::get_id();
      // The inner count grows only for blocks that run on the outer block's own thread. The 32
      // outer blocks times 8 inner ones make 256, which is reached only if every item gets a block
      // of its own at both levels.
      ForEachBlock({4, 1}, 8, [&](const WorkBlock&) {
        if (std::this_thread::get_id() == worker) ++inner;
      });
    });
    EXPECT_GT(helperBlocks, 0) << "round " << round;
    EXPECT_EQ(unblocked, 0) << "round " << round;
    EXPECT_EQ(inner, 32 * 8) << "round " << round;
  }
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  EXPECT_FALSE(sigismember(&mask, SIGINT)) << "the caller's own mask is as it was";
}

TEST(ParallelWork, AWorkersExceptionComesOutOfTheCall) {
  std::atomic<int> started{0};
  EXPECT_THROW(ForEachBlock({4, 1}, 64,
                            [&](const WorkBlock& block) {
                              ++started;
                              if (block.Index == 3) throw std::runtime_error("block 3");
                            }),
               std::runtime_error);
  // Block 3 counts itself before it throws, so four means that three other blocks had started as
  // well. How many more start before the exception stops the work depends on timing, so there is
  // no upper check.
  EXPECT_GE(started, 4);
  // A single block, which runs on the calling thread, must let its exception out with its type
  // unchanged, too.
  EXPECT_THROW(ForEachBlock({1, 1}, 1, [](const WorkBlock&) { throw std::bad_alloc(); }), std::bad_alloc);
}

TEST(ParallelWork, SortsOneRunAWorker) {
  // A fixed seed gives the same items on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (const WorkPlan& plan : kPlans) {
    for (std::size_t count : {0u, 1u, 2u, 17u, 1000u, 4099u}) {
      std::vector<int> items(count);
      // Few distinct values, so that equal items meet at the runs' edges.
      for (int& item : items) item = static_cast<int>(random() % 50);
      std::vector<int> expected = items;
      std::sort(expected.begin(), expected.end());
      std::vector<int> runs = items;
      // Run number i reaches from bounds[i] up to, but not including, bounds[i + 1], so there is
      // one bound more than there are runs. With no items the first and last bound are both 0.
      const std::vector<std::size_t> bounds = SortRunsInParallel(plan, runs, std::less<>());
      EXPECT_LE(bounds.size(), std::max<std::size_t>(plan.Workers, 1) + 1) << "one run a worker";
      ASSERT_EQ(bounds.front(), 0u);
      ASSERT_EQ(bounds.back(), count);
      for (std::size_t run = 0; run + 1 < bounds.size(); ++run)
        EXPECT_TRUE(std::is_sorted(runs.begin() + static_cast<std::ptrdiff_t>(bounds[run]),
                                   runs.begin() + static_cast<std::ptrdiff_t>(bounds[run + 1])))
            << Described(plan, count) << ", run " << run;
      // Sorted runs alone would not show a lost or doubled item; sorting the whole and comparing
      // it with the expected order does.
      std::sort(runs.begin(), runs.end());
      EXPECT_EQ(runs, expected) << "the runs hold the same items, " << Described(plan, count);
    }
  }
}

// The stretches of the merged order, merged one by one and put together,
// give the whole order, and of equal items the earlier run's first.
TEST(ParallelWork, MergesTheRunsStretchByStretch) {
  std::mt19937 random(11);
  struct Item {
    int value;
    std::size_t place;  // in the runs
  };
  // The order looks at the value only, so that the place can tell equal items apart afterwards.
  const auto byValue = [](const Item& a, const Item& b) { return a.value < b.value; };
  for (const WorkPlan& plan : kPlans) {
    for (std::size_t count : {0u, 1u, 2u, 17u, 1000u, 4099u}) {
      // One value makes all items equal, so every cut falls among ties; 1 << 30 makes ties rare.
      for (int values : {1, 3, 50, 1 << 30}) {
        std::vector<Item> items(count);
        for (Item& item : items) item.value = static_cast<int>(random() % static_cast<unsigned>(values));
        const std::vector<std::size_t> bounds = SortRunsInParallel(plan, items, byValue);
        // Numbered after the sort, because the order to keep among equal items is that of the
        // runs: an item of an earlier run has the smaller place.
        for (std::size_t place = 0; place < count; ++place) items[place].place = place;
        for (std::size_t cuts : {1u, 2u, 7u, 64u}) {
          const std::string described = Described(plan, count) + ", " + std::to_string(values) + " values, " +
                                        std::to_string(cuts) + " cuts";
          // The number of cuts is an upper limit. One item asked for in 64 stretches comes back as
          // one, since several stretches may not include an empty one.
          const std::vector<MergedStretch> stretches = CutMergedOrder(items, bounds, cuts, byValue);
          ASSERT_GE(stretches.size(), 1u) << described;
          EXPECT_LE(stretches.size(), cuts) << described;
          std::vector<Item> merged;
          std::size_t announced = 0;
          for (const MergedStretch& stretch : stretches) {
            if (stretches.size() > 1) {
              EXPECT_GT(StretchItems(stretch), 0u) << described;
            }
            const std::size_t before = merged.size();
            // The first function is told of each item and the second receives the items in merged
            // order. Only the number of announcements is checked, not when they come.
            MergeStretch(
                items, stretch, byValue, [&announced](const Item&) { ++announced; },
                [&merged](const Item& item) { merged.push_back(item); });
            EXPECT_EQ(merged.size() - before, StretchItems(stretch)) << described;
          }
          EXPECT_EQ(announced, count) << "every item is announced once, " << described;
          ASSERT_EQ(merged.size(), count) << described;
          for (std::size_t at = 1; at < merged.size(); ++at) {
            ASSERT_LE(merged[at - 1].value, merged[at].value) << described << ", at " << at;
            // Places must rise strictly among equal values, which also catches an item merged
            // twice.
            if (merged[at - 1].value == merged[at].value) {
              ASSERT_LT(merged[at - 1].place, merged[at].place) << described << ", at " << at;
            }
          }
        }
      }
    }
  }
}

TEST(ParallelWork, JoinsTheBlocksPartsInBlockOrder) {
  const std::vector<std::vector<int>> blocks = {{1, 2}, {}, {3}, {}, {4, 5, 6}, {}};
  for (const WorkPlan& plan : kPlans) {
    // The return type auto& hands out the block itself; without it the lambda would return a copy.
    // The empty blocks, one of them last, must add nothing and shift nothing.
    const auto joined = JoinInParallel(plan, blocks, [](const std::vector<int>& block) -> auto& { return block; });
    EXPECT_EQ(std::vector<int>(joined.begin(), joined.end()), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  }
  const std::vector<std::vector<int>> none;
  EXPECT_TRUE(JoinInParallel(WorkPlan{4, 1}, none, [](const std::vector<int>& block) -> auto& { return block; }).empty());
}

TEST(ParallelWork, BulkArraysKeepTheirItemsAcrossTheLargeArraySize) {
  // Growing item by item moves the items from small allocations to large
  // ones and back to the system; filled by workers, then read whole.
  const std::size_t count = 3 * kLargeArrayBytes / sizeof(std::uint64_t) + 5;
  BulkVector<std::uint64_t> grown;
  for (std::uint64_t item = 0; item < count; ++item) grown.push_back(item * 7);
  BulkVector<std::uint64_t> filled(count);
  // The array has its full size beforehand and each worker writes only its own block's items, so
  // no lock is needed.
  ForEachBlock(WorkPlan{4, 1024}, count, [&](const WorkBlock& block) {
    for (std::size_t at = block.Begin; at < block.End; ++at) filled[at] = at * 7;
  });
  EXPECT_TRUE(std::equal(grown.begin(), grown.end(), filled.begin(), filled.end()));
  // Items 0 to 9 remain, the last being 9 * 7 = 63. Shrinking asks for a small allocation, so they
  // may have to move out of the large one.
  grown.resize(10);
  grown.shrink_to_fit();
  EXPECT_EQ(grown.back(), 63u);
}

TEST(ParallelWork, FreedLargeMemoryServesTheNextLargeArrays) {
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
  // The first array, of one unit and a byte, takes units 0 and 1, so the next begins at unit 2.
  // Its last byte is the last of the three units filled with 'a' above.
  EXPECT_EQ(front, first);
  EXPECT_EQ(next, first + 2 * unit);
  EXPECT_EQ(next[unit - 1], 'a');  // the pages stayed in place
  // Freed neighbours join again, whatever order they are freed in.
  FreeLarge(next, unit);
  FreeLarge(front, unit + 1);
  // 64 units fit at the old address only if units 0 to 1, unit 2 and the untouched rest have
  // become one range again.
  char* const whole = static_cast<char*>(AllocateLarge(64 * unit));
  EXPECT_EQ(whole, first);
  FreeLarge(whole, 64 * unit);

  // An array larger than any freed range gets fresh memory that works whole.
  const std::size_t larger = 65 * unit;
  char* const fresh = static_cast<char*>(AllocateLarge(larger));
  for (std::size_t at = 0; at < larger; at += 4096) fresh[at] = 'b';
  // Counting over all bytes, not just those written, also shows that no other byte holds a 'b'.
  EXPECT_EQ(std::count(fresh, fresh + larger, 'b'), static_cast<std::ptrdiff_t>(larger / 4096));
  FreeLarge(fresh, larger);
}

TEST(ParallelWork, TheMachinesWorkersAreTheCoresTheProcessMayUse) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(MachineWorkPlan().Workers, static_cast<unsigned>(CPU_COUNT(&allowed)));

  // Limited to one core, as under `taskset -c N`: one worker.
  int first = 0;
  while (!CPU_ISSET(first, &allowed)) ++first;
  // The lowest core in the allowed set is used, as core 0 itself may not be in it.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned limited = MachineWorkPlan().Workers;
  // The full set is restored before the result is compared. Threads inherit the set of the thread
  // that starts them, so later helpers would otherwise share one core.
  ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(limited, 1u);
}

}  // namespace
