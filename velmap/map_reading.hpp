#pragma once
// Reading a map file for the picture: every line prepared and parsed as
// velcheck parses it. A faulty line is reported and left out: the stations
// come from the sound lines only. The header block's lines are neither
// parsed nor reported.
#include <string_view>
#include <vector>

#include "error_list.hpp"
#include "header_block.hpp"
#include "line_facts.hpp"
#include "station_index.hpp"

struct MapReading {
  StationIndex Index;                 // filled from the sound lines
  std::vector<ReportedFault> Faults;  // in line order, as velcheck words them
  std::size_t SkippedLines = 0;       // faulty lines behind the header
  HeaderScan Header;
  int OpenError = 0;  // why the file could not be opened (OpenTextWithReason)
  LineFacts Facts;
};

// False when the map file cannot be opened for reading.
bool ReadMap(std::string_view mapName, MapReading& reading, const HeaderSetting& header = {});
