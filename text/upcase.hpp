#pragma once
// Upper-casing touches only 'a' to 'z'; every other code, the code page's
// accented letters included, stays as it is.
#include <string>
#include <string_view>

constexpr char UpcaseChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline void UpcaseText(std::string& text) {
  for (char& c : text) c = UpcaseChar(c);
}

inline std::string UpcasedText(std::string_view text) {
  std::string copy(text);
  UpcaseText(copy);
  return copy;
}
