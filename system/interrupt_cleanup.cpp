#include "interrupt_cleanup.hpp"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "system_calls.hpp"

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = 3;
constexpr int kMaxPaths = 2;  // the temporary file and a created target

struct sigaction earlier[kSignalCount];
bool installed = false;

char paths[kMaxPaths][PATH_MAX];
volatile sig_atomic_t pathCount = 0;

sigset_t CleanupSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kSignals) sigaddset(&set, signal);
  return set;
}

int SlotOf(int signal) {
  for (int slot = 0; slot < kSignalCount; ++slot)
    if (kSignals[slot] == signal) return slot;
  return 0;
}

// The signal raised again is held until the handler returns and is then
// taken with its earlier action.
void RemoveAndRaise(int signal) {
  const int error = errno;
  // Straight to the system: the seam's counts and holds are no steps for a signal handler.
  for (sig_atomic_t index = 0; index < pathCount; ++index) ::unlink(paths[index]);
  ::sigaction(signal, &earlier[SlotOf(signal)], nullptr);
  ::raise(signal);
  errno = error;
}

}  // namespace

void StartInterruptCleanup() {
  if (installed) return;
  installed = true;
  struct sigaction cleanup {};
  cleanup.sa_handler = RemoveAndRaise;
  cleanup.sa_mask = CleanupSignals();
  for (int slot = 0; slot < kSignalCount; ++slot) {
    ::sigaction(kSignals[slot], nullptr, &earlier[slot]);
    if (earlier[slot].sa_handler != SIG_IGN) ::sigaction(kSignals[slot], &cleanup, nullptr);
  }
}

void StopInterruptCleanup() {
  if (!installed) return;
  InterruptsHeld held;
  pathCount = 0;
  for (int slot = 0; slot < kSignalCount; ++slot) ::sigaction(kSignals[slot], &earlier[slot], nullptr);
  installed = false;
}

void RemoveOnInterrupt(const std::string& path) {
  // A path too long to note is too long to open, too.
  if (pathCount == kMaxPaths || path.size() >= PATH_MAX) return;
  std::memcpy(paths[pathCount], path.c_str(), path.size() + 1);
  pathCount = pathCount + 1;
}

void ForgetInterruptRemovals() { pathCount = 0; }

void RemoveNotedFiles() {
  InterruptsHeld held;
  for (sig_atomic_t index = 0; index < pathCount; ++index) SysUnlink(paths[index]);
  pathCount = 0;
}

InterruptsHeld::InterruptsHeld() {
  const sigset_t held = CleanupSignals();
  ::sigprocmask(SIG_BLOCK, &held, &Previous);
}

InterruptsHeld::~InterruptsHeld() { ::sigprocmask(SIG_SETMASK, &Previous, nullptr); }
