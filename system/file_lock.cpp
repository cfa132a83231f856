#include "file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dos_path.hpp"
#include "system_calls.hpp"

namespace {

int WaitForLock(int fd) {
  int locked;
  do {
    locked = SysFlock(fd, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  return locked == 0 ? 0 : errno;
}

// 0 when the name still leads to the file that the reader has open, ESTALE
// when it leads to another one now, or the error of the look. A name that
// leads nowhere now (the file was removed or renamed) keeps the file read:
// the save then finds the change and keeps its result beside.
int LookAtName(const TextReader& reader, std::string_view dosName) {
  struct stat now;
  if (SysStat(ResolveDosName(dosName).c_str(), &now) != 0) return errno == ENOENT ? 0 : errno;
  return IsSameFile(IdentityOf(now), reader.Identity) ? 0 : ESTALE;
}

// The lock's descriptor only reads: its close cannot lose a byte, and a
// failed close still releases the lock.
void CloseLockDescriptor(int fd) { ::close(fd); }

}  // namespace

int LockFileBeingRead(TextReader& reader, std::string_view dosName, FileLock& lock) {
  ReleaseFileLock(lock);
  for (;;) {
    // A descriptor of its own, so that the lock outlasts the reader's close.
    const int fd = ::fcntl(reader.Fd, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return errno;
    // The file may have changed while the run waited: it is looked at anew.
    struct stat info;
    int error = WaitForLock(fd);
    if (error == 0 && SysFstat(reader.Fd, &info) != 0) error = errno;
    if (error == 0) {
      reader.Identity = IdentityOf(info);
      error = LookAtName(reader, dosName);
    }
    if (error == 0) {
      lock.Fd = fd;
      return 0;
    }
    CloseLockDescriptor(fd);
    if (error != ESTALE) return error;
    CloseText(reader);
    if (const int error = OpenTextWithReason(reader, dosName)) return error;
  }
}

FileLock::~FileLock() { ReleaseFileLock(*this); }

void ReleaseFileLock(FileLock& lock) {
  if (lock.Fd < 0) return;
  CloseLockDescriptor(lock.Fd);
  lock.Fd = -1;
}
