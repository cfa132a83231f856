#pragma once
// Buffered standard output. A failed write ends the run at once with the
// exit code 101; the fatal stop's line is not tried, since standard output
// is where it would go.
#include <cstdint>
#include <string_view>

void WriteOut(std::string_view text);
void WriteOutLine(std::string_view text);  // the text and "\n"
void FlushOut();

// A running count that overwrites the previous one (it ends with a CR). A
// file or pipe gets every count, like WriteOut; a terminal is shown the
// newest count at most some 30 times a second, and always the last one
// before anything else is written.
void WriteOutCount(std::string_view text);
// Running counts that AppendCounts made, up to `last`: a file or pipe gets
// them all, as WriteOut; a terminal is shown `last` at most, as WriteOutCount.
void WriteOutCounts(std::int64_t last, std::string_view counts);

// From now on a failed write drops its text instead of stopping the program.
void DiscardOutputOnFailure();
// Whether a write of standard output has failed, a dropped one included.
bool OutputFailed();
