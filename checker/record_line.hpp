#pragma once
// How a map-file line is prepared before it is parsed as a record.
#include <string_view>

#include "text_lines.hpp"

// The line without its leading and trailing blanks and one leading '#'.
std::string_view RecordLine(std::string_view line);

// The record text of a line of the text: without its blanks around and one
// leading '#', and at most the 255 characters that a line is read with.
std::string_view RecordText(std::string_view text, const LineSpan& line);
