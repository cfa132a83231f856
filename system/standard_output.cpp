/*
 * Gathers text for standard output in one shared buffer, written out at 64 KB or on an explicit
 * flush. Each writer first moves a held count into the buffer, which keeps the order. A failed
 * flush records its error, then drops the text or ends the run through the handler. The state has
 * no lock, so threads must take turns.
 */
#include "standard_output.hpp"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

#include "exit_codes.hpp"
#include "write_all.hpp"

namespace {

constexpr std::size_t kFlushThreshold = 1 << 16;

constexpr long kCountInterval = 1'000'000'000 / 30;  // nanoseconds

std::string pending;
bool discardOnFailure = false;
int failure = 0;  // the error of the first failed write
OutputFailureHandler failureHandler = nullptr;
std::string countNotShown;   // on a terminal: the newest count, not written yet
long long countShownAt = 0;  // nanoseconds, coarse clock

bool OutputIsTerminal() {
  static const bool kTerminal = ::isatty(STDOUT_FILENO) == 1;
  return kTerminal;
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
  // Copied before later calls can change errno; a failure that left it 0 is recorded as EIO, since
  // 0 means no failure.
  const int error = errno;
  pending.clear();
  if (!written && failure == 0) failure = error != 0 ? error : EIO;
  if (written || discardOnFailure) return;
  // Whatever still writes on the way out (the console's last rows) is dropped.
  discardOnFailure = true;
  if (failureHandler) failureHandler(error);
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

void HoldClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = ::open("/dev/null", O_RDONLY);
    // The lowest free number is handed out and lower ones were handled first, so `held` normally
    // is `fd` already and must stay open.
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

void EndOutputFailuresWith(OutputFailureHandler handler) { failureHandler = handler; }

void DiscardOutputOnFailure() { discardOnFailure = true; }

bool OutputFailed() { return failure != 0; }

int FirstOutputError() { return failure; }

void WriteOutCount(std::string_view text) {
  if (!OutputIsTerminal()) return WriteOut(text);
  countNotShown.assign(text);
  const long long now = CoarseNow();
  // With an interval of about 33 ms, a count 10 ms after the last shown one only replaces the held
  // text.
  if (now - countShownAt < kCountInterval) return;
  countShownAt = now;
  FlushOut();
}

void WriteOutCounts(std::int64_t last, std::string_view counts) {
  if (counts.empty()) return;
  if (!OutputIsTerminal()) return WriteOut(counts);
  char count[24];
  // The longest value, -9223372036854775808, takes 20 characters, so it fits and leaves room for
  // the CR.
  char* end = std::to_chars(count, count + sizeof count - 1, last).ptr;
  *end++ = '\r';
  WriteOutCount(std::string_view(count, static_cast<std::size_t>(end - count)));
}
