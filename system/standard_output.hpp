#pragma once
// Buffered standard output. A failed write ends the run at once with the
// exit code 101; the fatal stop's line is not tried, since standard output
// is where it would go.
#include <string_view>

void WriteOut(std::string_view text);
void WriteOutLine(std::string_view text);  // the text and "\n"
void FlushOut();

// From now on a failed write drops its text instead of stopping the program.
void DiscardOutputOnFailure();
// Whether a write of standard output has failed, a dropped one included.
bool OutputFailed();
