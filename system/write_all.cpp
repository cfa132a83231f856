/*
 * Both writers share one loop that hands the unwritten rest to a system call until nothing is
 * left; empty input succeeds without a call.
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
      // A signal came before any byte was written, so the same rest is tried again.
      if (errno == EINTR) continue;
      return false;
    }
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
    // With `offset` 100 and 30 bytes written so far, the next call writes at 130.
    return SysPwrite(fd, rest.data(), rest.size(), offset + done);
  });
}
