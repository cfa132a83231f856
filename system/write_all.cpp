/*
 * Repeats single system calls until a whole buffer is moved. Both writers share one loop and
 * differ only in the call they hand it; the reader stops early at end of file.
 */
#include "write_all.hpp"

#include <unistd.h>
#include <cerrno>

#include "system_calls.hpp"

namespace {

// `writeSome(rest, done)` writes from the rest, `done` bytes in, and returns
// how many it wrote, or -1.
template <typename WriteSome>
bool WriteEvery(std::string_view bytes, WriteSome writeSome) {
  off_t done = 0;
  while (!bytes.empty()) {
    const ssize_t written = writeSome(bytes, done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // With 4 of 10 bytes written, the next call gets the last 6 and `done` = 4, so WriteAllAt
    // continues at offset + 4.
    bytes.remove_prefix(static_cast<std::size_t>(written));
    done += written;
  }
  return true;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  return WriteEvery(bytes, [fd](std::string_view rest, off_t) { return SysWrite(fd, rest.data(), rest.size()); });
}

bool WriteAllAt(int fd, std::string_view bytes, off_t offset) {
  return WriteEvery(bytes, [fd, offset](std::string_view rest, off_t done) {
    return SysPwrite(fd, rest.data(), rest.size(), offset + done);
  });
}

ssize_t ReadAllAt(int fd, char* into, std::size_t room, off_t offset) {
  std::size_t filled = 0;
  while (filled < room) {
    const ssize_t got = SysPread(fd, into + filled, room - filled, offset + static_cast<off_t>(filled));
    if (got < 0 && errno == EINTR) continue;
    // A failure after earlier successful reads still gives -1, though `into` already holds their
    // bytes.
    if (got < 0) return -1;
    // End of file: the count returned is below `room`, 0 if nothing was read.
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(filled);
}
