#pragma once
#include <string>
#include <vector>

// One run of the sorter: its settings from the arguments or, without any,
// from the dialogue; the header kept in place, the body sorted with its
// callsign groups normalised, and the result saved. Returns the exit code.
int RunSorter(const std::vector<std::string>& arguments);
