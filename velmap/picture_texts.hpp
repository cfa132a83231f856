#pragma once
// What the picture tells about a station or a link when it is pointed at:
// UTF-8 texts of several lines.
#include <cstdint>
#include <optional>
#include <string>

#include "network_model.hpp"

// Callsign, locator, type, frequency in MHz and coverage radius as the line
// writes them, comment and the line number; for a station without a line,
// that it has none.
std::string DescribeStation(const MapStation& station);

// A station's frequency in MHz and its coverage radius in km as its line
// writes them ("145.2875", "12.5"); empty for none (a zero or an empty field).
std::string WrittenFrequency(const MapStation& station);
std::string WrittenRadius(const MapStation& station);

// Both callsigns and their marks, the judgement and the great-circle distance
// between the two squares.
std::string DescribeLink(const NetworkModel& network, const MapLink& link);

// A faulty link in one line: its ends and its judgement.
std::string LinkSummary(const NetworkModel& network, const MapLink& link);

// The great-circle distance between a link's two squares in whole km, when
// both ends are placed.
std::optional<std::int64_t> LinkKm(const NetworkModel& network, const MapLink& link);

// A link-type mark as the legend names it.
std::string MarkName(char mark);
