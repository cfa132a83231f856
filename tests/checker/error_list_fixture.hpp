#pragma once
// Map-file lines parsed into a fresh station index, with the fault lines of
// the error list read back.
#include <vector>

#include "error_list.hpp"
#include "link_check.hpp"
#include "record_parser.hpp"
#include "station_index.hpp"
#include "temp_folder.hpp"

using Reports = std::vector<std::string>;

class ErrorListFixture : public TempFolder {
 protected:
  // Parses the lines as lines 1, 2, ... of a map file; returns the fault lines.
  Reports ParseLines(const std::vector<std::string>& lines) {
    index = {};
    parser = {};
    StartList();
    for (const std::string& line : lines) {
      ++errors.CurrentLine;
      ParseRecord(line, parser, index, errors);
    }
    return FinishList();
  }

  // Parses sound lines, then cross-checks their links; returns the link faults.
  Reports CheckLinks(const std::vector<std::string>& lines) {
    EXPECT_EQ(ParseLines(lines), Reports{});
    StartList();
    CheckLinkLists(index, errors);
    return FinishList();
  }

  // The record of a station that the lines named.
  const StationRecord& Station(const std::string& callsign) {
    const StationRecord* station = FindStation(index, callsign);
    EXPECT_NE(station, nullptr) << callsign;
    return station ? *station : missing;
  }

  StationIndex index;
  ParserState parser;
  ErrorList errors;
  StationRecord missing;

  void StartList() {
    errors = {};
    StartErrorList(errors, PathOf("T.ERR"), "header");
  }

  Reports FinishList() {
    FinishErrorList(errors);
    const std::string bytes = ReadFile("T.ERR");
    EXPECT_EQ(bytes.substr(0, 10), "header\r\n\r\n");
    Reports lines;
    for (std::size_t at = 10; at < bytes.size();) {
      const std::size_t end = bytes.find("\r\n", at);
      lines.push_back(bytes.substr(at, end - at));
      at = end + 2;
    }
    EXPECT_EQ(static_cast<std::size_t>(errors.ErrorCount), lines.size());
    return lines;
  }
};
