#pragma once
// Standard error, for the messages that tools and editors read. A failed
// write there is dropped: there is no place left to report it.
#include <string_view>

void WriteErrorLine(std::string_view text);  // the text and "\n", written at once
