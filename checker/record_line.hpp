#pragma once
// How a map-file line is prepared before it is parsed as a record.
#include <string>

// Trims the line's blanks and removes one leading '#'.
void PrepareRecordLine(std::string& line);
