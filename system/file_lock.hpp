#pragma once
// The programs that replace a map file hold an advisory lock on it (flock)
// from their read to their rename, so that two of them started together
// never both read the same text and one's result is lost: the second waits
// for the first, then reads the file that the first left. The check of the
// target before the rename (FileReplacement::ReadAs) still guards against
// every other writer, which takes no lock.
#include <string_view>

#include "text_file.hpp"

// Released when it goes, too: a run that ends early within a test's process
// (see EndProgramsWith) leaves no lock, nor a descriptor, behind.
struct FileLock {
  int Fd = -1;  // holds the lock; -1 when none is held
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();
};

// Waits for the lock on the file that `reader` has just opened as `dosName`
// (nothing read yet), then makes sure that the name still names that file:
// where another program replaced it meanwhile, the reader is opened again
// on the file there now and the lock on it waited for. A file removed while
// the run waited stays the one read. 0, or the system's error number of the
// lock or of the new open (the reader closed then).
int LockFileBeingRead(TextReader& reader, std::string_view dosName, FileLock& lock);

// Lets another program go on with the file; nothing when no lock is held.
void ReleaseFileLock(FileLock& lock);
