#pragma once
// Sorting side by side: the items sorted in one run a worker, the runs'
// merged order cut into stretches that workers merge side by side.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "work_blocks.hpp"

// Sorts the items in one run a worker, side by side, each run by
// `sortRun(first, last)` on iterators of `items`; returns where the runs
// start, and the end of the items.
template <typename Items, typename SortRun>
std::vector<std::size_t> SortRunsInParallelWith(const WorkPlan& plan, Items& items, SortRun sortRun) {
  const std::size_t workers = std::max<unsigned>(plan.Workers, 1);
  const WorkPlan oneRunEach{plan.Workers, std::max(plan.MinBlockItems, (items.size() + workers - 1) / workers)};
  std::vector<std::size_t> bounds;
  for (std::size_t index = 0; index < BlockCount(oneRunEach, items.size()); ++index)
    bounds.push_back(BlockAt(oneRunEach, items.size(), index).Begin);
  bounds.push_back(items.size());
  ForEachBlock(oneRunEach, items.size(), [&](const WorkBlock& block) {
    sortRun(items.begin() + static_cast<std::ptrdiff_t>(block.Begin),
            items.begin() + static_cast<std::ptrdiff_t>(block.End));
  });
  return bounds;
}

// The same, each run sorted by `less`.
template <typename Items, typename Less>
std::vector<std::size_t> SortRunsInParallel(const WorkPlan& plan, Items& items, Less less) {
  return SortRunsInParallelWith(plan, items, [&less](auto first, auto last) { std::sort(first, last, less); });
}

// A stretch of the sorted runs' merged order: from each run, the items from
// From[run] up to To[run].
struct MergedStretch {
  std::vector<std::size_t> From;
  std::vector<std::size_t> To;
};

// Cuts the merged order of the sorted runs (`bounds` as SortRunsInParallel
// gives them) into at most `count` consecutive stretches, and at least one,
// so that workers can merge them side by side. Each cut falls before the
// first item of every run that is not less than a splitter; the splitters are
// spread evenly over samples of every run, so the stretches come out of
// similar size.
template <typename Items, typename Less>
std::vector<MergedStretch> CutMergedOrder(const Items& items, const std::vector<std::size_t>& bounds, std::size_t count,
                                          Less less) {
  const std::size_t runs = bounds.size() - 1;
  count = std::max<std::size_t>(count, 1);
  std::vector<std::size_t> samples;  // positions of items
  for (std::size_t run = 0; run < runs; ++run) {
    const std::size_t length = bounds[run + 1] - bounds[run];
    for (std::size_t sample = 1; sample < count && sample * length / count < length; ++sample)
      samples.push_back(bounds[run] + sample * length / count);
  }
  std::sort(samples.begin(), samples.end(), [&](std::size_t a, std::size_t b) { return less(items[a], items[b]); });
  std::vector<MergedStretch> stretches;
  std::vector<std::size_t> from(bounds.begin(), bounds.end() - 1);
  for (std::size_t cut = 1; cut < count && !samples.empty(); ++cut) {
    const auto& splitter = items[samples[cut * samples.size() / count]];
    std::vector<std::size_t> to(runs);
    for (std::size_t run = 0; run < runs; ++run)
      to[run] = static_cast<std::size_t>(std::lower_bound(items.begin() + static_cast<std::ptrdiff_t>(from[run]),
                                                          items.begin() + static_cast<std::ptrdiff_t>(bounds[run + 1]),
                                                          splitter, less) -
                                         items.begin());
    if (to == from) continue;
    stretches.push_back({from, to});
    from = std::move(to);
  }
  stretches.push_back({from, std::vector<std::size_t>(bounds.begin() + 1, bounds.end())});
  return stretches;
}

// The number of items in the stretch.
inline std::size_t StretchItems(const MergedStretch& stretch) {
  std::size_t items = 0;
  for (std::size_t run = 0; run < stretch.From.size(); ++run) items += stretch.To[run] - stretch.From[run];
  return items;
}

// Hands the items of the stretch to `visit` in the order of `less`; of equal
// items, the one of the earlier run comes first. `ahead(item)` learns of each
// item once, a few items of its run before it is visited (to start loading
// what the visit will read).
template <typename Items, typename Less, typename Ahead, typename Visit>
void MergeStretch(const Items& items, const MergedStretch& stretch, Less less, Ahead ahead, Visit visit) {
  struct Cursor {
    std::size_t Next;
    std::size_t End;
  };
  constexpr std::size_t kAheadItems = 8;
  std::vector<Cursor> heap;
  for (std::size_t run = 0; run < stretch.From.size(); ++run)
    if (stretch.From[run] < stretch.To[run]) {
      heap.push_back({stretch.From[run], stretch.To[run]});
      for (std::size_t at = stretch.From[run]; at < std::min(stretch.From[run] + kAheadItems, stretch.To[run]); ++at)
        ahead(items[at]);
    }
  // A heap of the runs with the least first item on top; the runs lie in
  // order, so of equal items the one at the lower place comes first.
  const auto later = [&](const Cursor& a, const Cursor& b) {
    if (less(items[b.Next], items[a.Next])) return true;
    return !less(items[a.Next], items[b.Next]) && b.Next < a.Next;
  };
  std::make_heap(heap.begin(), heap.end(), later);
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), later);
    Cursor& least = heap.back();
    visit(items[least.Next]);
    if (least.Next + kAheadItems < least.End) ahead(items[least.Next + kAheadItems]);
    if (++least.Next == least.End) {
      heap.pop_back();
    } else {
      std::push_heap(heap.begin(), heap.end(), later);
    }
  }
}
