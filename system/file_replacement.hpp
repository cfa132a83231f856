#pragma once
// Writing a file so that it is never left half-written: the lines go to a
// temporary file in the target's folder, which takes the target's place only
// once every byte is written and synced; then the folder is synced, so that
// the new name survives a power loss. Nothing is created at the target's
// name before the result is complete. The temporary file has no name until
// then where the file system allows (O_TMPFILE), so that even a kill leaves
// nothing behind; a new target is that file linked in place at once, an
// existing one is replaced by a rename of it, named a moment before as
// ".NAME.PID-N". Where the file system has no unnamed files it is a named
// ".NAME.XXXXXX" file from the start.
// On a failure, or on INT, TERM or HUP during the save, the temporary file
// is removed and an existing target stays as it was; a failure ends the run
// with the fatal stop 101, a signal with its own action; any other fatal stop
// of the run removes it too. The new file takes over what the target has:
// its mode, owner and group, ACL and extended attributes (see
// file_attributes.hpp); where it cannot take the owner or the group, the
// commit says so on standard error. A target that is a symbolic link stays one, and the
// file it points to receives the result; or, for a file that must not write
// through a link that somebody put at its name (the checker's error list in
// a shared folder, say), the link itself is replaced by the new file, as
// `sed -i` does.
#include <optional>
#include <string>
#include <string_view>

#include "file_attributes.hpp"
#include "file_identity.hpp"
#include "text_file.hpp"

enum class LinkAtTarget { Follow, Replace };

struct FileReplacement {
  TextWriter Writer;
  std::string TargetPath;     // with symbolic links resolved
  std::string TemporaryPath;  // empty while the temporary file has no name
  bool TargetExisted = false;
  FileIdentity Target;      // the target as it was found, when it existed
  nlink_t TargetLinks = 0;  // its names: the others keep the old file
  OwnershipKept Ownership;  // what of the target's owner and group the new file took
  // A target that the run read, as it was then: the commit replaces it only
  // while it still is so (see CommitReplacement).
  std::optional<FileIdentity> ReadAs;
  std::string KeptSuffix = "new";  // names the file kept beside a changed target
};

// Begins the replacement of the file that `name` names as typed (see
// WrittenPath in dos_path.hpp). 0, or the system's error number when the
// target cannot be opened for writing (a folder, a read-only file), is no
// regular file or names a descriptor (EINVAL, ENXIO for a FIFO without a
// reader) or its folder takes no new file (a missing or read-only folder).
int BeginReplacement(FileReplacement& replacement, std::string_view name, LinkAtTarget link = LinkAtTarget::Follow);

// Drops everything written so far: the file starts again empty.
void RestartReplacement(FileReplacement& replacement);

// Puts the written file in the target's place and returns an empty text.
// With `readAs` set, a target that is no longer that file in that state
// (someone changed, replaced or removed it meanwhile) is left as it is: the
// written file is kept beside it as "NAME.SUFFIX-XXXXXX", a name no file had
// before, and that name is returned. A target that cannot be looked at is a
// failed save.
std::string CommitReplacement(FileReplacement& replacement);
