#include "text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "bounded_string.hpp"
#include "descriptor_names.hpp"
#include "dos_path.hpp"
#include "program_exit.hpp"
#include "system_calls.hpp"
#include "write_all.hpp"

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr char kEndOfText = 26;

// True when a character is waiting in the buffer after refilling it if needed.
bool CharacterWaiting(TextReader& reader) {
  if (reader.Position < reader.Filled) return true;
  if (reader.PhysicalEnd) return false;
  const std::size_t got = ReadTextBytes(reader, reader.Buffer.data(), reader.Buffer.size());
  reader.Position = 0;
  reader.Filled = got;
  reader.PhysicalEnd = got == 0;
  return got > 0;
}

void CloseDescriptor(int& fd) {
  const int result = SysClose(fd);
  fd = -1;
  if (result != 0 && errno != EINTR) RuntimeError(errno);
}

// Files are opened with O_NONBLOCK, since the open of a FIFO without a
// writer, or for writing without a reader, would otherwise wait for good.
// Once open, reads and writes wait as usual again.
bool BlockingAgain(int fd) {
  const int status = ::fcntl(fd, F_GETFL);
  return status != -1 && ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != -1;
}

// 0 with the writer on `fd`, made blocking again where it was opened
// without; or the error number, `fd` closed.
int AdoptWriter(TextWriter& writer, int fd, bool openedNonBlocking) {
  if (fd < 0) return errno;
  if (openedNonBlocking && !BlockingAgain(fd)) {
    const int error = errno;
    SysClose(fd);
    return error;
  }
  writer = TextWriter{};
  writer.Fd = fd;
  return 0;
}

}  // namespace

