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
  StationIndex index;                 // filled from the sound lines
  std::vector<ReportedFault> faults;  // in line order, as velcheck words them
  std::size_t skippedLines = 0;       // faulty lines behind the header
  HeaderScan header;
  int openError = 0;  // why the file could not be opened (OpenTextWithReason)
  LineFacts facts;
};

// False when the map file cannot be opened for reading.
bool ReadMap(std::string_view mapName, MapReading& reading, const HeaderSetting& header = {});
