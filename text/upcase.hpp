#pragma once
// Upper-casing touches only 'a' to 'z'; every other code, the code page's
// accented letters included, stays as it is.
#include <string>

constexpr char UpcaseChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline void UpcaseText(std::string& text) {
  for (char& c : text) c = UpcaseChar(c);
}
