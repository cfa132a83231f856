#pragma once
// Whether two names reach one file, through links and case-variants alike.
#include <string_view>

// True when both DOS names resolve to an existing file and it is the same one.
bool NameSameFile(std::string_view firstDosName, std::string_view secondDosName);
