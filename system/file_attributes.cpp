#include "file_attributes.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "system_calls.hpp"

namespace {

constexpr char kAccessAclName[] = "system.posix_acl_access";

// The kernel keeps an access ACL in that attribute as a little-endian
// version number, 2, in 4 bytes, then the entries, 8 bytes each: the tag and
// the rights in 2 bytes each, the user or group id in 4; the entries that
// name nobody carry kNoId there.
constexpr std::uint32_t kAclVersion = 2;
constexpr std::size_t kAclHeaderSize = 4;
constexpr std::size_t kAclEntrySize = 8;
constexpr std::uint32_t kNoId = 0xFFFFFFFF;

// Numbered as the kernel wants the entries sorted.
enum class AclTag : std::uint16_t {
  Owner = 0x01,
  NamedUser = 0x02,
  OwningGroup = 0x04,
  NamedGroup = 0x08,
  Mask = 0x10,
  Others = 0x20,
};

struct AclEntry {
  AclTag Tag;
  std::uint16_t Rights;  // read 4, write 2, execute 1, as in a mode
  std::uint32_t Id;
};

// The entries that the mask limits.
bool UnderMask(AclTag tag) {
  return tag == AclTag::NamedUser || tag == AclTag::OwningGroup || tag == AclTag::NamedGroup;
}

std::uint32_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

void AppendLittleEndian(std::string& bytes, std::uint32_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

std::optional<std::vector<AclEntry>> DecodeAcl(std::string_view bytes) {
  if (bytes.size() < kAclHeaderSize || (bytes.size() - kAclHeaderSize) % kAclEntrySize != 0 ||
      LittleEndian(bytes, 0, 4) != kAclVersion)
    return std::nullopt;
  std::vector<AclEntry> entries;
  for (std::size_t at = kAclHeaderSize; at < bytes.size(); at += kAclEntrySize)
    entries.push_back({static_cast<AclTag>(LittleEndian(bytes, at, 2)),
                       static_cast<std::uint16_t>(LittleEndian(bytes, at + 2, 2)), LittleEndian(bytes, at + 4, 4)});
  return entries;
}

std::string EncodeAcl(std::vector<AclEntry> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const AclEntry& a, const AclEntry& b) { return std::pair(a.Tag, a.Id) < std::pair(b.Tag, b.Id); });
  std::string bytes;
  AppendLittleEndian(bytes, kAclVersion, 4);
  for (const AclEntry& entry : entries) {
    AppendLittleEndian(bytes, static_cast<std::uint16_t>(entry.Tag), 2);
    AppendLittleEndian(bytes, entry.Rights, 2);
    AppendLittleEndian(bytes, entry.Id, 4);
  }
  return bytes;
}

// The ACL that a file without one has in its mode.
std::vector<AclEntry> AclOfMode(mode_t mode) {
  return {{AclTag::Owner, static_cast<std::uint16_t>(mode >> 6 & 7), kNoId},
          {AclTag::OwningGroup, static_cast<std::uint16_t>(mode >> 3 & 7), kNoId},
          {AclTag::Others, static_cast<std::uint16_t>(mode & 7), kNoId}};
}

AclEntry* FindEntry(std::vector<AclEntry>& entries, AclTag tag, std::uint32_t id = kNoId) {
  const bool named = tag == AclTag::NamedUser || tag == AclTag::NamedGroup;
  for (AclEntry& entry : entries)
    if (entry.Tag == tag && (!named || entry.Id == id)) return &entry;
  return nullptr;
}

void SetEntry(std::vector<AclEntry>& entries, AclTag tag, std::uint32_t id, std::uint16_t rights) {
  if (AclEntry* entry = FindEntry(entries, tag, id))
    entry->Rights = rights;
  else
    entries.push_back({tag, rights, id});
}

