#pragma once
#include <string_view>

#include "exit_codes.hpp"

// How a run ends: normally with an exit code, or by a fatal stop that prints
// "Runtime error NNN" on standard output and exits with NNN. This file owns
// that line; standard output, below it, only ends the run when it fails.

// Flushes standard output and ends the program with `code`.
[[noreturn]] void EndProgram(int code);

// For tests that run a program's body within their own process: the end of
// the run calls `handler` with its code instead of ending the process. The
// handler must not return (it throws, say); none restores the exit.
using EndHandler = void (*)(int code);
void EndProgramsWith(EndHandler handler);

// Writes "Runtime error NNN" (three digits) and ends the program with `code`.
[[noreturn]] void RuntimeError(int code);

// Where the fatal stop's line goes: standard output, unless a console that
// keeps its own picture of the screen takes it.
using LineWriter = void (*)(std::string_view line);
void WriteFatalMessagesWith(LineWriter writer);

// A fatal stop calls the handler with its code first: a program with a
// command line of its own says what failed there and ends the run; where the
// handler returns, the stop goes on as without one.
using FatalStopHandler = void (*)(int code);
void EndFatalStopsWith(FatalStopHandler handler);

// Runs a program's body, turns exhausted memory into the fatal stop 203 and
// ends the program with the body's exit code; with 101 instead of 0 when a
// write of standard output failed on the way out.
[[noreturn]] void ExitWithResultOf(int (*body)(int argc, char** argv), int argc, char** argv);
