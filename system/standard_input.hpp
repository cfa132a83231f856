#pragma once
// Standard input as a stream of bytes, read as they come (a pipe from an
// editor, say).
#include <cstddef>

// Reads what is there, at most `room` bytes, waiting for the first one; 0 at
// the end of the input, and after a read error, which ends the input too.
std::size_t ReadInput(char* into, std::size_t room);