// Gives the former owner, and the former group where it is lost too, the
// rights they had, and the new group no more than its members had; what
// anyone else may do stays as it was (see the header). EINVAL for an ACL
// without its three base entries.
int GrantFormerOwners(std::vector<AclEntry>& entries, const OwnershipKept& kept, gid_t newGroup) {
  const AclEntry* owner = FindEntry(entries, AclTag::Owner);
  const AclEntry* owningGroup = FindEntry(entries, AclTag::OwningGroup);
  const AclEntry* others = FindEntry(entries, AclTag::Others);
  if (!owner || !owningGroup || !others) return EINVAL;
  const AclEntry* mask = FindEntry(entries, AclTag::Mask);
  const std::uint16_t oldMask = mask ? mask->Rights : owningGroup->Rights;
  const std::uint16_t ownerRights = owner->Rights;
  // A member of the former group had the union of the group entries for it.
  std::uint16_t formerGroupRights = owningGroup->Rights;
  if (const AclEntry* named = FindEntry(entries, AclTag::NamedGroup, kept.FormerGroup))
    formerGroupRights |= named->Rights;
  const AclEntry* newGroupNamed = FindEntry(entries, AclTag::NamedGroup, newGroup);
  const std::uint16_t newGroupRights = newGroupNamed ? newGroupNamed->Rights : others->Rights;

  for (AclEntry& entry : entries)
    if (UnderMask(entry.Tag)) entry.Rights &= oldMask;
  if (!kept.Owner) SetEntry(entries, AclTag::NamedUser, kept.FormerOwner, ownerRights);
  if (!kept.Group) {
    SetEntry(entries, AclTag::NamedGroup, kept.FormerGroup, formerGroupRights & oldMask);
    SetEntry(entries, AclTag::OwningGroup, kNoId, newGroupRights & oldMask);
  }
  // The former group's rights lie within the old mask already.
  SetEntry(entries, AclTag::Mask, kNoId, oldMask | (kept.Owner ? 0 : ownerRights));
  return 0;
}

// Reads a list of names or a value whose size can change between the look at
// its size and the read: a read that finds it grown (ERANGE) looks again.
// 0 or the error number.
template <typename Read>
int ReadWhole(Read read, std::string& bytes) {
  for (;;) {
    const ssize_t size = read(nullptr, 0);
    if (size < 0) return errno;
    bytes.resize(static_cast<std::size_t>(size));
    if (size == 0) return 0;
    const ssize_t got = read(bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<std::size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return errno;
  }
}

int ReadAttribute(int fd, const std::string& name, std::string& value) {
  return ReadWhole([&](char* buffer, std::size_t size) { return SysFgetxattr(fd, name.c_str(), buffer, size); }, value);
}

// The names of the file's extended attributes; none where the file system
// keeps none.
int ReadAttributeNames(int fd, std::vector<std::string>& names) {
  std::string list;
  const int error = ReadWhole([&](char* buffer, std::size_t size) { return SysFlistxattr(fd, buffer, size); }, list);
  if (error == ENOTSUP) return 0;
  if (error != 0) return error;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = list.find('\0', at);
    names.push_back(list.substr(at, end - at));
    at = end == std::string::npos ? list.size() : end + 1;
  }
  return 0;
}

bool IsUserAttribute(std::string_view name) { return name.starts_with("user."); }

// What a failure on an attribute outside `user.` means: one that the system
// does not let us read or set is left.
bool MayBeLeft(const std::string& name, int error) {
  return !IsUserAttribute(name) && (error == EPERM || error == ENOTSUP || error == EACCES);
}

struct OldFile {
  struct stat Info;
  std::optional<std::string> Acl;
  std::vector<std::pair<std::string, std::string>> Attributes;  // the ACL apart
};

int ReadOldFile(int fd, OldFile& old) {
  if (SysFstat(fd, &old.Info) != 0) return errno;
  std::string acl;
  if (const int error = ReadAttribute(fd, kAccessAclName, acl)) {
    if (error != ENODATA && error != ENOTSUP) return error;
  } else {
    old.Acl = std::move(acl);
  }
  std::vector<std::string> names;
  if (const int error = ReadAttributeNames(fd, names)) return error;
  for (std::string& name : names) {
    if (name == kAccessAclName) continue;
    std::string value;
    const int error = ReadAttribute(fd, name, value);
    // ENODATA: removed since the listing.
    if (error == ENODATA || MayBeLeft(name, error)) continue;
    if (error != 0) return error;
    old.Attributes.emplace_back(std::move(name), std::move(value));
  }
  return 0;
}

