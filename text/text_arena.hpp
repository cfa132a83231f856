#pragma once
// Keeps many short texts in large shared blocks, for the run's lifetime: one
// allocation per megabyte instead of one per text, and no text ever moves.
#include <memory>
#include <string_view>
#include <vector>

struct TextArena {
  std::vector<std::unique_ptr<char[]>> Blocks;
  std::size_t Used = 0;  // of the last block
};

// A lasting copy of the text, which must be at most 255 characters long.
std::string_view KeepText(TextArena& arena, std::string_view text);
