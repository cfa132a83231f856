#pragma once
// Shows what the sorter does and how to call it, offers worked examples and
// ends the program with exit code 0.
[[noreturn]] void ShowHelp();
