#pragma once
// A change of a text, as the editor makes it and the map model follows it.
#include <cstddef>

// The bytes from Start to before End replaced by Length bytes.
struct TextEdit {
  std::size_t Start = 0;
  std::size_t End = 0;
  std::size_t Length = 0;
};
