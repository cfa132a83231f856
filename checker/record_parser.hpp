#pragma once
// One map-file line as a station record:
//   callsign,locator,type,frequency,radius,(link list) dropped text,comment
#include <string>
#include <string_view>
#include <vector>

#include "error_list.hpp"
#include "station_index.hpp"

struct LinkElement {
  std::string callsign;
  char linkType = ' ';
};

struct ParserState {
  FixedText<kCallsignCapacity> PreviousCallsign;  // of the last line whose callsign passed
  std::vector<LinkElement> elements;               // of the line's link list
};

// True when the text holds a character other than '0'-'9' and 'A'-'Z'.
bool InvalidCallsign(std::string_view text);

// Files the line's station and links in the index and reports each fault
// under errors.CurrentLine. The line is already trimmed and freed of a
// leading '#'. Every fault but a double entry ends the parse; what was stored
// before it stays.
void ParseRecord(std::string_view line, ParserState& state, StationIndex& index, ErrorList& errors);
