#pragma once
// A file that takes another's place takes what the old file had, as a careful
// copy keeps it: owner and group where the system lets us, the permission
// bits (07777), the access ACL and every extended attribute, in that order:
// a change of owner drops a file's capabilities and set-ID bits, and a change
// of mode rewrites an ACL's mask. The new file's `user.*` attributes become
// exactly the old file's; those of the other name spaces (`security.*`,
// `trusted.*`) are copied where we may, and left where we may not.
//
// A user who replaces a file that somebody else owns (one that an ACL or the
// group lets them write) cannot give the new file away: it is theirs. Then
// the set-user-ID bit goes (and the set-group-ID bit with the group), and so
// that the old owner can still use the file, the ACL gives them a named
// entry with the rights the owner entry gave, and the old group, where the
// group is not kept either, one with the rights its members had through the
// group entries. Nobody else gains a right by it: the mask grows by exactly
// what those entries need, every other entry under the mask is cut back to
// what the old mask let it grant, and the new file's group is granted no
// more than its members had before (a named entry of theirs, else what
// others had). On a file system without ACLs only the group's cut is made.
#include <sys/types.h>

// What of the old file's ownership the new file could not take.
struct OwnershipKept {
  bool Owner = true;
  bool Group = true;
  uid_t FormerOwner = 0;
  gid_t FormerGroup = 0;
};

// Gives the new file `to`, which we created, what the file `from` (open for
// reading or writing) has, and fills `kept`. Returns 0, or the system's error
// number of a failure that must make the save fail; a file system without
// extended attributes has none to copy.
int CopyFileAttributes(int from, int to, OwnershipKept& kept);
