#pragma once
#include <cstddef>
#include <string>

// `Length` bytes from `Start` give way to `Replacement`. Neither holds a
// line feed; the changes of a diff come in ascending order and do not overlap.
struct ByteChange {
  std::size_t Start;
  std::size_t Length;
  std::string Replacement;
  bool operator==(const ByteChange&) const = default;
};
