#include "file_replacement.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "dos_path.hpp"
#include "program_exit.hpp"
#include "system_calls.hpp"

namespace {

// Opens the target for writing without changing it, creating it (through a
// symbolic link, too) when it is missing. Only a regular file can be
// replaced: a FIFO (whose open would wait for a reader, hence O_NONBLOCK) or
// a device is refused with EINVAL.
int OpenTarget(const std::string& path, bool& created, struct stat& info) {
  struct stat existing;
  const bool existed = ::stat(path.c_str(), &existing) == 0;
  const int fd = SysOpen(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  created = !existed;
  int result = SysFstat(fd, &info) == 0 ? 0 : errno;
  if (result == 0 && !S_ISREG(info.st_mode)) result = EINVAL;
  SysClose(fd);
  if (result != 0 && created) ::unlink(path.c_str());
  return result;
}

std::string ResolvedPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

}  // namespace

int BeginReplacement(FileReplacement& replacement, std::string_view dosName) {
  replacement = FileReplacement{};
  const std::string path = ResolveDosName(dosName);
  struct stat target;
  bool created = false;
  if (const int error = OpenTarget(path, created, target)) return error;
  replacement.targetPath = ResolvedPath(path);
  // A failed run must not leave behind a target that it created.
  if (created) replacement.writer.removeOnFailure.push_back(replacement.targetPath);

  const std::size_t slash = replacement.targetPath.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : replacement.targetPath.substr(0, slash + 1);
  const std::string name = replacement.targetPath.substr(slash == std::string::npos ? 0 : slash + 1);
  replacement.temporaryPath = folder + "." + name + ".XXXXXX";
  const int fd = SysMkstemp(replacement.temporaryPath.data());
  if (fd < 0) {
    // A folder that takes no new file cannot take the result safely either.
    const int error = errno;
    for (const std::string& path : replacement.writer.removeOnFailure) ::unlink(path.c_str());
    return error;
  }
  replacement.writer.fd = fd;
  replacement.writer.removeOnFailure.push_back(replacement.temporaryPath);
  // The new file takes the target's place, so it takes its mode and, where
  // the system lets us, its owner.
  if (::fchmod(fd, target.st_mode & 07777) != 0) FailWriting(replacement.writer);
  if (::fchown(fd, target.st_uid, target.st_gid) != 0 && errno != EPERM) FailWriting(replacement.writer);
  return 0;
}

void CommitReplacement(FileReplacement& replacement) {
  TextWriter& writer = replacement.writer;
  FlushText(writer);
  if (SysFsync(writer.fd) != 0) FailWriting(writer);
  const int fd = writer.fd;
  writer.fd = -1;
  if (SysClose(fd) != 0) FailWriting(writer);
  if (SysRename(replacement.temporaryPath.c_str(), replacement.targetPath.c_str()) != 0) FailWriting(writer);
  writer.removeOnFailure.clear();
}
