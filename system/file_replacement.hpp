#pragma once
// Writing a file so that it is never left half-written: the lines go to a
// temporary file in the target's folder, which takes the target's place only
// once every byte is written and synced. On a failure the temporary file is
// removed, an existing target stays as it was, and the run ends with the
// fatal stop 101. The target keeps its permission bits, and a target that is
// a symbolic link stays one: the file it points to receives the result.
#include <string>
#include <string_view>

#include "text_file.hpp"

struct FileReplacement {
  TextWriter writer;
  std::string targetPath;  // with symbolic links resolved
  std::string temporaryPath;
};

// 0, or the system's error number when the target cannot be opened for
// writing (a folder, a read-only file, a missing folder), is no regular file
// (EINVAL, ENXIO for a FIFO without a reader) or its folder takes no
// temporary file.
int BeginReplacement(FileReplacement& replacement, std::string_view dosName);

// Puts the written file in the target's place.
void CommitReplacement(FileReplacement& replacement);
