#pragma once
// The system calls that touch the user's files, in one place, so that tests
// can make any one of them fail: a fault plan names a call, which of its
// calls fails (counted from 1) and the error number it fails with; each kind
// of call has a plan of its own. Without a plan every call goes straight to
// the system. Each wrapper returns what the system call returns, with errno
// set on failure.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

enum class SystemCall {
  Open,
  Read,
  Write,
  Fsync,
  Rename,
  Close,
  Mkstemp,
  Fstat,
  OpenUnnamed,
  Link,
  Stat,
  Fchmod,
  Fchown,
  Ftruncate,
  Lseek,
  Unlink,
  Flock,
  ListAttributes,
  GetAttribute,
  SetAttribute,
  RemoveAttribute
};
inline constexpr int kSystemCallKinds = 21;

int SysOpen(const char* path, int flags, mode_t mode = 0);
ssize_t SysPread(int fd, void* buffer, std::size_t count, off_t offset);
ssize_t SysWrite(int fd, const void* bytes, std::size_t count);
// Counted, and made to fail, as a write.
ssize_t SysPwrite(int fd, const void* bytes, std::size_t count, off_t offset);
int SysFsync(int fd);
int SysRename(const char* from, const char* to);
int SysClose(int fd);
int SysMkstemp(char* pathTemplate);
int SysFstat(int fd, struct stat* info);
// A file without a name in `folder` (O_TMPFILE), open for reading and
// writing, so that a writer can read back what it wrote (a database).
int SysOpenUnnamed(const char* folder, mode_t mode);
int SysLinkat(int fromFolder, const char* from, int toFolder, const char* to, int flags);
int SysStat(const char* path, struct stat* info);
int SysFchmod(int fd, mode_t mode);
int SysFchown(int fd, uid_t owner, gid_t group);
int SysFtruncate(int fd, off_t length);
off_t SysLseek(int fd, off_t offset, int whence);
// Not for a signal handler: a planned hold or fault is no async-signal-safe step.
int SysUnlink(const char* path);
int SysFlock(int fd, int operation);
// The extended attributes of an open file (an ACL is one of them).
ssize_t SysFlistxattr(int fd, char* names, std::size_t size);
ssize_t SysFgetxattr(int fd, const char* name, void* value, std::size_t size);
int SysFsetxattr(int fd, const char* name, const void* value, std::size_t size, int flags);
int SysFremovexattr(int fd, const char* name);

// Test seam: from now on the `nth` call of `call` fails with `error` (0
// clears the plan of `call`); the counts of every call start again at 0.
void PlanSystemCallFault(SystemCall call, long nth, int error);
// Test seam: from now on `hold` runs right before the `nth` call of `call`
// (a null `hold` clears it), so that a test can change a file while the
// program is at a known point of its work.
using SystemCallHold = void (*)();
void HoldSystemCall(SystemCall call, long nth, SystemCallHold hold);
// How many calls of `call` were made since the last plan.
long SystemCallsMade(SystemCall call);
