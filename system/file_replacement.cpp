#include "file_replacement.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "descriptor_names.hpp"
#include "dos_path.hpp"
#include "file_attributes.hpp"
#include "interrupt_cleanup.hpp"
#include "program_exit.hpp"
#include "run_failure.hpp"
#include "system_calls.hpp"

namespace {

// Symbolic links followed in a row before the name is taken as it is.
constexpr int kMostLinkHops = 40;

// The folder part of `path` with its trailing '/', empty for the working folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The file that a write through `path` reaches: an existing file by its
// real path; through a symbolic link to a missing file, that file's path.
std::string FollowedPath(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kMostLinkHops; ++hop) {
    char resolved[PATH_MAX];
    if (::realpath(current.c_str(), resolved)) return resolved;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
    if (length <= 0) return current;
    const std::string next(target, static_cast<std::size_t>(length));
    current = next.front() == '/' ? next : FolderOf(current) + next;
  }
  return current;
}

// Opens an existing target for writing without changing it, so that a
// target that the run may not write is found out before any work: 0 with
// `fd` open, ENOENT for a missing one, or the reason it cannot be written.
// Only a regular file can be replaced: a FIFO (whose open would wait for a
// reader, hence O_NONBLOCK) or a device is refused with EINVAL.
int OpenExistingTarget(const std::string& path, LinkAtTarget link, int& fd, struct stat& info) {
  // A link put at the name after the look at it is not followed either.
  const int noFollow = link == LinkAtTarget::Replace ? O_NOFOLLOW : 0;
  fd = SysOpen(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | noFollow);
  if (fd < 0) return errno;
  int result = SysFstat(fd, &info) == 0 ? 0 : errno;
  if (result == 0 && !S_ISREG(info.st_mode)) result = EINVAL;
  if (result != 0) {
    SysClose(fd);
    fd = -1;
  }
  return result;
}

