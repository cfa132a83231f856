#include "standard_output.hpp"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "exit_codes.hpp"
#include "write_all.hpp"

namespace {

constexpr std::size_t kFlushThreshold = 1 << 16;

constexpr long kCountInterval = 1'000'000'000 / 30;  // nanoseconds

std::string pending;
bool discardOnFailure = false;
bool failed = false;
std::string countNotShown;  // on a terminal: the newest count, not written yet
long long countShownAt = 0;  // nanoseconds, coarse clock

bool OutputIsTerminal() {
  static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  return terminal;
}

long long CoarseNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// A count held back goes out before whatever follows it.
void ReleaseCount() {
  if (countNotShown.empty()) return;
  pending.append(countNotShown);
  countNotShown.clear();
}

}  // namespace

void FlushOut() {
  ReleaseCount();
  const bool written = WriteAll(1, pending);
  pending.clear();
  if (!written) failed = true;
  if (written || discardOnFailure) return;
  // Whatever still writes on the way out (the console's last rows) is dropped.
  discardOnFailure = true;
  std::exit(kWriteFailed);
}

void WriteOut(std::string_view text) {
  ReleaseCount();
  pending.append(text);
  if (pending.size() >= kFlushThreshold) FlushOut();
}

void WriteOutLine(std::string_view text) {
  ReleaseCount();
  pending.append(text);
  pending.push_back('\n');
  if (pending.size() >= kFlushThreshold) FlushOut();
}

void DiscardOutputOnFailure() { discardOnFailure = true; }

bool OutputFailed() { return failed; }

void WriteOutCount(std::string_view text) {
  if (!OutputIsTerminal()) return WriteOut(text);
  countNotShown.assign(text);
  const long long now = CoarseNow();
  if (now - countShownAt < kCountInterval) return;
  countShownAt = now;
  FlushOut();
}

void WriteOutCounts(std::int64_t first, std::int64_t last) {
  char count[24]{};
  const auto text = [&count](std::int64_t number) {
    char* end = std::to_chars(count, count + sizeof count - 1, number).ptr;
    *end++ = '\r';
    return std::string_view(count, static_cast<std::size_t>(end - count));
  };
  if (OutputIsTerminal()) {
    if (first <= last) WriteOutCount(text(last));
    return;
  }
  ReleaseCount();
  if (first > last) return;
  if (first < 0) {
    for (std::int64_t number = first; number <= last; ++number) {
      pending.append(text(number));
      if (pending.size() >= kFlushThreshold) FlushOut();
    }
    return;
  }
  // A file gets a count a line: each is counted up from the one before in
  // its digits instead of being converted afresh, and gathered in a chunk by
  // a copy of the whole of `count`, whose fixed size makes it a few moves.
  std::size_t length = text(first).size();  // the digits in `count` and a CR
  char chunk[1 << 14];
  std::size_t used = 0;
  for (std::int64_t number = first;; ++number) {
    std::memcpy(chunk + used, count, sizeof count);
    used += length;
    if (number == last || used > sizeof chunk - sizeof count) {
      pending.append(chunk, used);
      used = 0;
      if (pending.size() >= kFlushThreshold) FlushOut();
    }
    if (number == last) return;
    std::size_t at = length - 1;
    while (at > 0 && count[at - 1] == '9') count[--at] = '0';
    if (at > 0) {
      ++count[at - 1];
    } else {
      std::copy_backward(count, count + length, count + length + 1);
      count[0] = '1';
      ++length;
    }
  }
}
