/*
 * Takes a file's identity from a stat result and compares two of them: device and inode together
 * name the file, since inode numbers repeat across devices.
 */
#include "file_identity.hpp"

FileIdentity IdentityOf(const struct stat& info) { return {info.st_dev, info.st_ino, info.st_size, info.st_mtim}; }

bool IsSameFile(const FileIdentity& a, const FileIdentity& b) { return a.Device == b.Device && a.Inode == b.Inode; }

bool IsUnchanged(const FileIdentity& before, const FileIdentity& now) {
  return IsSameFile(before, now) && before.Size == now.Size && before.Modified.tv_sec == now.Modified.tv_sec &&
         before.Modified.tv_nsec == now.Modified.tv_nsec;
}
