/*
 * Turns the arguments into settings in stages: each is cut to the setting capacity, the first is
 * opened as the source, and the number of arguments then decides what the others mean. Since the
 * source is opened first, one that fails is reported even when the remaining arguments do not fit.
 */
#include "command_line.hpp"

#include "active_console.hpp"
#include "bounded_string.hpp"
#include "help_text.hpp"
#include "program_exit.hpp"
#include "sorter_texts.hpp"
#include "whole_number.hpp"

namespace {

// A start line or a quoted search word sets the mode; false for anything else.
bool ApplyStartArgument(const std::string& argument, SorterSettings& settings) {
  // Kept as written for a number and for a refused argument too; only a quoted word is stored
  // again, without its quotes.
  settings.SearchWord = argument;
  if (const auto number = ConvertWholeNumber(argument)) {
    settings.SortMode = SorterMode::FromLine;
    settings.StartLine = *number;
    return true;
  }
  if (IsQuoted(argument)) {
    settings.SortMode = SorterMode::AfterWord;
    settings.SearchWord = Unquoted(argument);
    return true;
  }
  return false;
}

}  // namespace

bool ApplyArgumentTable(const std::vector<std::string>& arguments, SorterSettings& settings) {
  switch (arguments.size()) {
    case 1: settings.SortMode = SorterMode::WholeFile; return true;
    case 2:
      if (!ApplyStartArgument(arguments[1], settings)) {
        settings.TargetName = arguments[1];
        settings.SortMode = SorterMode::WholeFile;
      }
      return true;
    case 3: settings.TargetName = arguments[1]; return ApplyStartArgument(arguments[2], settings);
    default: return false;
  }
}

void ParseCommandLine(const std::vector<std::string>& arguments, SorterSettings& settings, TextReader& source) {
  std::vector<std::string> bounded;
  for (const std::string& argument : arguments) bounded.push_back(Bounded(argument, kSettingCapacity));
  settings.SourceName = bounded.front();
  if (settings.SourceName.starts_with('?')) ShowHelp();
  if (!OpenTextForReading(source, settings.SourceName)) {
    ActiveConsole().WriteLine("Datei \"" + settings.SourceName + "\" nicht ansprechbar!");
    EndProgram(0);
  }
  // Has to come before the table, whose cases without a target argument leave this name standing,
  // so that the result goes back to the source.
  settings.TargetName = settings.SourceName;
  if (!ApplyArgumentTable(bounded, settings)) ShowHelp();
}