int OpenTextWithReason(TextReader& reader, std::string_view dosName) {
  const int fd = SysOpen(ResolveDosName(dosName).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  // Only a regular file has an end that the reading comes to: a FIFO can
  // wait for a writer for good, a device such as /dev/zero never ends.
  struct stat info;
  int error = 0;
  if (SysFstat(fd, &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(info.st_mode)) {
    error = kNoRegularFile;
  } else if (!BlockingAgain(fd)) {
    error = errno;
  }
  if (error != 0) {
    SysClose(fd);
    return error;
  }
  reader = TextReader{};
  reader.Fd = fd;
  reader.Identity = IdentityOf(info);
  reader.Buffer.resize(kBufferSize);
  return 0;
}

bool OpenTextForReading(TextReader& reader, std::string_view dosName) {
  return OpenTextWithReason(reader, dosName) == 0;
}

const char* OpenFailureText(int error) { return error == kNoRegularFile ? "not a regular file" : std::strerror(error); }

bool NamesFileBeingRead(const TextReader& reader, std::string_view dosName) {
  struct stat info;
  return ::stat(ResolveDosName(dosName).c_str(), &info) == 0 && IsSameFile(IdentityOf(info), reader.Identity);
}

std::size_t ReadTextBytes(TextReader& reader, char* into, std::size_t room) {
  ssize_t got;
  do {
    got = reader.ReadBytes ? reader.ReadBytes(into, room) : SysPread(reader.Fd, into, room, reader.Offset);
  } while (got < 0 && errno == EINTR);
  if (got < 0) RuntimeError(kReadFailed);
  reader.Offset += got;
  return static_cast<std::size_t>(got);
}

ssize_t ReadTextBytesAhead(const TextReader& reader, char* into, std::size_t room, std::size_t ahead) {
  return ReadAllAt(reader.Fd, into, room, reader.Offset + static_cast<off_t>(ahead));
}

void SkipTextBytes(TextReader& reader, std::size_t bytes) { reader.Offset += static_cast<off_t>(bytes); }

namespace {

// The text ends at the buffer's next character: where it stands in the file.
void NoteEndOfText(TextReader& reader) {
  reader.EndOfText = reader.Offset - static_cast<off_t>(reader.Filled - reader.Position);
}

}  // namespace

bool AtEndOfText(TextReader& reader) {
  if (!CharacterWaiting(reader)) return true;
  if (reader.Buffer[reader.Position] != kEndOfText) return false;
  NoteEndOfText(reader);
  return true;
}

std::string ReadTextTail(TextReader& reader) {
  std::string tail;
  if (reader.EndOfText < 0) return tail;
  reader.Offset = reader.EndOfText;
  reader.Position = reader.Filled = 0;
  for (std::size_t filled = 0;;) {
    tail.resize(filled + kBufferSize);
    const std::size_t got = ReadTextBytes(reader, tail.data() + filled, kBufferSize);
    filled += got;
    tail.resize(filled);
    if (got == 0) return tail;
  }
}

std::size_t ReadTextLine(TextReader& reader, std::string& line) {
  line.clear();
  std::size_t length = 0;
  while (CharacterWaiting(reader)) {
    const char* begin = reader.Buffer.data() + reader.Position;
    const char* end = reader.Buffer.data() + reader.Filled;
    const char* stop = begin;
    while (stop != end && *stop != '\r' && *stop != kEndOfText) ++stop;
    const std::size_t run = static_cast<std::size_t>(stop - begin);
    if (line.size() < kLineCapacity) line.append(begin, std::min(run, kLineCapacity - line.size()));
    length += run;
    reader.Position += run;
    if (stop == end) continue;
    if (*stop == kEndOfText) {
      NoteEndOfText(reader);
      break;
    }
    ++reader.Position;  // the CR
    if (CharacterWaiting(reader) && reader.Buffer[reader.Position] == '\n') ++reader.Position;
    break;
  }
  return length;
}

void CloseText(TextReader& reader) {
  CloseDescriptor(reader.Fd);
  reader.Buffer = {};
}

int CreateTextFile(TextWriter& writer, std::string_view dosName) {
  const int fd = SysOpen(WrittenPath(dosName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  return AdoptWriter(writer, fd, true);
}

int OpenTextWritingThrough(TextWriter& writer, std::string_view dosName) {
  const int descriptor = DescriptorNamed(dosName);
  const int fd = descriptor >= 0 ? ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3)
                                 : SysOpen(WrittenPath(dosName).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  return AdoptWriter(writer, fd, descriptor < 0);
}

void WriteText(TextWriter& writer, std::string_view text) {
  writer.Pending.append(text);
  if (writer.Pending.size() >= kBufferSize) FlushText(writer);
}

void WriteTextLine(TextWriter& writer, std::string_view text) {
  writer.Pending.append(text);
  writer.Pending.append("\r\n");
  if (writer.Pending.size() >= kBufferSize) FlushText(writer);
}

void FlushText(TextWriter& writer) {
  const bool written = WriteAll(writer.Fd, writer.Pending);
  writer.Written += static_cast<off_t>(writer.Pending.size());
  writer.Pending.clear();
  if (!written) FailWriting(writer);
}

void CloseText(TextWriter& writer) {
  FlushText(writer);
  CloseDescriptor(writer.Fd);
}

void FailWriting(TextWriter& writer) {
  // The stop's message gives the reason of the failed call, not of the cleanup.
  const int error = errno;
  if (writer.Fd >= 0) SysClose(writer.Fd);
  writer.Fd = -1;
  for (const std::string& path : writer.RemoveOnFailure) SysUnlink(path.c_str());
  errno = error;
  RuntimeError(kWriteFailed);
}

TextStretch TextStretchAt(const TextWriter& writer, std::size_t offset) {
  const off_t start = writer.Written + static_cast<off_t>(offset);
  return {writer.Fd, start, start, {}, false};
}

namespace {

// The reason of a stretch's failed write, which another thread made.
std::atomic<int> stretchError{0};

bool WriteStretchBytes(TextStretch& stretch, std::string_view bytes) {
  if (WriteAllAt(stretch.Fd, bytes, stretch.At)) return true;
  stretchError.store(errno);
  return false;
}

void FlushStretch(TextStretch& stretch) {
  if (!stretch.Failed) stretch.Failed = !WriteStretchBytes(stretch, stretch.Pending);
  stretch.At += static_cast<off_t>(stretch.Pending.size());
  stretch.Pending.clear();
}

}  // namespace

void WriteStretchLine(TextStretch& stretch, std::string_view text) {
  stretch.Pending.append(text);
  stretch.Pending.append("\r\n");
  if (stretch.Pending.size() >= kBufferSize) FlushStretch(stretch);
}

void WriteStretchText(TextStretch& stretch, std::string_view text) {
  if (stretch.Pending.size() + text.size() < kBufferSize) {
    stretch.Pending.append(text);
    return;
  }
  // A long text goes to the file as it is, without a copy in between.
  FlushStretch(stretch);
  if (!stretch.Failed) stretch.Failed = !WriteStretchBytes(stretch, text);
  stretch.At += static_cast<off_t>(text.size());
}

bool FinishStretch(TextStretch& stretch) {
  FlushStretch(stretch);
  // Only a head start for the disk: the file's sync at the end waits for less
  // of it, and reports any failure.
  if (!stretch.Failed) ::sync_file_range(stretch.Fd, stretch.Start, stretch.At - stretch.Start, SYNC_FILE_RANGE_WRITE);
  return !stretch.Failed;
}

void JoinStretches(TextWriter& writer, std::size_t bytes, bool allWritten) {
  if (!allWritten) {
    errno = stretchError.load();
    FailWriting(writer);
  }
  writer.Written += static_cast<off_t>(bytes);
}
