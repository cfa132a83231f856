#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SorterOracleResult {
  std::string Console;                // every console write in order: a line end is "\n", a carriage return "\r"
  std::optional<std::string> Target;  // the bytes written to the target file; none when nothing is written
  bool AsksToSaveAnyway = false;      // ended at the question "Datei trotzdem abspeichern? " (its answer is not
                                      // modelled; Console ends with that question)
  bool ShowsHelp = false;             // ended in the help text (not modelled further; Console holds what came before)
};

// A command-line run (1 to 3 arguments, as the program receives them; the first names the source, which exists and
// holds `sourceBytes`). The target is the source itself when TargetName equals SourceName exactly.
SorterOracleResult OracleSort(const std::vector<std::string>& arguments, std::string_view sourceBytes);
