#include "text_arena.hpp"

#include <cstring>

namespace {
constexpr std::size_t kBlockSize = 1 << 20;
}

std::string_view KeepText(TextArena& arena, std::string_view text) {
  if (text.empty()) return {};
  if (arena.blocks.empty() || arena.used + text.size() > kBlockSize) {
    arena.blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
    arena.used = 0;
  }
  char* copy = arena.blocks.back().get() + arena.used;
  std::memcpy(copy, text.data(), text.size());
  arena.used += text.size();
  return {copy, text.size()};
}
