#include "standard_output.hpp"

#include <cstdlib>
#include <string>

#include "exit_codes.hpp"
#include "write_all.hpp"

namespace {

constexpr std::size_t kFlushThreshold = 1 << 16;

std::string pending;
bool discardOnFailure = false;
bool failed = false;

}  // namespace

void FlushOut() {
  const bool written = WriteAll(1, pending);
  pending.clear();
  if (!written) failed = true;
  if (written || discardOnFailure) return;
  // Whatever still writes on the way out (the console's last rows) is dropped.
  discardOnFailure = true;
  std::exit(kWriteFailed);
}

void WriteOut(std::string_view text) {
  pending.append(text);
  if (pending.size() >= kFlushThreshold) FlushOut();
}

void WriteOutLine(std::string_view text) {
  pending.append(text);
  pending.push_back('\n');
  if (pending.size() >= kFlushThreshold) FlushOut();
}

void DiscardOutputOnFailure() { discardOnFailure = true; }

bool OutputFailed() { return failed; }
