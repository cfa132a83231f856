#pragma once
// A map file's bytes, every one of them: the text that is read as lines ends
// at the first character 26, and what follows it is kept as it is.
#include <cstddef>
#include <string>
#include <string_view>

struct MapBytes {
  std::string bytes;
  std::size_t textSize = 0;  // where the first character 26 stands, or the size
  std::string_view Text() const { return std::string_view(bytes).substr(0, textSize); }
};

// False when the file cannot be opened for reading; a read that fails
// halfway is the fatal stop 100.
bool ReadMapBytes(std::string_view dosName, MapBytes& map);
