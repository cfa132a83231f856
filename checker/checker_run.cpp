/*
 * Checks one map file in two phases that share one ErrorList: the records first, then, only if
 * they gave no error, the links between stations. The record phase fills the MapLinks that the
 * link phase uses up, and ErrorCount decides whether that second phase runs and how the result is
 * summed up. Each return of RunChecker gives 0, whether or not errors were found.
 */
#include "checker_run.hpp"

#include <string>

#include "error_list.hpp"
#include "file_names.hpp"
#include "map_check.hpp"
#include "run_failure.hpp"
#include "standard_output.hpp"
#include "text_file.hpp"
#include "text_lines.hpp"
#include "whole_number.hpp"
#include "work_blocks.hpp"

namespace {

// Reads, counts and checks every line; returns the number of records.
std::int32_t CheckRecords(const WorkPlan& plan, TextReader& input, ErrorList& errors, MapLinks& links) {
  WholeText text = ReadRestOfText(plan, input);
  // The running line counter.
  CheckRecordLines(plan, text, errors, links,
                   [](std::int32_t, std::int32_t last, std::string_view counts) { WriteOutCounts(last, counts); });
  // CheckRecordLines raises CurrentLine by one for each line, so from a fresh list it ends as the
  // number of lines read.
  return errors.CurrentLine;
}

}  // namespace

int RunChecker(std::optional<std::string_view> argument) {
  TellFatalStopsOnStandardError("velcheck");
  const FileNames names = DeriveFileNames(argument);
  // MAP.ERR given as the map file derives MAP.ERR as its list too, so it is refused before
  // anything is opened.
  if (names.InputName == names.ErrorListName) {
    WriteOutLine("Cannot check " + names.InputName + ": its error list would overwrite it");
    return 0;
  }

  TextReader input;
  if (!OpenTextForReading(input, names.InputPath)) {
    WriteOutLine("File " + names.InputName + " not found");
    return 0;
  }
  // Creating the error list empties it, so it must not be the map file.
  if (NamesFileBeingRead(input, names.ErrorListPath)) {
    CloseText(input);
    WriteOutLine("Cannot check " + names.InputName + ": its error list " + names.ErrorListName + " is the same file");
    return 0;
  }
  ErrorList errors;
  SetRunStep("cannot write " + names.ErrorListName);
  StartErrorList(errors, names.ErrorListPath, "General error list for " + names.InputName);
  const WorkPlan plan = MachineWorkPlan();
  KeepMidSizeArraysInTheHeap();
  MapLinks links;
  WriteOutLine("Processing " + names.InputName);
  SetRunStep("cannot read " + names.InputName);
  const std::int32_t recordCount = CheckRecords(plan, input, errors, links);
  CloseText(input);
  SetRunStep("cannot write " + names.ErrorListName);
  // Sound records: the list is started again for the link phase.
  if (errors.ErrorCount > 0) FinishErrorList(errors);
  // This stands before the link phase, which sets CurrentLine to the line of each station it
  // reports.
  WriteOutLine(FormatNumber(recordCount) + " records in " + FormatNumber(errors.CurrentLine) + " lines");

  if (errors.ErrorCount > 0) {
    WriteOutLine(FormatNumber(errors.ErrorCount) + " errors found");
  } else {
    // ErrorCount is still 0 here, so what it holds after CheckMapLinks is link errors alone.
    RestartErrorList(errors, "Linklist error list for " + names.InputName);
    CheckMapLinks(plan, links, errors);
    FinishErrorList(errors);
    if (errors.ErrorCount > 0) WriteOutLine(FormatNumber(errors.ErrorCount) + " linklist errors found");
  }

  if (errors.ErrorCount > 0)
    WriteOutLine("  (See " + names.ErrorListName + " for Details)");
  else
    WriteOutLine("No errors found");
  return 0;
}
