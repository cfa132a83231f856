#include "checker_run.hpp"

#include <string>

#include "error_list.hpp"
#include "file_names.hpp"
#include "link_check.hpp"
#include "record_line.hpp"
#include "record_parser.hpp"
#include "standard_output.hpp"
#include "station_index.hpp"
#include "text_file.hpp"
#include "whole_number.hpp"

namespace {

// Reads, counts and parses every line; returns the number of records.
std::int32_t CheckRecords(TextReader& input, StationIndex& index, ErrorList& errors) {
  ParserState parser;
  std::int32_t recordCount = 0;
  std::string line;
  while (!AtEndOfText(input)) {
    ++errors.CurrentLine;
    ReadTextLine(input, line);
    WriteOut(FormatNumber(errors.CurrentLine) + "\r");
    PrepareRecordLine(line);
    ++recordCount;
    ParseRecord(line, parser, index, errors);
  }
  return recordCount;
}

}  // namespace

int RunChecker(std::optional<std::string_view> argument) {
  const FileNames names = DeriveFileNames(argument);
  if (names.InputName == names.ErrorListName) {
    WriteOutLine("Cannot check " + names.InputName + ": its error list would overwrite it");
    return 0;
  }

  TextReader input;
  if (!OpenTextForReading(input, names.InputName)) {
    WriteOutLine("File " + names.InputName + " not found");
    return 0;
  }
  // Creating the error list empties it, so it must not be the map file.
  if (NamesFileBeingRead(input, names.ErrorListName)) {
    CloseText(input);
    WriteOutLine("Cannot check " + names.InputName + ": its error list " + names.ErrorListName + " is the same file");
    return 0;
  }
  ErrorList errors;
  StartErrorList(errors, names.ErrorListName, "General error list for " + names.InputName);
  StationIndex index;
  WriteOutLine("Processing " + names.InputName);
  const std::int32_t recordCount = CheckRecords(input, index, errors);
  CloseText(input);
  CloseText(errors.file);
  WriteOutLine(FormatNumber(recordCount) + " records in " + FormatNumber(errors.CurrentLine) + " lines");

  if (errors.ErrorCount > 0) {
    WriteOutLine(FormatNumber(errors.ErrorCount) + " errors found");
  } else {
    StartErrorList(errors, names.ErrorListName, "Linklist error list for " + names.InputName);
    CheckLinkLists(index, errors);
    CloseText(errors.file);
    if (errors.ErrorCount > 0) WriteOutLine(FormatNumber(errors.ErrorCount) + " linklist errors found");
  }

  if (errors.ErrorCount > 0)
    WriteOutLine("  (See " + names.ErrorListName + " for Details)");
  else
    WriteOutLine("No errors found");
  return 0;
}
