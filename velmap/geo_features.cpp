/*
 * Turns stations and links into the named values and degree texts that the GIS writers print.
 * StationPropertiesOf and LinkPropertiesOf start from arrays in which every field is named but
 * missing, then fill entries by index, so those indices must keep to the order of kStationFields
 * and kLinkFields. Callsigns, locators and comments go through Utf8FromCodePage first, written
 * numbers through DecimalNumber. LinkPathOf and AppendDegrees serve the geometry: the first cuts a
 * line at the antimeridian, the second writes a coordinate.
 */
#include "geo_features.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "char_sets.hpp"
#include "great_circle.hpp"
#include "whole_number.hpp"
#include "xml_text.hpp"

namespace {

using Kind = GeoProperty::Kind;

template <std::size_t Count>
std::array<GeoProperty, Count> MissingProperties(const std::array<GeoField, Count>& fields) {
  std::array<GeoProperty, Count> properties;
  for (std::size_t i = 0; i < Count; ++i) properties[i].Name = fields[i].Name;
  return properties;
}

void SetText(GeoProperty& property, std::string_view utf8) {
  property.Form = Kind::Text;
  property.Value = utf8;
}

// A text even when empty: a callsign (a link list's entry may be a mark alone).
void SetCodePageText(GeoProperty& property, std::string_view codePageText) {
  SetText(property, Utf8FromCodePage(codePageText));
}

// A field that is missing when empty.
void SetFieldText(GeoProperty& property, std::string_view codePageText) {
  if (!codePageText.empty()) SetCodePageText(property, codePageText);
}

void SetNumber(GeoProperty& property, std::string decimal) {
  property.Form = Kind::Number;
  property.Value = std::move(decimal);
}

void SetMark(GeoProperty& property, char mark) {
  if (mark == ' ') return;
  property.Form = Kind::Text;
  property.Value.assign(1, mark);
}

void SetWrittenNumber(GeoProperty& property, std::string_view written) {
  if (!written.empty()) SetNumber(property, DecimalNumber(written));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

StationProperties StationPropertiesOf(const MapStation& station) {
  const StationRecord& record = *station.Record;
  StationProperties properties = MissingProperties(kStationFields);
  SetText(properties[0], "station");
  SetCodePageText(properties[1], record.Callsign.View());
  // Without an entry the record is read for its callsign alone; the line number, if there is one,
  // comes from the skipped line instead.
  if (!HasEntry(station)) {
    if (station.Skipped != nullptr) {
      SetNumber(properties[7], FormatNumber(station.Skipped->Line));
      SetFieldText(properties[8], station.Skipped->Fault);
    }
    return properties;
  }
  SetFieldText(properties[2], record.Locator.View());
  SetNumber(properties[3], FormatNumber(record.StationType));
  // Taken from the text of the line, not from a parsed value, so that no digits change through
  // rounding.
  SetWrittenNumber(properties[4], station.Written.Frequency);
  SetWrittenNumber(properties[5], station.Written.Radius);
  SetFieldText(properties[6], record.Comment);
  SetNumber(properties[7], FormatNumber(record.LineNo));
  return properties;
}

LinkProperties LinkPropertiesOf(const NetworkModel& network, const MapLink& link) {
  const MapStation& from = network.Stations[link.From];
  const MapStation& to = network.Stations[link.To];
  LinkProperties properties = MissingProperties(kLinkFields);
  SetText(properties[0], "link");
  SetCodePageText(properties[1], from.Record->Callsign.View());
  SetCodePageText(properties[2], to.Record->Callsign.View());
  SetMark(properties[3], link.FromMark);
  SetMark(properties[4], link.ToMark);
  SetText(properties[5], JudgementName(network, link));
  if (from.Position && to.Position) {
    char digits[32];
    const double kilometres = GreatCircleKm(*from.Position, *to.Position);
    const auto end = std::to_chars(digits, digits + sizeof digits, kilometres, std::chars_format::fixed, 1).ptr;
    SetNumber(properties[6], std::string(digits, end));
  }
  return properties;
}

std::string_view JudgementName(const NetworkModel& network, const MapLink& link) {
  switch (link.Verdict) {
    case LinkVerdict::Mutual: return "mutual";
    case LinkVerdict::OneSided: return "one-sided";
    case LinkVerdict::Mistyped: return "mistyped";
    // This verdict covers both a partner without a line and one whose line was left out;
    // ToFaultyLine tells them apart.
    case LinkVerdict::PartnerHasNoEntry: return ToFaultyLine(network, link) ? "faulty-line" : "no-entry";
  }
  return "";
}

// Goes from left to right through sign, whole digits, fraction and exponent, with `at` on the next
// character and `start` on the first digit to keep. "+007.50E-$10" becomes "7.50e-16", ".5"
// becomes "0.5" and "5." becomes "5". The text must already have the form of a number: whatever
// follows the digits is taken for an exponent letter.
std::string DecimalNumber(std::string_view written) {
  std::string decimal;
  std::size_t at = 0;
  if (at < written.size() && (written[at] == '+' || written[at] == '-')) {
    if (written[at] == '-') decimal += '-';
    ++at;
  }
  std::size_t start = at;
  while (at < written.size() && IsDigit(written[at])) ++at;
  while (start + 1 < at && written[start] == '0') ++start;
  decimal += start == at ? "0" : written.substr(start, at - start);
  if (at < written.size() && written[at] == '.') {
    start = ++at;
    while (at < written.size() && IsDigit(written[at])) ++at;
    if (at > start) decimal.append(written.substr(start - 1, at - start + 1));
  }
  if (at < written.size()) {  // 'E' or 'e', then the exponent
    ++at;
    const bool negative = at < written.size() && written[at] == '-';
    if (at < written.size() && (written[at] == '+' || written[at] == '-')) ++at;
    const int base = at < written.size() && written[at] == '$' ? 16 : 10;
    if (base == 16) ++at;
    // A sound line's exponent lies within -63..63; the bound keeps any other in range.
    int exponent = 0;
    // Capped at each digit, not at the end, so that a long run of digits cannot overflow the int.
    for (; at < written.size(); ++at)
      exponent = std::min(exponent * base + std::max(HexDigitValue(written[at]), 0), 9999);
    decimal += 'e';
    if (negative && exponent != 0) decimal += '-';
    decimal += FormatNumber(exponent);
  }
  return decimal;
}

// Moving `to` a full turn beyond the cut lets the latitude there be found on a straight line in
// degrees. From latitude 0, longitude 170 to latitude 10, longitude -170 the cut is 180 and `to`
// counts as 190; the line crosses halfway, at latitude 5, and the second part starts at longitude
// -180 with that same latitude.
LinkPath LinkPathOf(GeoPosition from, GeoPosition to) {
  const double span = to.Longitude - from.Longitude;
  if (!ShortWayCrossesAntimeridian(from.Longitude, to.Longitude)) return {{{{from, to}}}, 1};
  const double cut = span > 0 ? -180 : 180;  // on the side of `from`
  const double toBeyondCut = to.Longitude + 2 * cut;
  const double latitude =
      from.Latitude + (to.Latitude - from.Latitude) * (cut - from.Longitude) / (toBeyondCut - from.Longitude);
  return {{{{from, {latitude, cut}}, {GeoPosition{latitude, -cut}, to}}}, 2};
}

void AppendDegrees(std::string& out, double degrees) {
  // Rounded first, so that a tiny negative value comes out as 0, not -0.
  double rounded = std::round(degrees * 1e6) / 1e6;
  if (rounded == 0) rounded = 0;
  char digits[32];
  // Six decimals are written whatever the value, so there is a point to stop the stripping of
  // zeros: 7.000000 becomes "7." and then "7", while 100 keeps its zeros.
  char* end = std::to_chars(digits, digits + sizeof digits, rounded, std::chars_format::fixed, 6).ptr;
  while (end[-1] == '0') --end;
  if (end[-1] == '.') --end;
  out.append(digits, end);
}
