#include "file_identity.hpp"

FileIdentity IdentityOf(const struct stat& info) { return {info.st_dev, info.st_ino, info.st_size, info.st_mtim}; }

bool IsSameFile(const FileIdentity& a, const FileIdentity& b) { return a.device == b.device && a.inode == b.inode; }

bool IsUnchanged(const FileIdentity& before, const FileIdentity& now) {
  return IsSameFile(before, now) && before.size == now.size && before.modified.tv_sec == now.modified.tv_sec &&
         before.modified.tv_nsec == now.modified.tv_nsec;
}
