#pragma once
#include "console.hpp"

// The console of this run: the one last given to UseConsole, or else, chosen
// on first use, the terminal when standard input and output both are one,
// and plain standard input and output otherwise.
Console& ActiveConsole();
void UseConsole(Console& console);
