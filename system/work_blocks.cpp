#include "work_blocks.hpp"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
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

WorkBlock BlockAt(const WorkPlan& plan, std::size_t count, std::size_t index) {
  const std::size_t blocks = BlockCount(plan, count);
  // Spread the remainder over the first blocks, so that sizes differ by one at most.
  const std::size_t size = count / blocks;
  const std::size_t larger = count % blocks;
  const auto start = [&](std::size_t at) { return at * size + std::min(at, larger); };
  return {index, start(index), start(index + 1)};
}

namespace {

// Helper threads kept for the whole run: starting threads anew for every
// call costs more than a small input's work. Each call hands them one task,
// which they and the caller run until the blocks are taken. They block
// every signal, so that a signal for the process reaches the main thread,
// which holds signals back around the steps of a save.
class Helpers {
 public:
  // Runs `task` on the caller and on up to `wanted` helpers; returns once
  // every run of it has returned. A call while another one is under way
  // (from within a task, say) runs `task` on its caller alone.
  void Run(std::size_t wanted, const std::function<void()>& task) {
    std::unique_lock<std::mutex> guard(lock_);
    if (task_ != nullptr) {
      guard.unlock();
      task();
      return;
    }
    StartUpTo(wanted);
    task_ = &task;
    wanted_ = std::min(wanted, threads_);
    ++generation_;
    guard.unlock();
    wake_.notify_all();
    task();
    guard.lock();
    // The blocks are all taken: helpers not started on the task by now are not needed.
    wanted_ = 0;
    done_.wait(guard, [this] { return running_ == 0; });
    task_ = nullptr;
  }

 private:
  void StartUpTo(std::size_t wanted) {
    sigset_t all;
    sigset_t before;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);  // the new threads start with every signal blocked
    try {
      for (; threads_ < wanted; ++threads_) std::thread([this] { Serve(); }).detach();
    } catch (const std::system_error&) {
      // No further thread to be had: the ones running share the blocks.
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }

  void Serve() {
    std::unique_lock<std::mutex> guard(lock_);
    for (std::size_t seen = 0;;) {
      wake_.wait(guard, [&] { return generation_ != seen; });
      seen = generation_;
      if (wanted_ == 0) continue;
      --wanted_;
      ++running_;
      const std::function<void()>& task = *task_;
      guard.unlock();
      task();
      guard.lock();
      if (--running_ == 0 && wanted_ == 0) done_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::size_t threads_ = 0;  // started, each waiting for tasks until the process ends
  const std::function<void()>* task_ = nullptr;
  std::size_t generation_ = 0;  // of the latest task
  std::size_t wanted_ = 0;      // helpers still to start on the task
  std::size_t running_ = 0;     // helpers running it
};

// Never destroyed: its threads wait on it until the process ends.
Helpers& SharedHelpers() {
  static Helpers* const kHelpers = new Helpers;
  return *kHelpers;
}

}  // namespace

void ForEachBlock(const WorkPlan& plan, std::size_t count, const std::function<void(const WorkBlock&)>& work) {
  const std::size_t blocks = BlockCount(plan, count);
  const std::size_t threads = std::min<std::size_t>(std::max<unsigned>(plan.Workers, 1), blocks);
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  const std::function<void()> takeBlocks = [&] {
    try {
      for (std::size_t index; (index = next.fetch_add(1)) < blocks;) work(BlockAt(plan, count, index));
    } catch (...) {
      next = blocks;  // the other workers take no further block
      const std::lock_guard<std::mutex> guard(failureLock);
      if (!failure) failure = std::current_exception();
    }
  };
  if (threads > 1) {
    SharedHelpers().Run(threads - 1, takeBlocks);
  } else {
    takeBlocks();
  }
  if (failure) std::rethrow_exception(failure);
}