bool IsSymbolicLink(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The mode of any new file that the program creates.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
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
// leaves nothing behind; where the file system has none, a named one. A
// file that replaces nothing (a new target, a link replaced) hands down
// nothing: it is made as any new file, under the umask or the folder's
// default ACL.
int OpenTemporaryFile(FileReplacement& replacement, bool replacesAFile) {
  const std::string folder = FolderOf(replacement.TargetPath);
  replacement.Writer.Fd = SysOpenUnnamed(folder.empty() ? "." : folder.c_str(), replacesAFile ? 0600 : 0666);
  if (replacement.Writer.Fd >= 0) return 0;
  InterruptsHeld held;
  std::string path = TemporaryName(replacement.TargetPath, "XXXXXX");
  replacement.Writer.Fd = SysMkstemp(path.data());
  if (replacement.Writer.Fd < 0) return errno;
  replacement.TemporaryPath = path;
  NoteOwnFile(replacement, path);
  return 0;
}

// Links the unnamed file in at `path`: 0, or the system's error number
// (EEXIST where a file has that name). The link through the descriptor
// itself needs a privilege; the one through /proc works for everyone else.
int LinkUnnamedFile(const FileReplacement& replacement, const std::string& path) {
  if (SysLinkat(replacement.Writer.Fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  const std::string byDescriptor = "/proc/self/fd/" + std::to_string(replacement.Writer.Fd);
  return SysLinkat(AT_FDCWD, byDescriptor.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Gives the complete unnamed file a name beside the target, under which it
// is renamed over the target.
void NameUnnamedFile(FileReplacement& replacement) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path =
        TemporaryName(replacement.TargetPath, std::to_string(::getpid()) + "-" + std::to_string(attempt));
    InterruptsHeld held;
    const int error = LinkUnnamedFile(replacement, path);
    if (error == 0) {
      replacement.TemporaryPath = path;
      NoteOwnFile(replacement, path);
      return;
    }
    if (error != EEXIST) {
      errno = error;
      FailWriting(replacement.Writer);
    }
  }
  FailWriting(replacement.Writer);
}

// Puts the complete file at `destination`: a new target, which nobody
// created meanwhile, is the unnamed file linked there at once, so that no
// moment shows it under another name; otherwise the file is renamed there.
void PlaceFile(FileReplacement& replacement, const std::string& destination) {
  if (replacement.TemporaryPath.empty() && !replacement.TargetExisted && destination == replacement.TargetPath) {
    const int error = LinkUnnamedFile(replacement, destination);
    if (error == 0) return;
    if (error != EEXIST) {
      errno = error;
      FailWriting(replacement.Writer);
    }
  }
  if (replacement.TemporaryPath.empty()) NameUnnamedFile(replacement);
  if (SysRename(replacement.TemporaryPath.c_str(), destination.c_str()) != 0) FailWriting(replacement.Writer);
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

// A user who replaces another user's file cannot give the new one away.
void TellOwnershipLost(const FileReplacement& replacement) {
  const OwnershipKept& kept = replacement.Ownership;
  const std::string name = replacement.TargetPath;
  if (!kept.Owner)
    RefuseRun(name + " now belongs to user " + std::to_string(::geteuid()) + ", not to user " +
              std::to_string(kept.FormerOwner) + ", who keeps the owner's rights through the file's ACL");
  if (!kept.Group)
    RefuseRun(name + " could not keep its group " + std::to_string(kept.FormerGroup) +
              ", which keeps its rights through the file's ACL");
}

}  // namespace

int BeginReplacement(FileReplacement& replacement, std::string_view name, LinkAtTarget link) {
  replacement = FileReplacement{};
  // A descriptor's name (/dev/stdout) leads on to the file that the
  // descriptor is open on, a log that output is appended to, say: replacing
  // that file is never what was asked for.
  if (DescriptorNamed(name) >= 0) return EINVAL;
  const std::string path = WrittenPath(name);
  StartInterruptCleanup();
  struct stat target {};
  int targetFd = -1;
  if (link == LinkAtTarget::Replace && IsSymbolicLink(path)) {
    replacement.TargetPath = path;
  } else {
    replacement.TargetPath = link == LinkAtTarget::Follow ? FollowedPath(path) : path;
    const int error = OpenExistingTarget(replacement.TargetPath, link, targetFd, target);
    if (error != 0 && error != ENOENT) {
      StopInterruptCleanup();
      return error;
    }
    replacement.TargetExisted = error == 0;
    if (replacement.TargetExisted) {
      replacement.Target = IdentityOf(target);
      replacement.TargetLinks = target.st_nlink;
    }
  }
  if (const int error = OpenTemporaryFile(replacement, targetFd >= 0)) {
    // A folder that takes no new file cannot take the result safely either.
    if (targetFd >= 0) SysClose(targetFd);
    StopInterruptCleanup();
    return error;
  }
  // The new file takes the target's place, so it takes what the target has.
  if (targetFd >= 0) {
    const int error = CopyFileAttributes(targetFd, replacement.Writer.Fd, replacement.Ownership);
    if (SysClose(targetFd) != 0 && error == 0) FailWriting(replacement.Writer);
    if (error != 0) {
      errno = error;
      FailWriting(replacement.Writer);
    }
  } else if (!replacement.TemporaryPath.empty() && SysFchmod(replacement.Writer.Fd, NewFileMode()) != 0) {
    FailWriting(replacement.Writer);  // a named temporary file is made for its owner alone
  }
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
  std::string kept;
  {
    InterruptsHeld held;
    const bool asRead = TargetIsAsRead(replacement);
    const std::string destination = asRead ? replacement.TargetPath : KeptName(replacement);
    if (!asRead) kept = destination;
    PlaceFile(replacement, destination);
    writer.RemoveOnFailure.clear();
    ForgetInterruptRemovals();
  }
  StopInterruptCleanup();
  if (kept.empty()) TellOwnershipLost(replacement);
  const int fd = writer.Fd;
  writer.Fd = -1;
  // Synced, the file holds all it will: what the close still reports is
  // told, though the file is in place.
  if (SysClose(fd) != 0) FailWriting(writer);
  SyncFolder(replacement.TargetPath);
  return kept;
}
