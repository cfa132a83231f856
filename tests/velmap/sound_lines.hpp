#pragma once
// Sound record lines, numbered from 1, parsed into a station index, their
// numbers as written kept in the facts where given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line_facts.hpp"
#include "record_parser.hpp"

inline void ParseSoundLines(StationIndex& index, const std::vector<std::string>& lines, LineFacts* facts = nullptr) {
  ParserState parser;
  std::vector<ReportedFault> faults;
  ErrorList errors;
  errors.Collected = &faults;
  for (const std::string& line : lines) {
    ++errors.CurrentLine;
    ParseRecord(line, parser, index, errors);
    if (facts != nullptr) NoteSoundLine(*facts, errors.CurrentLine, parser.Parse);
  }
  for (const ReportedFault& fault : faults) ADD_FAILURE() << fault.Line << ": " << fault.Message;
}
