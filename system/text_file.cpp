#include "text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "bounded_string.hpp"
#include "dos_path.hpp"
#include "program_exit.hpp"
#include "system_calls.hpp"
#include "write_all.hpp"

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr char kEndOfText = 26;

// True when a character is waiting in the buffer after refilling it if needed.
bool CharacterWaiting(TextReader& reader) {
  if (reader.position < reader.filled) return true;
  if (reader.physicalEnd) return false;
  ssize_t got;
  do {
    got = reader.readBytes ? reader.readBytes(reader.buffer.data(), reader.buffer.size())
                           : SysRead(reader.fd, reader.buffer.data(), reader.buffer.size());
  } while (got < 0 && errno == EINTR);
  if (got < 0) RuntimeError(kReadFailed);
  reader.position = 0;
  reader.filled = static_cast<std::size_t>(got);
  reader.physicalEnd = got == 0;
  return got > 0;
}

void CloseDescriptor(int& fd) {
  const int result = SysClose(fd);
  fd = -1;
  if (result != 0 && errno != EINTR) RuntimeError(errno);
}

}  // namespace

bool OpenTextForReading(TextReader& reader, std::string_view dosName) {
  const std::string path = ResolveDosName(dosName);
  const int fd = SysOpen(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    SysClose(fd);
    return false;
  }
  reader = TextReader{};
  reader.fd = fd;
  reader.buffer.resize(kBufferSize);
  return true;
}

bool AtEndOfText(TextReader& reader) {
  return !CharacterWaiting(reader) || reader.buffer[reader.position] == kEndOfText;
}

std::size_t ReadTextLine(TextReader& reader, std::string& line) {
  line.clear();
  std::size_t length = 0;
  while (CharacterWaiting(reader)) {
    const char* begin = reader.buffer.data() + reader.position;
    const char* end = reader.buffer.data() + reader.filled;
    const char* stop = begin;
    while (stop != end && *stop != '\r' && *stop != kEndOfText) ++stop;
    const std::size_t run = static_cast<std::size_t>(stop - begin);
    if (line.size() < kLineCapacity) line.append(begin, std::min(run, kLineCapacity - line.size()));
    length += run;
    reader.position += run;
    if (stop == end) continue;
    if (*stop == kEndOfText) break;
    ++reader.position;  // the CR
    if (CharacterWaiting(reader) && reader.buffer[reader.position] == '\n') ++reader.position;
    break;
  }
  return length;
}

void CloseText(TextReader& reader) {
  CloseDescriptor(reader.fd);
  reader.buffer = {};
}

int CreateTextFile(TextWriter& writer, std::string_view dosName) {
  const std::string path = ResolveDosName(dosName);
  const int fd = SysOpen(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  writer = TextWriter{};
  writer.fd = fd;
  return 0;
}

void WriteText(TextWriter& writer, std::string_view text) {
  writer.pending.append(text);
  if (writer.pending.size() >= kBufferSize) FlushText(writer);
}

void WriteTextLine(TextWriter& writer, std::string_view text) {
  writer.pending.append(text);
  writer.pending.append("\r\n");
  if (writer.pending.size() >= kBufferSize) FlushText(writer);
}

void FlushText(TextWriter& writer) {
  const bool written = WriteAll(writer.fd, writer.pending);
  writer.pending.clear();
  if (!written) FailWriting(writer);
}

void CloseText(TextWriter& writer) {
  FlushText(writer);
  CloseDescriptor(writer.fd);
}

void FailWriting(TextWriter& writer) {
  if (writer.fd >= 0) SysClose(writer.fd);
  writer.fd = -1;
  for (const std::string& path : writer.removeOnFailure) ::unlink(path.c_str());
  RuntimeError(kWriteFailed);
}
