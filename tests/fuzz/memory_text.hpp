#pragma once
// A TextReader over bytes in memory. Its buffer holds `blockSize` bytes, and
// each read hands over at most the next of `chunks` bytes (taken in turn;
// none given: as much as fits), the way a slow pipe or a short read would.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "text_file.hpp"

inline void ReadFromMemory(TextReader& reader, std::string_view bytes, std::size_t blockSize,
                           std::vector<std::size_t> chunks = {}) {
  reader = TextReader{};
  reader.Buffer.resize(blockSize);
  reader.ReadBytes = [bytes, chunks, position = std::size_t{0}, turn = std::size_t{0}](
                         char* into, std::size_t room) mutable -> ssize_t {
    std::size_t count = std::min(room, bytes.size() - position);
    if (!chunks.empty()) count = std::min(count, chunks[turn++ % chunks.size()]);
    std::memcpy(into, bytes.data() + position, count);
    position += count;
    return static_cast<ssize_t>(count);
  };
}
