#pragma once
// Work spread over the cores the process may use: a count of items cut into
// blocks, each block handled by one worker. Callers keep one result per block
// and join them in block order, so the outcome never depends on the number
// of workers or on which worker took which block.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <vector>

#include "bulk_memory.hpp"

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

// The parts of all blocks side by side, in block order, each block's part
// copied by a worker. `part(block)` gives a block's vector.
template <typename Block, typename Part>
auto JoinInParallel(const WorkPlan& plan, const std::vector<Block>& blocks, Part part) {
  using Item = typename std::decay_t<decltype(part(blocks.front()))>::value_type;
  std::vector<std::size_t> starts(blocks.size() + 1, 0);
  for (std::size_t index = 0; index < blocks.size(); ++index)
    starts[index + 1] = starts[index] + part(blocks[index]).size();
  BulkVector<Item> joined(starts.back());
  ForEachBlock({plan.Workers, 1}, blocks.size(), [&](const WorkBlock& range) {
    for (std::size_t index = range.Begin; index < range.End; ++index)
      std::copy(part(blocks[index]).begin(), part(blocks[index]).end(),
                joined.begin() + static_cast<std::ptrdiff_t>(starts[index]));
  });
  return joined;
}
