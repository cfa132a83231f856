/*
 * Checks how work is cut into blocks, spread over threads and put together again. A plan and an
 * item count fix the blocks; ForEachBlock calls a function for each of them, on the calling thread
 * and on helpers, and returns or throws when the work is over. Functions given to it can run at
 * the same time, so the counters they share here are atomic, and the counts are compared only
 * after the call has ended.
 */
#include "work_blocks.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "work_plans.hpp"

namespace {

TEST(WorkBlocks, BlocksCoverTheItemsInOrderAndEvenly) {
  for (const WorkPlan& plan : kPlans) {
    for (std::size_t count : {0u, 1u, 2u, 5u, 31u, 100u, 1000u, 12345u}) {
      const std::size_t blocks = BlockCount(plan, count);
      ASSERT_GE(blocks, 1u) << Described(plan, count);
      // At most 8 blocks a worker: 4 workers give up to 32. The smallest block size can lower
      // that, as 31 items in blocks of at least 3 allow no more than 10.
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
      // The inner minimum keeps the unsigned difference from wrapping round.
      EXPECT_LE(largest - std::min(smallest, largest), 1u) << Described(plan, count);
      // A single block may be smaller than the plan's minimum, such as 1 item under a minimum of
      // 4096.
      if (blocks > 1) {
        EXPECT_GE(smallest, plan.MinBlockItems) << Described(plan, count);
      }
    }
  }
}
TEST(WorkBlocks, EveryBlockIsWorkedOnceAndSmallWorkStaysOnTheCallingThread) {
  for (const WorkPlan& plan : kPlans) {
    for (std::size_t count : {0u, 1u, 9u, 500u}) {
      const std::size_t blocks = BlockCount(plan, count);
      // Sized once and never grown, because atomics cannot be moved. A count of 0 still has one
      // block, which must be visited with an empty range.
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
      if (blocks == 1 || plan.Workers == 1) {
        EXPECT_FALSE(offThread) << Described(plan, count);
      }
    }
  }
}
TEST(WorkBlocks, HelpersBlockSignalsAndAWorkWithinAWorkRunsOnItsWorker) {
  // Every signal for the process goes to the calling thread, which holds
  // them back around the steps of a save; work started from within a block
  // runs there, instead of waiting for the helpers that run the outer one.
  const std::thread::id caller = std::this_thread::get_id();
  for (int round = 0; round < 3; ++round) {
    std::atomic<int> helperBlocks{0};
    std::atomic<int> unblocked{0};
    std::atomic<int> inner{0};
    // 32 items is the most that 4 workers take as blocks of one item each, at 8 blocks a worker.
    ForEachBlock({4, 1}, 32, [&](const WorkBlock&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // so that the helpers take blocks too
      if (std::this_thread::get_id() != caller) {
        ++helperBlocks;
        sigset_t mask;
        // With a null set the call changes nothing and only reads the thread's mask.
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
          if (!sigismember(&mask, signal)) ++unblocked;
      }
      const std::thread::id worker = std::this_thread::get_id();
      // The inner plan asks for 4 workers as well, yet its 8 blocks must all run on the thread of
      // the outer block. That makes 32 * 8 = 256 for the round.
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
TEST(WorkBlocks, AWorkersExceptionComesOutOfTheCall) {
  std::atomic<int> started{0};
  EXPECT_THROW(ForEachBlock({4, 1}, 64,
                            [&](const WorkBlock& block) {
                              ++started;
                              if (block.Index == 3) throw std::runtime_error("block 3");
                            }),
               std::runtime_error);
  // Blocks 0 to 2 are expected to start before block 3 throws. How many more start depends on
  // timing, so only the lower limit is checked.
  EXPECT_GE(started, 4);
  // One block on one worker runs on the calling thread, and the exception must keep its type there
  // too.
  EXPECT_THROW(ForEachBlock({1, 1}, 1, [](const WorkBlock&) { throw std::bad_alloc(); }), std::bad_alloc);
}
TEST(WorkBlocks, JoinsTheBlocksPartsInBlockOrder) {
  const std::vector<std::vector<int>> blocks = {{1, 2}, {}, {3}, {}, {4, 5, 6}, {}};
  for (const WorkPlan& plan : kPlans) {
    // The function returns a reference to a block's part, so the parts are not copied before the
    // join. Empty parts in the middle and at the end must leave no gap.
    const auto joined = JoinInParallel(
        plan, blocks, [](const std::vector<int>& block) -> auto& { return block; });
    EXPECT_EQ(std::vector<int>(joined.begin(), joined.end()), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  }
  // No blocks at all is a case of its own and gives an empty result.
  const std::vector<std::vector<int>> none;
  EXPECT_TRUE(JoinInParallel(
                  WorkPlan{4, 1}, none, [](const std::vector<int>& block) -> auto& { return block; })
                  .empty());
}
TEST(WorkBlocks, TheMachinesWorkersAreTheCoresTheProcessMayUse) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(MachineWorkPlan().Workers, static_cast<unsigned>(CPU_COUNT(&allowed)));

  // Limited to one core, as under `taskset -c N`: one worker.
  int first = 0;
  while (!CPU_ISSET(first, &allowed)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  // The first argument 0 means the calling thread. The second MachineWorkPlan must see the new
  // mask, so the number of workers cannot be kept from the first call.
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned limited = MachineWorkPlan().Workers;
  // The old mask is put back before the result is compared, so that later tests get their cores
  // again.
  ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(limited, 1u);
}

}  // namespace
