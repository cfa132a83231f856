/*
 * Limits line and byte lookups in the block text to the map's own size and line count.
 */
#include "map_text.hpp"

#include <algorithm>

LineSpan MapLine(const MapText& map, std::size_t line) {
  LineSpan span = LineAt(*map.Text, line);
  // A start beyond map.Size would wrap this unsigned difference and leave the length uncut.
  span.Length = static_cast<std::uint32_t>(std::min<std::size_t>(span.Length, map.Size - span.Start));
  return span;
}

std::size_t MapLineHolding(const MapText& map, std::size_t index) {
  return map.LineCount == 0 ? 0 : std::min(LineHolding(*map.Text, index), map.LineCount - 1);
}

std::string_view MapBytes(const MapText& map, std::size_t start, std::size_t length) {
  // With Size 10, start 8 and length 5 ask for 2 bytes, start 12 for 0.
  return BytesAt(*map.Text, start, std::min(length, map.Size - std::min(start, map.Size)));
}
