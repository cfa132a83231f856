#pragma once
// What the GIS pictures (GeoJSON, KML and GeoPackage) tell about every
// station and link: the same named, typed fields in all, and positions as
// GIS write them.
#include <array>
#include <string>
#include <string_view>

#include "network_model.hpp"

struct GeoField {
  enum class Type { Text, Integer, Real };
  std::string_view Name;
  Type ValueType = Type::Text;
};

struct GeoProperty {
  enum class Kind { Missing, Number, Text };
  std::string_view Name;
  Kind Form = Kind::Missing;  // missing: the field is empty, or the station has no line
  std::string Value;          // UTF-8 text, or the number in decimal as JSON writes it
};

// feature ("station"), callsign, locator, type, frequency (MHz), radius (km),
// comment, line, fault (of a station whose line was left out).
inline constexpr std::array<GeoField, 9> kStationFields = {{
    {"feature", GeoField::Type::Text},
    {"callsign", GeoField::Type::Text},
    {"locator", GeoField::Type::Text},
    {"type", GeoField::Type::Integer},
    {"frequency", GeoField::Type::Real},
    {"radius", GeoField::Type::Real},
    {"comment", GeoField::Type::Text},
    {"line", GeoField::Type::Integer},
    {"fault", GeoField::Type::Text},
}};
// feature ("link"), from, to, from_mark, to_mark, judgement, distance_km.
inline constexpr std::array<GeoField, 7> kLinkFields = {{
    {"feature", GeoField::Type::Text},
    {"from", GeoField::Type::Text},
    {"to", GeoField::Type::Text},
    {"from_mark", GeoField::Type::Text},
    {"to_mark", GeoField::Type::Text},
    {"judgement", GeoField::Type::Text},
    {"distance_km", GeoField::Type::Real},
}};

using StationProperties = std::array<GeoProperty, kStationFields.size()>;
using LinkProperties = std::array<GeoProperty, kLinkFields.size()>;

// The frequency and radius as the line writes them. A station without a
// line has its callsign alone, and where its faulty line was left out, that
// line's number and fault.
StationProperties StationPropertiesOf(const MapStation& station);

// The distance is missing unless both ends are placed.
LinkProperties LinkPropertiesOf(const NetworkModel& network, const MapLink& link);

// "mutual", "one-sided", "mistyped", "no-entry" (the partner has no line) or
// "faulty-line" (the partner's line was left out as faulty).
std::string_view JudgementName(const NetworkModel& network, const MapLink& link);

// A map-file number in the decimal form that JSON, XML Schema and strtod
// read: its digits as written, a '+' dropped, leading zeros dropped but one,
// a point without digits after it dropped, a hexadecimal exponent in decimal.
std::string DecimalNumber(std::string_view written);

// A link's line between its placed ends: one part, or, where the shorter way
// crosses the antimeridian, two that meet there (as RFC 7946 asks), so that no
// part spans the whole map.
struct LinkPath {
  std::array<std::array<GeoPosition, 2>, 2> Parts;
  std::size_t Count = 1;
};
LinkPath LinkPathOf(GeoPosition from, GeoPosition to);

// Degrees rounded to six decimals (about 0.1 m), trailing zeros dropped.
void AppendDegrees(std::string& out, double degrees);
