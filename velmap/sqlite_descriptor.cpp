#include "sqlite_descriptor.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "system_calls.hpp"
#include "write_all.hpp"

namespace {

constexpr const char* kVfsName = "velmap-descriptor";
// SQLite looks at the name only to derive the names of a journal and a WAL,
// which this VFS never makes; absolute, so that the default VFS need not ask
// for the working folder to make it a full path.
constexpr const char* kDatabaseName = "file:/velmap-descriptor";
constexpr int kSectorSize = 4096;

struct DescriptorFile {
  sqlite3_file Base;  // first: SQLite hands the methods this part
  int Fd;
};

DescriptorFile& Of(sqlite3_file* file) { return *reinterpret_cast<DescriptorFile*>(file); }

// Kept apart from the file, which is gone once an open that failed returns.
thread_local int firstFailure = 0;

// SQLite's `code` for a failed call, whose errno is kept: the first failure
// is the cause, what fails after it (a rollback, say) follows from it.
int Fail(int code) {
  if (firstFailure == 0) firstFailure = errno;
  return code;
}

int Close(sqlite3_file*) { return SQLITE_OK; }

int Read(sqlite3_file* file, void* into, int amount, sqlite3_int64 offset) {
  const auto room = static_cast<std::size_t>(amount);
  const ssize_t got = ReadAllAt(Of(file).Fd, static_cast<char*>(into), room, offset);
  if (got < 0) return Fail(SQLITE_IOERR_READ);
  if (static_cast<std::size_t>(got) == room) return SQLITE_OK;
  // Past the file's end SQLite reads zeros, and it counts on them.
  std::memset(static_cast<char*>(into) + got, 0, room - static_cast<std::size_t>(got));
  return SQLITE_IOERR_SHORT_READ;
}

int Write(sqlite3_file* file, const void* bytes, int amount, sqlite3_int64 offset) {
  const std::string_view written(static_cast<const char*>(bytes), static_cast<std::size_t>(amount));
  return WriteAllAt(Of(file).Fd, written, offset) ? SQLITE_OK : Fail(SQLITE_IOERR_WRITE);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  return SysFtruncate(Of(file).Fd, size) == 0 ? SQLITE_OK : Fail(SQLITE_IOERR_TRUNCATE);
}

// The descriptor's owner syncs the file once it is complete, and until then
// it has no name that a crash could leave behind: a sync of each commit on
// the way would only wait for the disk.
int Sync(sqlite3_file*, int) { return SQLITE_OK; }

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  struct stat info;
  if (SysFstat(Of(file).Fd, &info) != 0) return Fail(SQLITE_IOERR_FSTAT);
  *size = info.st_size;
  return SQLITE_OK;
}

// Nobody else opens the file: every lock is had at once.
int Lock(sqlite3_file*, int) { return SQLITE_OK; }
int Unlock(sqlite3_file*, int) { return SQLITE_OK; }
int CheckReservedLock(sqlite3_file*, int* reserved) {
  *reserved = 0;
  return SQLITE_OK;
}

int FileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
int SectorSize(sqlite3_file*) { return kSectorSize; }
int DeviceCharacteristics(sqlite3_file*) { return 0; }

// Version 1: no shared memory for a WAL, no memory mapping.
constexpr sqlite3_io_methods kMethods = {
    .iVersion = 1,
    .xClose = Close,
    .xRead = Read,
    .xWrite = Write,
    .xTruncate = Truncate,
    .xSync = Sync,
    .xFileSize = FileSize,
    .xLock = Lock,
    .xUnlock = Unlock,
    .xCheckReservedLock = CheckReservedLock,
    .xFileControl = FileControl,
    .xSectorSize = SectorSize,
    .xDeviceCharacteristics = DeviceCharacteristics,
    .xShmMap = nullptr,
    .xShmLock = nullptr,
    .xShmBarrier = nullptr,
    .xShmUnmap = nullptr,
    .xFetch = nullptr,
    .xUnfetch = nullptr,
};

// Only the main database, on the descriptor that its name's parameter `fd`
// gives. A journal or a temporary file would go to the disk by a name that a
// kill leaves behind: the database is to keep them in memory.
int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  const sqlite3_int64 fd = sqlite3_uri_int64(name, "fd", -1);
  if ((flags & SQLITE_OPEN_MAIN_DB) == 0 || fd < 0) return SQLITE_CANTOPEN;
  DescriptorFile& self = Of(file);
  self.Fd = static_cast<int>(fd);
  self.Base.pMethods = &kMethods;
  if (outFlags != nullptr) *outFlags = flags;
  return SQLITE_OK;
}

// The database's one file has no name: there is none on the disk to look
// at or delete, and a journal that the default VFS found by the name derived
// from it would be somebody else's file.
int Delete(sqlite3_vfs*, const char*, int) { return SQLITE_OK; }
int Access(sqlite3_vfs*, const char*, int, int* exists) {
  *exists = 0;
  return SQLITE_OK;
}

// The rest is what the default VFS does.
template <auto Method>
struct Delegated;
template <typename Result, typename... Args, Result (*sqlite3_vfs::*Method)(sqlite3_vfs*, Args...)>
struct Delegated<Method> {
  static Result Call(sqlite3_vfs* vfs, Args... args) {
    sqlite3_vfs* base = static_cast<sqlite3_vfs*>(vfs->pAppData);
    return (base->*Method)(base, args...);
  }
};

// Registered once, not as the default. Its only state, the first failure, is
// each thread's own.
sqlite3_vfs* DescriptorVfs() {
  static sqlite3_vfs vfs = [] {
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    sqlite3_vfs made{};
    made.iVersion = 2;
    made.szOsFile = sizeof(DescriptorFile);
    made.mxPathname = base->mxPathname;
    made.zName = kVfsName;
    made.pAppData = base;
    made.xOpen = Open;
    made.xDelete = Delete;
    made.xAccess = Access;
    made.xFullPathname = Delegated<&sqlite3_vfs::xFullPathname>::Call;
    made.xDlOpen = Delegated<&sqlite3_vfs::xDlOpen>::Call;
    made.xDlError = Delegated<&sqlite3_vfs::xDlError>::Call;
    made.xDlSym = Delegated<&sqlite3_vfs::xDlSym>::Call;
    made.xDlClose = Delegated<&sqlite3_vfs::xDlClose>::Call;
    made.xRandomness = Delegated<&sqlite3_vfs::xRandomness>::Call;
    made.xSleep = Delegated<&sqlite3_vfs::xSleep>::Call;
    made.xCurrentTime = Delegated<&sqlite3_vfs::xCurrentTime>::Call;
    made.xGetLastError = Delegated<&sqlite3_vfs::xGetLastError>::Call;
    made.xCurrentTimeInt64 = Delegated<&sqlite3_vfs::xCurrentTimeInt64>::Call;
    return made;
  }();
  static const int kRegistered = sqlite3_vfs_register(&vfs, 0);
  return kRegistered == SQLITE_OK ? &vfs : nullptr;
}

}  // namespace

int OpenDatabaseOnDescriptor(int fd, sqlite3** database) {
  *database = nullptr;
  firstFailure = 0;
  const sqlite3_vfs* vfs = DescriptorVfs();
  if (vfs == nullptr) return SQLITE_ERROR;
  const std::string name = std::string(kDatabaseName) + "?fd=" + std::to_string(fd);
  return sqlite3_open_v2(name.c_str(), database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                         vfs->zName);
}

int DescriptorFailure() { return firstFailure; }
