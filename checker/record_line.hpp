#pragma once
// How a map-file line is prepared before it is parsed as a record.
#include <string_view>

// The line without its leading and trailing blanks and one leading '#'.
std::string_view RecordLine(std::string_view line);
