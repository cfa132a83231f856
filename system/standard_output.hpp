#pragma once
// Buffered standard output. A failed write is the fatal stop 101.
#include <string_view>

void WriteOut(std::string_view text);
void WriteOutLine(std::string_view text);  // the text and "\n"
void FlushOut();

// From now on a failed write drops its text instead of stopping the program.
void DiscardOutputOnFailure();
