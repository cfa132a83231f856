#pragma once
// Buffered standard output. A failed write ends the run at once with the
// exit code 101, or as the program's handler ends it; the fatal stop's line
// is not tried, since standard output is where it would go.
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

// A failed write calls `handler` with the system's error number: a program
// with a command line of its own ends the run there; where the handler
// returns, the run ends with 101 as without one.
using OutputFailureHandler = void (*)(int error);
void EndOutputFailuresWith(OutputFailureHandler handler);

// A standard descriptor that is closed gets /dev/null opened for reading in
// its place: so no file that the run opens takes its number, and a write to
// it still fails (EBADF), as a write to the closed descriptor would.
void HoldClosedStandardDescriptors();

// From now on a failed write drops its text instead of stopping the program.
void DiscardOutputOnFailure();
// Whether a write of standard output has failed, a dropped one included.
bool OutputFailed();
// The system's error number of the first failed write, 0 while none failed.
int FirstOutputError();
