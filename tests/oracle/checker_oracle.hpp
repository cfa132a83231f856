#pragma once

#include <string>
#include <string_view>

struct CheckerOracleResult {
  std::string Console;        // standard output: lines end with "\n"; each running count is its digits then "\r"
  std::string ErrorList;      // the error list file's bytes, lines ending CR LF
  bool LinksChecked = false;  // the link phase ran (the records were all sound)
  int ErrorCount = 0;         // faults counted at the end (record faults, or link faults when LinksChecked)
};

// The checker's whole run on a map file holding `mapBytes`, whose name is shown as `inputName` (e.g. "MAP.TXT") and
// whose error list is `errorListName` (e.g. "MAP.ERR"); the file names are given, not derived.
CheckerOracleResult OracleCheck(std::string_view mapBytes, std::string_view inputName, std::string_view errorListName);
