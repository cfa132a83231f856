#pragma once
// Whether a name to write reaches the file that a name to read finds.
#include <string_view>

// True when both names reach an existing file and it is the same one: the
// name to read as the DOS form finds it (letter case matched), the name to
// write as typed, through links alike.
bool NameSameFile(std::string_view readName, std::string_view writtenName);
