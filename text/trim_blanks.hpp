#pragma once
// Trimming removes blanks (code 32) at both ends and nothing else: a tab stays.
#include <string>
#include <string_view>

constexpr std::string_view TrimmedBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

inline void TrimBlanks(std::string& text) { text = std::string(TrimmedBlanks(text)); }
