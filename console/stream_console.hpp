#pragma once
// The console when standard input or output is no terminal, so that a
// script can answer the prompts. Keys are read from standard input byte by
// byte with the terminal's decoding, and the end of the input is Escape.
// Output is a plain transcript without cursor control, one line for each
// screen row as it finally reads: a row is written once a line feed has
// taken the cursor below it, or once the cursor jumps away from it with
// something on it. So the editor's redraws leave only the accepted answer.
#include "console.hpp"

// Once per run: returns the console of this run.
Console& StartStreamConsole();
