#pragma once
// Work spread over the cores the process may use: a count of items cut into
// blocks, each block handled by one worker. Callers keep one result per block
// and join them in block order, so the outcome never depends on the number
// of workers or on which worker took which block.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "address_sanitizer.hpp"

struct WorkPlan {
  unsigned Workers = 1;           // threads, the calling one included
  std::size_t MinBlockItems = 1;  // a block holds at least this many items, the last one excepted
};

// As many workers as the process may run on (so `taskset` limits them) and
// blocks large enough that a small input runs on the calling thread alone.
WorkPlan MachineWorkPlan();

// Makes MachineWorkPlan give `plan` from now on, so that a test can run a
// whole program on tiny blocks and several workers, whatever the machine.
void ForceMachineWorkPlan(const WorkPlan& plan);

struct WorkBlock {
  std::size_t Index = 0;
  std::size_t Begin = 0;
  std::size_t End = 0;
};

// The blocks that ForEachBlock cuts [0, count) into: at most 8 a worker, so
// that unequal blocks even out, and at least one.
std::size_t BlockCount(const WorkPlan& plan, std::size_t count);
WorkBlock BlockAt(const WorkPlan& plan, std::size_t count, std::size_t index);

// Calls `work` once for every block, on up to plan.Workers threads; with one
// block no thread is started. An exception thrown by `work` comes back out
// of ForEachBlock once every worker has stopped.
void ForEachBlock(const WorkPlan& plan, std::size_t count, const std::function<void(const WorkBlock&)>& work);

// Memory for a large array read at random places: in huge pages where the
// system gives them, which spares most of the address-translation misses.
// A freed array's memory stays mapped for the next large arrays, whose pages
// then need no faulting in and clearing; it goes back to the system as soon
// as an array needs more than any freed range holds. Throws std::bad_alloc
// when there is none.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* at, std::size_t bytes);
inline constexpr std::size_t kLargeArrayBytes = std::size_t{2} << 20;

// Arrays smaller than the large ones come from the C library's heap, never
// from a mapping of their own. Each mapping and unmapping makes every worker
// of the process wait (for the lock of its address space, and while each
// core's address translations are cleared), and a phase that fills an array
// a block, side by side, would otherwise do so hundreds of times. Call once,
// before the first such phase.
void KeepMidSizeArraysInTheHeap();
// Gives the heap's free memory back to the system, so that arrays freed in
// the heap do not add to the memory in use while the next phase allocates
// its own. Call where many of them have just been freed.
void ReturnFreeHeapMemory();

// AddressSanitizer watches only what the ordinary allocator hands out, so a
// build with it takes large arrays from there too.
inline constexpr bool kLargeArraysMapped = !kAddressSanitizer;

// Leaves new items of trivial types uninitialised, so that a large array is
// first touched (its pages faulted in) by the workers that fill it, side by
// side, instead of by one thread that zeroes it. Large arrays take
// AllocateLarge where kLargeArraysMapped.
template <typename Item>
struct UninitialisedAllocator : std::allocator<Item> {
  template <typename Other>
  struct rebind {
    using other = UninitialisedAllocator<Other>;
  };
  UninitialisedAllocator() = default;
  template <typename Other>
  UninitialisedAllocator(const UninitialisedAllocator<Other>&) noexcept {}
  Item* allocate(std::size_t count) {
    if (!kLargeArraysMapped || count * sizeof(Item) < kLargeArrayBytes) return std::allocator<Item>::allocate(count);
    return static_cast<Item*>(AllocateLarge(count * sizeof(Item)));
  }
  void deallocate(Item* at, std::size_t count) noexcept {
    if (!kLargeArraysMapped || count * sizeof(Item) < kLargeArrayBytes)
      return std::allocator<Item>::deallocate(at, count);
    FreeLarge(at, count * sizeof(Item));
  }
  template <typename Other>
  void construct(Other* at) noexcept(std::is_nothrow_default_constructible_v<Other>) {
    ::new (static_cast<void*>(at)) Other;
  }
  template <typename Other, typename... Args>
  void construct(Other* at, Args&&... args) {
    ::new (static_cast<void*>(at)) Other(std::forward<Args>(args)...);
  }
};
template <typename Item>
using BulkVector = std::vector<Item, UninitialisedAllocator<Item>>;

// The parts of all blocks side by side, in block order, each block's part
// copied by a worker. `part(block)` gives a block's vector.
template <typename Block, typename Part>
auto JoinInParallel(const WorkPlan& plan, const std::vector<Block>& blocks, Part part) {
  using Item = typename std::decay_t<decltype(part(blocks.front()))>::value_type;
  std::vector<std::size_t> starts(blocks.size() + 1, 0);
  for (std::size_t index = 0; index < blocks.size(); ++index) starts[index + 1] = starts[index] + part(blocks[index]).size();
  BulkVector<Item> joined(starts.back());
  ForEachBlock({plan.Workers, 1}, blocks.size(), [&](const WorkBlock& range) {
    for (std::size_t index = range.Begin; index < range.End; ++index)
      std::copy(part(blocks[index]).begin(), part(blocks[index]).end(), joined.begin() + static_cast<std::ptrdiff_t>(starts[index]));
  });
  return joined;
}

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
    std::size_t next;
    std::size_t end;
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
    if (less(items[b.next], items[a.next])) return true;
    return !less(items[a.next], items[b.next]) && b.next < a.next;
  };
  std::make_heap(heap.begin(), heap.end(), later);
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), later);
    Cursor& least = heap.back();
    visit(items[least.next]);
    if (least.next + kAheadItems < least.end) ahead(items[least.next + kAheadItems]);
    if (++least.next == least.end) {
      heap.pop_back();
    } else {
      std::push_heap(heap.begin(), heap.end(), later);
    }
  }
}
