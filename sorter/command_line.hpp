#pragma once
// How the command-line arguments after the source name fill the settings.
#include <string>
#include <vector>

#include "sorter_settings.hpp"
#include "text_file.hpp"

// Fills the settings from the arguments and opens the source. A first
// argument beginning with '?', or arguments that do not fit, show the help
// text; a source that cannot be opened is reported. Both end the program.
void ParseCommandLine(const std::vector<std::string>& arguments, SorterSettings& settings, TextReader& source);

// Applies the arguments (the source name first) to settings whose SourceName
// and TargetName are already set: a second argument is a start line, a
// quoted search word or the target; with three, the second is the target and
// the third must be a start line or a quoted search word. False when the
// arguments do not fit, so that the help text is due.
bool ApplyArgumentTable(const std::vector<std::string>& arguments, SorterSettings& settings);
