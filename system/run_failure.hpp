#pragma once
// How a program with a command line of its own (velmap, velfix) ends a run
// that cannot go on: one line "PROGRAM: what failed" on standard error and
// the exit status 2, a read or write that fails halfway included.
#include <string>
#include <string_view>

inline constexpr int kCannotRun = 2;

// Names the program in the messages. From now on a failed write of
// standard output ends the run with "PROGRAM: cannot write standard output:
// REASON" and kCannotRun; a closed standard descriptor is held (see
// HoldClosedStandardDescriptors).
void NameFailingProgram(std::string_view program);

// Writes "PROGRAM: problem" on standard error; returns kCannotRun.
int RefuseRun(std::string_view problem);

// What the run is doing, for the message of a fatal stop.
void SetRunStep(std::string step);

// From now on a fatal stop writes "PROGRAM: STEP: cause" and ends the run
// with kCannotRun.
void FailFatalStopsWithMessage();
