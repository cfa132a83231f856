#pragma once
// velfix's command line:
//   velfix [--write | -o OUT | --check] [--drop-one-sided] [--drop-missing]
//          [--header N | --header-word WORD] MAPFILE
//   velfix --help | --version
#include <string>
#include <vector>

#include "header_block.hpp"
#include "link_repairs.hpp"

struct VelfixCommand {
  enum class Action { Repair, ShowHelp, ShowVersion, Refuse } Task = Action::Repair;
  // Diff: show the repairs and change nothing; Write: save the repaired file
  // to outputName (-o), or in place of the map file (--write, outputName
  // empty); Check: only the summary.
  enum class Output { Diff, Write, Check } OutputForm = Output::Diff;
  std::string MapName;
  std::string OutputName;
  RepairOptions Repairs;  // its header lines come from `header` and the map text
  HeaderSetting Header;
  std::string Problem;  // why the command line is refused
};

VelfixCommand ReadVelfixCommand(const std::vector<std::string>& arguments);

extern const char* const kVelfixHelp;
