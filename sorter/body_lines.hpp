#pragma once
// The body of a map file read whole and made ready for the line list, blocks
// of lines side by side: each line's callsign group normalised and its first
// word upper-cased, in place, since neither makes a line longer. A block
// stops at its first faulty line, so the first fault of the body is that of
// the first block that has one.
#include <cstddef>
#include <string>
#include <vector>

#include "callsign_group.hpp"
#include "line_list.hpp"

struct BodyFault {
  enum class Kind { None, LineTooLong, MissingClosingBracket, CallsignTooLong } Form = Kind::None;
  std::size_t Line = 0;  // counted from 0 in the body
  std::string Token;     // CallsignTooLong: the callsign as written
};

struct PreparedBody {
  std::vector<std::size_t> BlockLines;  // the lines of each block before the fault, up to the faulty block
  BodyFault Fault;
};

// Rewrites the lines of list.bodyText (a text without a character 26) in
// place and puts those before the first fault into list.body, ranked, in
// input order.
PreparedBody PrepareBody(LineList& list);
