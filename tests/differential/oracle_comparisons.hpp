#pragma once
// Each program compared with the oracle on one map file: an empty text when
// they agree, else what differs, for the test's or the fuzzer's report.
#include <string>
#include <string_view>
#include <vector>

// velcheck's standard output and error list, byte for byte.
std::string CompareVelcheck(std::string_view map);

// keldoran's screen and the files it leaves, byte for byte; the arguments
// name the source map.txt and, where there is one, the target out.txt.
std::string CompareKeldoran(const std::vector<std::string>& arguments, std::string_view map);

// velfix's line on what velcheck finds: whether it checks the links, and
// then how many link faults it counts, else how many lines are faulty.
std::string CompareVelfix(std::string_view map);

// The language server's diagnostics: velcheck's record faults, line for
// line and word for word; when the records are sound, its link faults too
// (a station without a line once for all the entries that name it).
std::string CompareServer(std::string_view map);

// A map's bytes as a C string literal, for the reports.
std::string Quoted(std::string_view bytes);
