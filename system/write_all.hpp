#pragma once
#include <sys/types.h>

#include <string_view>

// Writes every byte to the descriptor, retrying short and interrupted
// writes. False when the system refuses a write.
bool WriteAll(int fd, std::string_view bytes);
// The same at `offset` in the file, which leaves the file's position alone.
bool WriteAllAt(int fd, std::string_view bytes, off_t offset);
