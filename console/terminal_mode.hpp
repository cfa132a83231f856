#pragma once
// The terminal's raw mode for the console: keys arrive one by one without
// echo, and the break key still interrupts. Output keeps the terminal's
// translation of "\n" into a new line, so text written past the console
// (a fatal stop's message) still starts its line at column 1.

// Switches the terminal on `fd` to raw mode. Its settings come back on every
// way out: at exit, and on the signals INT, TERM, HUP and QUIT, each of
// which then ends the program as it would have without us.
void EnterRawMode(int fd);

// Whether the line the cursor stands on holds text. On the way out such a
// line is ended first (on standard output, where the console writes), so
// the shell's prompt starts below it instead of covering it.
void NoteCursorLineHoldsText(bool holdsText);
