#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string_view>

// Writes every byte to the descriptor, retrying short and interrupted
// writes. False when the system refuses a write.
bool WriteAll(int fd, std::string_view bytes);
// The same at `offset` in the file, which leaves the file's position alone.
bool WriteAllAt(int fd, std::string_view bytes, off_t offset);
// Reads `room` bytes at `offset` into `into`, fewer only at the file's end,
// retrying short and interrupted reads: their number, or -1 when the system
// refuses a read.
ssize_t ReadAllAt(int fd, char* into, std::size_t room, off_t offset);
