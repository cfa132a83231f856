#pragma once
// The running line counter as a file or pipe receives it: every count, each
// followed by a CR, so that a terminal would show them one over the other.
#include <cstdint>
#include <string>

// Appends the counts from `first` to `last` (none when first > last).
void AppendCounts(std::string& text, std::int64_t first, std::int64_t last);
