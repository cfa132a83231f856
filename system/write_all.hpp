#pragma once
#include <string_view>

// Writes every byte to the descriptor, retrying short and interrupted
// writes. False when the system refuses a write.
bool WriteAll(int fd, std::string_view bytes);
