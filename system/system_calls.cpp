/*
 * Passes file operations to the system after one shared check that counts the call, runs a hold if
 * one is due and decides whether a planned fault replaces it. On a planned fault the wrapper
 * returns -1 with errno set and, except for close, never reaches the system. Counts and plans are
 * process-wide atomics, so calls from several threads are numbered together.
 */
#include "system_calls.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>

namespace {

// A call whose count reaches `nth` fails with `error`; 0 fails none.
struct FaultPlan {
  std::atomic<long> Nth{0};
  std::atomic<int> Error{0};
};

// Both arrays are indexed by the enum's value, so kSystemCallKinds must grow with SystemCall; its
// last value, RemoveAttribute, is 20.
std::array<FaultPlan, kSystemCallKinds> plans;
std::array<std::atomic<long>, kSystemCallKinds> callsMade{};

struct HoldPlan {
  std::atomic<int> Call{-1};
  std::atomic<long> Nth{0};
  std::atomic<SystemCallHold> Hold{nullptr};
};
HoldPlan holdPlan;

// Counts the call; true when the plan says this one fails, with errno set.
bool Fails(SystemCall call) {
  const auto kind = static_cast<std::size_t>(call);
  // fetch_add gives the old count, so the first call is number 1 and an `Nth` of 0 matches none.
  // Each concurrent call gets its own number.
  const long made = callsMade[kind].fetch_add(1, std::memory_order_relaxed) + 1;
  // The hold runs before errno is set, so nothing it calls can overwrite the planned error. An
  // idle `Call` of -1 converts to a huge number that equals no kind.
  if (static_cast<std::size_t>(holdPlan.Call.load()) == kind && made == holdPlan.Nth.load())
    if (const SystemCallHold hold = holdPlan.Hold.load()) hold();
  // Equality, not "at least": with `Nth` 3, the third call fails and the fourth goes through
  // again.
  if (made != plans[kind].Nth.load(std::memory_order_relaxed)) return false;
  errno = plans[kind].Error.load(std::memory_order_relaxed);
  return true;
}

}  // namespace

int SysOpen(const char* path, int flags, mode_t mode) {
  return Fails(SystemCall::Open) ? -1 : ::open(path, flags, mode);
}

ssize_t SysPread(int fd, void* buffer, std::size_t count, off_t offset) {
  return Fails(SystemCall::Read) ? -1 : ::pread(fd, buffer, count, offset);
}

ssize_t SysWrite(int fd, const void* bytes, std::size_t count) {
  return Fails(SystemCall::Write) ? -1 : ::write(fd, bytes, count);
}

ssize_t SysPwrite(int fd, const void* bytes, std::size_t count, off_t offset) {
  return Fails(SystemCall::Write) ? -1 : ::pwrite(fd, bytes, count, offset);
}

int SysFsync(int fd) { return Fails(SystemCall::Fsync) ? -1 : ::fsync(fd); }

int SysRename(const char* from, const char* to) { return Fails(SystemCall::Rename) ? -1 : std::rename(from, to); }

// A failed close still releases the descriptor, as the system's does.
int SysClose(int fd) {
  if (Fails(SystemCall::Close)) {
    // The real close may change errno, so the planned error is kept across it.
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return ::close(fd);
}

int SysMkstemp(char* pathTemplate) { return Fails(SystemCall::Mkstemp) ? -1 : ::mkstemp(pathTemplate); }

int SysFstat(int fd, struct stat* info) { return Fails(SystemCall::Fstat) ? -1 : ::fstat(fd, info); }

int SysOpenUnnamed(const char* folder, mode_t mode) {
  return Fails(SystemCall::OpenUnnamed) ? -1 : ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
}

int SysLinkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  return Fails(SystemCall::Link) ? -1 : ::linkat(fromFolder, from, toFolder, to, flags);
}

int SysStat(const char* path, struct stat* info) { return Fails(SystemCall::Stat) ? -1 : ::stat(path, info); }

int SysFchmod(int fd, mode_t mode) { return Fails(SystemCall::Fchmod) ? -1 : ::fchmod(fd, mode); }

int SysFchown(int fd, uid_t owner, gid_t group) { return Fails(SystemCall::Fchown) ? -1 : ::fchown(fd, owner, group); }

int SysFtruncate(int fd, off_t length) { return Fails(SystemCall::Ftruncate) ? -1 : ::ftruncate(fd, length); }

off_t SysLseek(int fd, off_t offset, int whence) { return Fails(SystemCall::Lseek) ? -1 : ::lseek(fd, offset, whence); }

int SysUnlink(const char* path) { return Fails(SystemCall::Unlink) ? -1 : ::unlink(path); }

int SysFlock(int fd, int operation) { return Fails(SystemCall::Flock) ? -1 : ::flock(fd, operation); }

// Asking for the needed size with `size` 0 counts as a call too, so a query followed by the read
// makes two.
ssize_t SysFlistxattr(int fd, char* names, std::size_t size) {
  return Fails(SystemCall::ListAttributes) ? -1 : ::flistxattr(fd, names, size);
}

ssize_t SysFgetxattr(int fd, const char* name, void* value, std::size_t size) {
  return Fails(SystemCall::GetAttribute) ? -1 : ::fgetxattr(fd, name, value, size);
}

int SysFsetxattr(int fd, const char* name, const void* value, std::size_t size, int flags) {
  return Fails(SystemCall::SetAttribute) ? -1 : ::fsetxattr(fd, name, value, size, flags);
}

int SysFremovexattr(int fd, const char* name) {
  return Fails(SystemCall::RemoveAttribute) ? -1 : ::fremovexattr(fd, name);
}

void HoldSystemCall(SystemCall call, long nth, SystemCallHold hold) {
  holdPlan.Hold.store(hold);
  holdPlan.Nth.store(nth);
  // Stored last: while `Call` is still -1 no call can match a half-set plan. The counts are not
  // reset, so `nth` includes calls already made since the last fault plan.
  holdPlan.Call.store(hold ? static_cast<int>(call) : -1);
}

void PlanSystemCallFault(SystemCall call, long nth, int error) {
  FaultPlan& plan = plans[static_cast<std::size_t>(call)];
  plan.Nth.store(error == 0 ? 0 : nth);
  plan.Error.store(error);
  // Other kinds keep their plans while their counts restart, so a fault set for the second write
  // can strike again after a new plan for fsync.
  for (auto& count : callsMade) count.store(0);
}

long SystemCallsMade(SystemCall call) { return callsMade[static_cast<std::size_t>(call)].load(); }
