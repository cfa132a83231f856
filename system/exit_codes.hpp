#pragma once
// The exit codes of the fatal stops that the programs make themselves; a
// failed open or close ends with the system's error number instead.

inline constexpr int kReadFailed = 100;
inline constexpr int kWriteFailed = 101;
inline constexpr int kOutOfMemory = 203;
