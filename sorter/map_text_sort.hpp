#pragma once
// The sorter's whole work on a map text held in memory, without a console or
// a file: what it would write for the text under the header setting, or the
// message with which it would stop. For an editor that sorts its buffer.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "sorter_settings.hpp"

struct SortedMapText {
  // The bytes the sorter writes, every line ending with CR LF; nothing when
  // the input ends inside the header, where it would write nothing unasked.
  std::optional<std::string> Text;
  std::string Stop;  // the message that ends the run instead, or empty
};

// Only the settings' SortMode, StartLine and SearchWord count, here and below.
SortedMapText SortMapText(const SorterSettings& settings, std::string_view bytes);

// How many of the text's leading lines the settings make its header block:
// the lines that the sorter keeps in place (a line too long to read counted
// among them when the header stops there).
std::size_t HeaderLineCount(const SorterSettings& settings, std::string_view bytes);
