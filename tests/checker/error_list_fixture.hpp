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
    index_ = {};
    parser_ = {};
    StartList();
    for (const std::string& line : lines) {
      ++errors_.CurrentLine;
      ParseRecord(line, parser_, index_, errors_);
    }
    return FinishList();
  }

  // Parses sound lines, then cross-checks their links; returns the link faults.
  Reports CheckLinks(const std::vector<std::string>& lines) {
    EXPECT_EQ(ParseLines(lines), Reports{});
    StartList();
    CheckLinkLists(index_, errors_);
    return FinishList();
  }

  // The record of a station that the lines named.
  const StationRecord& Station(const std::string& callsign) {
    const StationRecord* station = FindStation(index_, callsign);
    EXPECT_NE(station, nullptr) << callsign;
    return station ? *station : missing_;
  }

  StationIndex index_;
  ParserState parser_;
  ErrorList errors_;
  StationRecord missing_;

  void StartList() {
    errors_ = {};
    StartErrorList(errors_, PathOf("T.ERR"), "header");
  }

  Reports FinishList() {
    FinishErrorList(errors_);
    const std::string bytes = ReadFile("T.ERR");
    EXPECT_EQ(bytes.substr(0, 10), "header\r\n\r\n");
    Reports lines;
    for (std::size_t at = 10; at < bytes.size();) {
      const std::size_t end = bytes.find("\r\n", at);
      lines.push_back(bytes.substr(at, end - at));
      at = end + 2;
    }
    EXPECT_EQ(static_cast<std::size_t>(errors_.ErrorCount), lines.size());
    return lines;
  }
};
