#pragma once
// A text file read whole and cut into lines, in the map-file convention of
// text_file.hpp: a line ends at CR, an LF right after the CR belongs to the
// line end, and the input ends at a character 26. Since a line can start only
// right behind a CR (and its LF), blocks of the text cut at such places are
// split into lines independently of one another.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "text_file.hpp"
#include "work_blocks.hpp"

struct LineSpan {
  std::size_t Start;
  std::uint32_t Length;  // without the line end
};

// A text read whole; its bytes may be rewritten in place.
struct WholeText {
  BulkVector<char> Bytes;  // at least `size`
  std::size_t Size = 0;
  std::string_view View() const { return {Bytes.data(), Size}; }
};

// Everything the reader has not handed out yet, up to the first character 26
// (not read past). A read error is the fatal stop 100.
WholeText ReadRestOfText(const WorkPlan& plan, TextReader& reader);

// The first position at or after `position` where a line starts.
std::size_t LineStartFrom(std::string_view text, std::size_t position);

// Calls visit(LineSpan) for every line that starts in [from, to), where both
// are line starts; a last line without a line end counts when it holds a
// character.
template <typename Visit>
void EachLineOf(std::string_view text, std::size_t from, std::size_t to, Visit&& visit) {
  while (from < to) {
    const void* found = std::memchr(text.data() + from, '\r', to - from);
    const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : to;
    visit(LineSpan{from, static_cast<std::uint32_t>(std::min<std::size_t>(end - from, UINT32_MAX))});
    from = end + 1;
    if (from < text.size() && text[from] == '\n') ++from;
  }
}

// Blocks of a text's bytes hold many lines each: a line is some 60 characters.
inline constexpr std::size_t kBytesPerLine = 64;
// The plan for the byte blocks of a text, each holding about as many lines
// as a block of `plan` holds items.
inline WorkPlan LineBytesPlan(const WorkPlan& plan) { return {plan.Workers, plan.MinBlockItems * kBytesPerLine}; }

// The byte blocks of ForEachBlock(plan, text.size()), each moved on to a line start.
struct TextBlock {
  std::size_t From;
  std::size_t To;
};
TextBlock LineBlockAt(std::string_view text, const WorkBlock& bytes);

// Every line of a text without a character 26, in order.
std::vector<LineSpan> SplitLines(const WorkPlan& plan, std::string_view text);

// What ReadTextLine keeps of the line: its first 255 characters.
std::string_view KeptLine(std::string_view text, const LineSpan& line);

// The last of the lines (in text order) that starts at or before `index`:
// the one that holds it, or whose line end does; 0 when there is none.
std::size_t LineHolding(std::span<const LineSpan> lines, std::size_t index);