// Takes the owner and group where the system lets us, else the group alone;
// `newGroup` is the group that the new file has then.
int TakeOwnership(int to, const struct stat& old, OwnershipKept& kept, gid_t& newGroup) {
  kept = {.FormerOwner = old.st_uid, .FormerGroup = old.st_gid};
  newGroup = old.st_gid;
  if (SysFchown(to, old.st_uid, old.st_gid) == 0) return 0;
  if (errno != EPERM) return errno;
  struct stat now;
  if (SysFstat(to, &now) != 0) return errno;
  kept.Owner = now.st_uid == old.st_uid;
  if (SysFchown(to, static_cast<uid_t>(-1), old.st_gid) == 0) return 0;
  if (errno != EPERM) return errno;
  kept.Group = now.st_gid == old.st_gid;
  newGroup = now.st_gid;
  return 0;
}

// The old mode, without the set-ID bits that the lost ownership makes
// somebody else's, and with the group cut back to what others may do when
// the group is lost (see the header): so it stands where no ACL can.
mode_t ModeKept(mode_t old, const OwnershipKept& kept) {
  mode_t mode = old & 07777;
  if (!kept.Owner) mode &= ~S_ISUID;
  if (!kept.Group) {
    const mode_t othersAsGroup = (mode & 07) << 3;
    mode &= ~(S_ISGID | (070 & ~othersAsGroup));
  }
  return mode;
}

int CopyAcl(int to, const OldFile& old, const OwnershipKept& kept, gid_t newGroup) {
  if (kept.Owner && kept.Group) {
    if (old.Acl) return SysFsetxattr(to, kAccessAclName, old.Acl->data(), old.Acl->size(), 0) == 0 ? 0 : errno;
    // One inherited from the folder's default ACL must go.
    if (SysFremovexattr(to, kAccessAclName) == 0 || errno == ENODATA || errno == ENOTSUP) return 0;
    return errno;
  }
  std::optional<std::vector<AclEntry>> entries = old.Acl ? DecodeAcl(*old.Acl) : AclOfMode(old.Info.st_mode);
  if (!entries) return EINVAL;
  if (const int error = GrantFormerOwners(*entries, kept, newGroup)) return error;
  const std::string bytes = EncodeAcl(std::move(*entries));
  if (SysFsetxattr(to, kAccessAclName, bytes.data(), bytes.size(), 0) == 0) return 0;
  // Without ACLs on the file system the mode is all there is to keep.
  return errno == ENOTSUP && !old.Acl ? 0 : errno;
}

// Sets the old file's attributes on the new file and removes the new file's
// `user.` attributes that the old file lacks.
int CopyAttributes(int to, const OldFile& old) {
  for (const auto& [name, value] : old.Attributes)
    if (SysFsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0 && !MayBeLeft(name, errno)) return errno;
  std::vector<std::string> present;
  if (const int error = ReadAttributeNames(to, present)) return error;
  for (const std::string& name : present) {
    if (!IsUserAttribute(name)) continue;
    const bool inOld = std::any_of(old.Attributes.begin(), old.Attributes.end(),
                                   [&](const auto& attribute) { return attribute.first == name; });
    if (!inOld && SysFremovexattr(to, name.c_str()) != 0 && errno != ENODATA) return errno;
  }
  return 0;
}

}  // namespace

int CopyFileAttributes(int from, int to, OwnershipKept& kept) {
  OldFile old;
  if (const int error = ReadOldFile(from, old)) return error;
  gid_t newGroup = 0;
  if (const int error = TakeOwnership(to, old.Info, kept, newGroup)) return error;
  if (SysFchmod(to, ModeKept(old.Info.st_mode, kept)) != 0) return errno;
  if (const int error = CopyAcl(to, old, kept, newGroup)) return error;
  return CopyAttributes(to, old);
}
