#include "file_replacement.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "descriptor_names.hpp"
#include "dos_path.hpp"
#include "interrupt_cleanup.hpp"
#include "program_exit.hpp"
#include "system_calls.hpp"

namespace {

std::string ResolvedPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// Opens the target for writing without changing it, creating it (through a
// symbolic link, too, where links are followed) when it is missing. Only a
// regular file can be replaced: a FIFO (whose open would wait for a reader,
// hence O_NONBLOCK) or a device is refused with EINVAL.
int OpenTarget(const std::string& path, LinkAtTarget link, bool& created, struct stat& info) {
  struct stat existing;
  const bool existed = ::stat(path.c_str(), &existing) == 0;
  // A link put at the name after the look at it is not followed either.
  const int noFollow = link == LinkAtTarget::Replace ? O_NOFOLLOW : 0;
  const int fd = SysOpen(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | noFollow, 0666);
  if (fd < 0) return errno;
  created = !existed;
  int result = SysFstat(fd, &info) == 0 ? 0 : errno;
  if (result == 0 && !S_ISREG(info.st_mode)) result = EINVAL;
  if (SysClose(fd) != 0 && result == 0) result = errno;
  // What was created is the file that a symbolic link points to, not the link.
  if (result != 0 && created) SysUnlink(ResolvedPath(path).c_str());
  return result;
}

bool IsSymbolicLink(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A link that the new file replaces hands down nothing: the new file has the
// mode of any file that the program creates, and its owner.
struct stat NewFileInfo() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat info {};
  info.st_mode = 0666 & ~mask;
  info.st_uid = static_cast<uid_t>(-1);  // fchown changes nothing then
  info.st_gid = static_cast<gid_t>(-1);
  return info;
}

// The target's folder with its trailing '/', empty for the working folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The name of a temporary file beside the target: "." + the target's name
// + "." + `suffix`.
std::string TemporaryName(const std::string& targetPath, const std::string& suffix) {
  const std::string folder = FolderOf(targetPath);
  return folder + "." + targetPath.substr(folder.size()) + "." + suffix;
}

// Notes a file that the save made, for a failure and for an interrupt alike.
void NoteOwnFile(FileReplacement& replacement, const std::string& path) {
  replacement.Writer.RemoveOnFailure.push_back(path);
  RemoveOnInterrupt(path);
}

// An unnamed file in the target's folder, so that a kill at any moment
// leaves nothing behind; where the file system has none, a named one.
int OpenTemporaryFile(FileReplacement& replacement) {
  const std::string folder = FolderOf(replacement.TargetPath);
  replacement.Writer.Fd = SysOpenUnnamed(folder.empty() ? "." : folder.c_str(), 0600);
  if (replacement.Writer.Fd >= 0) return 0;
  InterruptsHeld held;
  std::string path = TemporaryName(replacement.TargetPath, "XXXXXX");
  replacement.Writer.Fd = SysMkstemp(path.data());
  if (replacement.Writer.Fd < 0) return errno;
  replacement.TemporaryPath = path;
  NoteOwnFile(replacement, path);
  return 0;
}

// Gives the complete unnamed file a name beside the target, under which it
// is renamed over the target. The link through the descriptor itself needs a
// privilege; the one through /proc works for everyone else.
void NameUnnamedFile(FileReplacement& replacement) {
  const std::string byDescriptor = "/proc/self/fd/" + std::to_string(replacement.Writer.Fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path =
        TemporaryName(replacement.TargetPath, std::to_string(::getpid()) + "-" + std::to_string(attempt));
    InterruptsHeld held;
    int linked = SysLinkat(replacement.Writer.Fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
    if (linked != 0 && errno != EEXIST)
      linked = SysLinkat(AT_FDCWD, byDescriptor.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
    if (linked == 0) {
      replacement.TemporaryPath = path;
      NoteOwnFile(replacement, path);
      return;
    }
    if (errno != EEXIST) FailWriting(replacement.Writer);
  }
  FailWriting(replacement.Writer);
}

// The rename changed the folder only: synced, the new name survives a power
// loss. A file system that cannot sync a folder (EINVAL) has nothing to do.
void SyncFolder(const std::string& path) {
  const std::string folder = FolderOf(path);
  const int fd = SysOpen(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) RuntimeError(kWriteFailed);
  const bool synced = SysFsync(fd) == 0 || errno == EINVAL;
  if (SysClose(fd) != 0 || !synced) RuntimeError(kWriteFailed);
}

// Whether the target is still the file the run read, in the state it read
// it; always so without `readAs`. Nothing stops a change in the moment
// between this look and the rename, but every change made before it is
// kept.
bool TargetIsAsRead(FileReplacement& replacement) {
  if (!replacement.ReadAs) return true;
  struct stat now;
  if (SysStat(replacement.TargetPath.c_str(), &now) != 0) {
    if (errno == ENOENT) return false;
    FailWriting(replacement.Writer);
  }
  return IsUnchanged(*replacement.ReadAs, IdentityOf(now));
}

// A new empty file "TARGET.SUFFIX-XXXXXX" beside the target, which the
// written file then replaces: so no file that was there before is replaced.
std::string KeptName(FileReplacement& replacement) {
  std::string path = replacement.TargetPath + "." + replacement.KeptSuffix + "-XXXXXX";
  const int fd = SysMkstemp(path.data());
  if (fd < 0) FailWriting(replacement.Writer);
  replacement.Writer.RemoveOnFailure.push_back(path);
  if (SysClose(fd) != 0) FailWriting(replacement.Writer);
  return path;
}

}  // namespace

int BeginReplacement(FileReplacement& replacement, std::string_view dosName, LinkAtTarget link) {
  replacement = FileReplacement{};
  // A descriptor's name (/dev/stdout) leads on to the file that the
  // descriptor is open on, a log that output is appended to, say: replacing
  // that file is never what was asked for.
  if (DescriptorNamed(dosName) >= 0) return EINVAL;
  const std::string path = ResolveDosName(dosName);
  struct stat target;
  bool created = false;
  StartInterruptCleanup();
  {
    InterruptsHeld held;
    if (link == LinkAtTarget::Replace && IsSymbolicLink(path)) {
      target = NewFileInfo();
      replacement.TargetPath = path;
    } else {
      if (const int error = OpenTarget(path, link, created, target)) {
        StopInterruptCleanup();
        return error;
      }
      replacement.TargetPath = link == LinkAtTarget::Follow ? ResolvedPath(path) : path;
      if (!created) {
        replacement.Target = IdentityOf(target);
        replacement.TargetLinks = target.st_nlink;
      }
      // A failed or interrupted run must not leave behind a target that it created.
      if (created) NoteOwnFile(replacement, replacement.TargetPath);
    }
  }
  if (const int error = OpenTemporaryFile(replacement)) {
    // A folder that takes no new file cannot take the result safely either.
    for (const std::string& own : replacement.Writer.RemoveOnFailure) SysUnlink(own.c_str());
    StopInterruptCleanup();
    return error;
  }
  // The new file takes the target's place, so it takes its mode and, where
  // the system lets us, its owner.
  if (SysFchmod(replacement.Writer.Fd, target.st_mode & 07777) != 0) FailWriting(replacement.Writer);
  if (SysFchown(replacement.Writer.Fd, target.st_uid, target.st_gid) != 0 && errno != EPERM)
    FailWriting(replacement.Writer);
  return 0;
}

void RestartReplacement(FileReplacement& replacement) {
  TextWriter& writer = replacement.Writer;
  writer.Pending.clear();
  writer.Written = 0;
  if (SysFtruncate(writer.Fd, 0) != 0 || SysLseek(writer.Fd, 0, SEEK_SET) != 0) FailWriting(writer);
}

std::string CommitReplacement(FileReplacement& replacement) {
  TextWriter& writer = replacement.Writer;
  FlushText(writer);
  if (SysFsync(writer.Fd) != 0) FailWriting(writer);
  if (replacement.TemporaryPath.empty()) NameUnnamedFile(replacement);
  const int fd = writer.Fd;
  writer.Fd = -1;
  if (SysClose(fd) != 0) FailWriting(writer);
  std::string kept;
  {
    InterruptsHeld held;
    const std::string destination = TargetIsAsRead(replacement) ? replacement.TargetPath : KeptName(replacement);
    if (destination != replacement.TargetPath) kept = destination;
    if (SysRename(replacement.TemporaryPath.c_str(), destination.c_str()) != 0) FailWriting(writer);
    writer.RemoveOnFailure.clear();
    ForgetInterruptRemovals();
  }
  StopInterruptCleanup();
  SyncFolder(replacement.TargetPath);
  return kept;
}
