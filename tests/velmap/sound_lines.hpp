#pragma once
// Sound record lines, numbered from 1, parsed into a station index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record_parser.hpp"

inline void ParseSoundLines(StationIndex& index, const std::vector<std::string>& lines) {
  ParserState parser;
  std::vector<ReportedFault> faults;
  ErrorList errors;
  errors.collected = &faults;
  for (const std::string& line : lines) {
    ++errors.CurrentLine;
    ParseRecord(line, parser, index, errors);
  }
  for (const ReportedFault& fault : faults) ADD_FAILURE() << fault.line << ": " << fault.message;
}
