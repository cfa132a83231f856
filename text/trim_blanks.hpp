#pragma once
// Trimming removes blanks (code 32) at both ends and nothing else: a tab stays.
#include <string>
#include <string_view>

// Plain loops: the texts are short fields, most without a blank at all, and a
// library search costs more than the whole field here.
constexpr std::string_view TrimmedBlanks(std::string_view text) {
  std::size_t first = 0;
  std::size_t end = text.size();
  while (first < end && text[first] == ' ') ++first;
  while (end > first && text[end - 1] == ' ') --end;
  return text.substr(first, end - first);
}

inline void TrimBlanks(std::string& text) { text = std::string(TrimmedBlanks(text)); }
