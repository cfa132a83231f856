/*
 * Retries a read that a signal interrupted, so 0 never means an interruption.
 */
#include "standard_input.hpp"

#include <unistd.h>

#include <cerrno>

std::size_t ReadInput(char* into, std::size_t room) {
  for (;;) {
    const ssize_t got = ::read(0, into, room);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;
  }
}
