#pragma once
// The sorter's settings for one run, from the command line or the dialogue.
#include <cstdint>
#include <string>
#include <string_view>

enum class SorterMode : std::uint8_t {
  WholeFile = 0,  // no header: every line is sorted
  FromLine = 1,   // the first StartLine lines are the header
  AfterWord = 2,  // the header runs up to and including the first line holding SearchWord
};

struct SorterSettings {
  std::string SourceName;
  std::string TargetName;
  SorterMode SortMode = SorterMode::WholeFile;
  std::int32_t StartLine = 0;
  std::string SearchWord;
};

// A text whose first and last characters are double quotes; a lone '"' counts.
bool IsQuoted(std::string_view text);

// The text without its first and last character (empty when that is all it has).
std::string Unquoted(std::string_view text);
