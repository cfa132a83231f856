#pragma once
// How a program tells what failed: one line "PROGRAM: what failed" on
// standard error. A program with a command line of its own (velmap, velfix)
// then ends the run with the exit status 2, a read or write that fails
// halfway included; one whose standard output, exit codes and files are
// fixed by the programs it replaces (velcheck, keldoran) ends as before and
// only adds the line.
#include <string>
#include <string_view>

inline constexpr int kCannotRun = 2;

// Names the program in the messages. From now on a failed write of
// standard output ends the run with "PROGRAM: cannot write standard output:
// REASON" and kCannotRun; a closed standard descriptor is held (see
// HoldClosedStandardDescriptors).
void NameFailingProgram(std::string_view program);

// Writes "PROGRAM: problem" on standard error, its control characters
// escaped (terminal_text.hpp); returns kCannotRun.
int RefuseRun(std::string_view problem);

// What the run is doing, for the message of a fatal stop.
void SetRunStep(std::string step);

// From now on a fatal stop writes "PROGRAM: STEP: cause" and ends the run
// with kCannotRun. A failed read or write without a cause of the system's
// (a change found, not a failed call) is told by its step alone.
void FailFatalStopsWithMessage();

// Names the program in the messages; from now on a fatal stop and a failed
// write of standard output end the run as they did, and the line that says
// what failed ("PROGRAM: STEP: cause", "PROGRAM: cannot write standard
// output: cause") goes on standard error as the very last thing the run
// writes, after a console's last rows and the terminal's restore. Before a
// console starts.
void TellFatalStopsOnStandardError(std::string_view program);
