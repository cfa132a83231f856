#pragma once
// The console on a terminal that understands the common VT100/ANSI
// sequences and UTF-8. It writes on the terminal's normal screen and leaves
// what it wrote there at the end; when the cursor's line holds text, the way
// out ends that line, so the shell's prompt covers nothing.
#include "console.hpp"

// Sets the terminal up (raw mode, restored on every way out) and returns the
// console of this run. Once per run. It asks where the cursor stands only
// when that is needed, so a run without a question never waits for the
// terminal.
Console& StartTerminalConsole();
