#pragma once
// What a program says of itself when asked: --help or --version as its
// exact and only argument. Any other use of the words is a file name.
#include <string>
#include <string_view>

// "PROGRAM (velmark-tools) VERSION": every program's answer to --version.
std::string VersionLine(std::string_view program);

// Writes `usage` for --help, or "PROGRAM (velmark-tools) VERSION" for
// --version, on standard output; true when the arguments asked for one, so
// that the program ends with exit code 0 without reading anything.
bool AnswerInfoRequest(int argc, char** argv, std::string_view program, std::string_view usage);
