#pragma once
// A text with a repair plan's byte changes made, as velfix writes it; the
// changes must come in order without overlapping.
#include <string>
#include <string_view>
#include <vector>

#include "byte_change.hpp"
#include "fuzz_check.hpp"

inline std::string Changed(std::string_view text, const std::vector<ByteChange>& changes) {
  std::string changed;
  std::size_t copied = 0;
  for (const ByteChange& change : changes) {
    FUZZ_CHECK(change.Start >= copied);
    changed.append(text.substr(copied, change.Start - copied));
    changed.append(change.Replacement);
    copied = change.Start + change.Length;
  }
  changed.append(text.substr(copied));
  return changed;
}
