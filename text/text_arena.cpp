/*
 * Packs texts end to end in the last block; one that does not fit starts a new block.
 */
#include "text_arena.hpp"

#include <cstring>

namespace {
constexpr std::size_t kBlockSize = 1 << 20;
}

std::string_view KeepText(TextArena& arena, std::string_view text) {
  if (text.empty()) return {};
  // Without a block Used is 0, so the size test alone would pass.
  if (arena.Blocks.empty() || arena.Used + text.size() > kBlockSize) {
    arena.Blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
    arena.Used = 0;
  }
  char* copy = arena.Blocks.back().get() + arena.Used;
  std::memcpy(copy, text.data(), text.size());
  arena.Used += text.size();
  return {copy, text.size()};
}
