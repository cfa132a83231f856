#pragma once
// What the GIS pictures (GeoJSON and KML) tell about every station and link:
// the same named properties in both, and positions as GIS write them.
#include <array>
#include <string>
#include <string_view>

#include "network_model.hpp"

struct GeoProperty {
  enum class Kind { Missing, Number, Text };
  std::string_view name;
  Kind kind = Kind::Missing;  // missing: the field is empty, or the station has no line
  std::string value;          // UTF-8 text, or the number's decimal form
};

// feature ("station"), callsign, locator, type, frequency (MHz), radius (km),
// comment, line.
using StationProperties = std::array<GeoProperty, 8>;
// feature ("link"), from, to, from_mark, to_mark, judgement, distance_km.
using LinkProperties = std::array<GeoProperty, 7>;

StationProperties StationPropertiesOf(const MapStation& station);

// The distance is missing unless both ends are placed.
LinkProperties LinkPropertiesOf(const NetworkModel& network, const MapLink& link);

// "mutual", "one-sided", "mistyped" or "no-entry" (the partner has no line).
std::string_view JudgementName(LinkVerdict verdict);

// Degrees rounded to six decimals (about 0.1 m), trailing zeros dropped.
void AppendDegrees(std::string& out, double degrees);
