#pragma once
// The body of a map file read whole and made ready for the line list, blocks
// of lines side by side: each line's callsign group normalised and its first
// word upper-cased, in place, since neither makes a line longer. A block
// stops at its first faulty line, so the first fault of the body is that of
// the first block that has one.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "callsign_group.hpp"
#include "parallel_work.hpp"
#include "text_lines.hpp"

struct BodyFault {
  enum Kind { None, LineTooLong, MissingClosingBracket, CallsignTooLong } kind = None;
  std::size_t line = 0;  // counted from 0 in the body
  std::string token;     // CallsignTooLong: the callsign as written
};

struct PreparedBody {
  std::vector<std::vector<std::string_view>> blocks;  // the lines before the fault, in order
  BodyFault fault;
};

// Rewrites the lines of `text` (a text without a character 26) in place.
PreparedBody PrepareBody(const WorkPlan& plan, WholeText& text);
