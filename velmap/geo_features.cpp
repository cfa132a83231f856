#include "geo_features.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "great_circle.hpp"
#include "whole_number.hpp"
#include "xml_text.hpp"

namespace {

using Kind = GeoProperty::Kind;

GeoProperty Missing(std::string_view name) { return {name, Kind::Missing, {}}; }

GeoProperty Text(std::string_view name, std::string_view codePageText) {
  return {name, Kind::Text, Utf8FromCodePage(codePageText)};
}

GeoProperty TextOrMissing(std::string_view name, std::string_view codePageText) {
  return codePageText.empty() ? Missing(name) : Text(name, codePageText);
}

GeoProperty Number(std::string_view name, std::int64_t value) { return {name, Kind::Number, FormatNumber(value)}; }

// A frequency stored in thousandths of a MHz, exactly, with three decimals.
GeoProperty Megahertz(std::string_view name, std::int32_t thousandths) {
  const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(thousandths));
  std::string text = thousandths < 0 ? "-" : "";
  text += FormatNumber(magnitude / 1000);
  text += '.';
  const std::int64_t decimals = magnitude % 1000;
  text += static_cast<char>('0' + decimals / 100);
  text += static_cast<char>('0' + decimals / 10 % 10);
  text += static_cast<char>('0' + decimals % 10);
  return {name, Kind::Number, text};
}

GeoProperty Mark(std::string_view name, char mark) {
  return mark == ' ' ? Missing(name) : GeoProperty{name, Kind::Text, std::string(1, mark)};
}

GeoProperty Kilometres(std::string_view name, double kilometres) {
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, kilometres, std::chars_format::fixed, 1).ptr;
  return {name, Kind::Number, std::string(digits, end)};
}

}  // namespace

StationProperties StationPropertiesOf(const MapStation& station) {
  const StationRecord& record = *station.record;
  StationProperties properties = {
      GeoProperty{"feature", Kind::Text, "station"},
      Text("callsign", record.Callsign.View()),
      Missing("locator"),
      Missing("type"),
      Missing("frequency"),
      Missing("radius"),
      Missing("comment"),
      Missing("line"),
  };
  if (!HasEntry(station)) return properties;
  properties[2] = TextOrMissing("locator", record.Locator.View());
  properties[3] = Number("type", record.StationType);
  // An empty field is stored as 0, so a radius of 0 reads as none, as in the picture.
  if (record.Frequency != 0) properties[4] = Megahertz("frequency", record.Frequency);
  if (record.Radius != 0) properties[5] = Number("radius", record.Radius);
  properties[6] = TextOrMissing("comment", record.Comment);
  properties[7] = Number("line", record.LineNo);
  return properties;
}

LinkProperties LinkPropertiesOf(const NetworkModel& network, const MapLink& link) {
  const MapStation& from = network.stations[link.from];
  const MapStation& to = network.stations[link.to];
  LinkProperties properties = {
      GeoProperty{"feature", Kind::Text, "link"},
      Text("from", from.record->Callsign.View()),
      Text("to", to.record->Callsign.View()),
      Mark("from_mark", link.fromMark),
      Mark("to_mark", link.toMark),
      GeoProperty{"judgement", Kind::Text, std::string(JudgementName(link.verdict))},
      Missing("distance_km"),
  };
  if (from.position && to.position)
    properties[6] = Kilometres("distance_km", GreatCircleKm(*from.position, *to.position));
  return properties;
}

std::string_view JudgementName(LinkVerdict verdict) {
  switch (verdict) {
    case LinkVerdict::Mutual: return "mutual";
    case LinkVerdict::OneSided: return "one-sided";
    case LinkVerdict::Mistyped: return "mistyped";
    case LinkVerdict::PartnerHasNoEntry: return "no-entry";
  }
  return "";
}

void AppendDegrees(std::string& out, double degrees) {
  // Rounded first, so that a tiny negative value comes out as 0, not -0.
  double rounded = std::round(degrees * 1e6) / 1e6;
  if (rounded == 0) rounded = 0;
  char digits[32];
  char* end = std::to_chars(digits, digits + sizeof digits, rounded, std::chars_format::fixed, 6).ptr;
  while (end[-1] == '0') --end;
  if (end[-1] == '.') --end;
  out.append(digits, end);
}
