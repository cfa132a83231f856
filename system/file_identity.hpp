#pragma once
// Which file a program read, and in what state: a save over that file checks
// before it replaces it that nobody changed or replaced it meanwhile.
#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>

struct FileIdentity {
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  timespec Modified{};
};

FileIdentity IdentityOf(const struct stat& info);
// The same file, whatever its state.
bool IsSameFile(const FileIdentity& a, const FileIdentity& b);
// The same file, of the same size, last modified at the same moment.
bool IsUnchanged(const FileIdentity& before, const FileIdentity& now);
