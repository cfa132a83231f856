/*
 * Checks a parallel merge sort in its two steps, each against a plain check of the whole result.
 * SortRunsInParallel sorts a vector in place into consecutive sorted runs and returns their
 * bounds; CutMergedOrder divides the merged order of those runs into stretches, and MergeStretch
 * puts out one stretch at a time. The bounds tie the steps together, so the items must keep their
 * places between the sort and the merge. The generators have fixed seeds, so a failure comes back
 * with the same data.
 */
#include "sorted_runs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "work_plans.hpp"

namespace {

TEST(SortedRuns, SortsOneRunAWorker) {
  std::mt19937 random(7);
  for (const WorkPlan& plan : kPlans) {
    for (std::size_t count : {0u, 1u, 2u, 17u, 1000u, 4099u}) {
      std::vector<int> items(count);
      // Few distinct values, so that equal items meet at the runs' edges.
      for (int& item : items) item = static_cast<int>(random() % 50);
      std::vector<int> expected = items;
      std::sort(expected.begin(), expected.end());
      std::vector<int> runs = items;
      const std::vector<std::size_t> bounds = SortRunsInParallel(plan, runs, std::less<>());
      // The bounds hold one entry more than there are runs, so a plan of 4 workers gives at most
      // 5.
      EXPECT_LE(bounds.size(), std::max<std::size_t>(plan.Workers, 1) + 1) << "one run a worker";
      // These two stop the test on failure, because the loop below uses the bounds as offsets into
      // the vector. For a count of 0 both ends are 0.
      ASSERT_EQ(bounds.front(), 0u);
      ASSERT_EQ(bounds.back(), count);
      for (std::size_t run = 0; run + 1 < bounds.size(); ++run)
        EXPECT_TRUE(std::is_sorted(runs.begin() + static_cast<std::ptrdiff_t>(bounds[run]),
                                   runs.begin() + static_cast<std::ptrdiff_t>(bounds[run + 1])))
            << Described(plan, count) << ", run " << run;
      std::sort(runs.begin(), runs.end());
      EXPECT_EQ(runs, expected) << "the runs hold the same items, " << Described(plan, count);
    }
  }
}
// The stretches of the merged order, merged one by one and put together,
// give the whole order, and of equal items the earlier run's first.
TEST(SortedRuns, MergesTheRunsStretchByStretch) {
  std::mt19937 random(11);
  struct Item {
    int Value;
    std::size_t Place;  // in the runs
  };
  const auto byValue = [](const Item& a, const Item& b) { return a.Value < b.Value; };
  for (const WorkPlan& plan : kPlans) {
    for (std::size_t count : {0u, 1u, 2u, 17u, 1000u, 4099u}) {
      // With 1 value every item is equal and the merged order rests on Place alone; with 1 << 30
      // equal items are rare.
      for (int values : {1, 3, 50, 1 << 30}) {
        std::vector<Item> items(count);
        for (Item& item : items) item.Value = static_cast<int>(random() % static_cast<unsigned>(values));
        const std::vector<std::size_t> bounds = SortRunsInParallel(plan, items, byValue);
        // Place is set after the sort, so it is the position in the runs and not in the input. The
        // comparison ignores it, which leaves it free to show how the merge orders equal items.
        for (std::size_t place = 0; place < count; ++place) items[place].Place = place;
        for (std::size_t cuts : {1u, 2u, 7u, 64u}) {
          const std::string described =
              Described(plan, count) + ", " + std::to_string(values) + " values, " + std::to_string(cuts) + " cuts";
          const std::vector<MergedStretch> stretches = CutMergedOrder(items, bounds, cuts, byValue);
          ASSERT_GE(stretches.size(), 1u) << described;
          EXPECT_LE(stretches.size(), cuts) << described;
          std::vector<Item> merged;
          std::size_t announced = 0;
          for (const MergedStretch& stretch : stretches) {
            // A single stretch may be empty, as it is for a count of 0. Several must each hold
            // something, so 2 items cut 64 ways give at most 2 stretches.
            if (stretches.size() > 1) {
              EXPECT_GT(StretchItems(stretch), 0u) << described;
            }
            const std::size_t before = merged.size();
            MergeStretch(
                items, stretch, byValue, [&announced](const Item&) { ++announced; },
                [&merged](const Item& item) { merged.push_back(item); });
            EXPECT_EQ(merged.size() - before, StretchItems(stretch)) << described;
          }
          EXPECT_EQ(announced, count) << "every item is announced once, " << described;
          ASSERT_EQ(merged.size(), count) << described;
          for (std::size_t at = 1; at < merged.size(); ++at) {
            ASSERT_LE(merged[at - 1].Value, merged[at].Value) << described << ", at " << at;
            if (merged[at - 1].Value == merged[at].Value) {
              // The strict comparison also catches an item that was merged twice in a row.
              ASSERT_LT(merged[at - 1].Place, merged[at].Place) << described << ", at " << at;
            }
          }
        }
      }
    }
  }
}

}  // namespace
