#include "descriptor_names.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

#include "dos_path.hpp"
#include "file_identity.hpp"

namespace {

constexpr int kMostLinks = 40;  // as the system's own limit on a path's links

std::string FolderPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string LastPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool AllDigits(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  for (const char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The descriptor that an entry of this process's descriptor folder names.
int DescriptorEntry(const std::string& path) {
  char folder[PATH_MAX];
  if (!::realpath(FolderPart(path).c_str(), folder)) return -1;
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd";
  const std::string entry = LastPart(path);
  return own == folder && AllDigits(entry) ? std::atoi(entry.c_str()) : -1;
}

}  // namespace

// The links are followed one at a time: the last one, into the descriptor
// folder, would otherwise lead on to the file the descriptor is open on.
int DescriptorNamed(std::string_view dosName) {
  std::string path = WrittenPath(dosName);
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    if (const int fd = DescriptorEntry(path); fd >= 0) return fd;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return -1;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
    if (length < 0) return -1;
    const std::string next(target, static_cast<std::size_t>(length));
    path = next.front() == '/' ? next : FolderPart(path) + "/" + next;
  }
  return -1;
}

bool IsWrittenThrough(std::string_view dosName) {
  if (DescriptorNamed(dosName) >= 0) return true;
  struct stat info;
  return ::stat(WrittenPath(dosName).c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

bool NamesStandardOutput(std::string_view dosName) {
  if (DescriptorNamed(dosName) == STDOUT_FILENO) return true;
  struct stat named;
  struct stat output;
  return ::stat(WrittenPath(dosName).c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 &&
         IsSameFile(IdentityOf(named), IdentityOf(output));
}
