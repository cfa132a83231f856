#pragma once
// A map text as the model's readers see it: the bytes of a text kept in
// blocks before its first character 26, and the lines of those bytes, which
// are the model's.
#include <cstddef>
#include <string_view>

#include "block_text.hpp"

struct MapText {
  const BlockText* Text = nullptr;
  std::size_t Size = 0;       // the bytes before the first character 26
  std::size_t LineCount = 0;  // the lines that start before it
};

// A line of the map, which ends at the map's end at the latest.
LineSpan MapLine(const MapText& map, std::size_t line);
// The last of the map's lines that starts at or before `index`; 0 when there is none.
std::size_t MapLineHolding(const MapText& map, std::size_t index);
// Bytes of the map within one line.
std::string_view MapBytes(const MapText& map, std::size_t start, std::size_t length);
inline std::string_view MapBytes(const MapText& map, const LineSpan& line) {
  return MapBytes(map, line.Start, line.Length);
}
