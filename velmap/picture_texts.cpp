/*
 * Builds the texts shown for stations and links from the network model. A station's facts come
 * from its record, with the line's own spelling of a number preferred where there is one. A link's
 * text is put together in a fixed order of lines: ends, marks, verdict, distance. The one-line
 * summary is cut out of that text by counting line feeds, so the order must not change without it.
 */
#include "picture_texts.hpp"

#include <cmath>
#include <cstdlib>

#include "great_circle.hpp"
#include "whole_number.hpp"
#include "xml_text.hpp"

namespace {

// A frequency stored in thousandths of a MHz, in MHz with three decimals.
std::string Megahertz(std::int32_t thousandths) {
  // Widened first, because the lowest 32-bit value has no positive counterpart in 32 bits.
  const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(thousandths));
  // Padding blanks become zeros: 145050 leaves 50, which is padded to " 50" and ends as "145.050".
  std::string decimals = FormatNumber(magnitude % 1000, 3);
  for (char& c : decimals)
    if (c == ' ') c = '0';
  // The sign is written apart, since a whole part of 0 would lose it: -500 gives "-0.500".
  std::string text = thousandths < 0 ? "-" : "";
  text += FormatNumber(magnitude / 1000);
  return text += "." + decimals;
}

// A number as the line writes it; a network built without the lines' texts
// has only the record's, in its units.
std::string Written(std::string_view written, const std::string& fromRecord) {
  return written.empty() ? fromRecord : std::string(written);
}

std::string Callsign(const MapStation& station) { return std::string(station.Record->Callsign.View()); }

}  // namespace

std::string MarkName(char mark) { return mark == ' ' ? "no mark" : std::string("mark ") + mark; }

std::string WrittenFrequency(const MapStation& station) {
  // The record's value decides whether there is a frequency at all; a zero gives an empty text
  // whatever the line's spelling was.
  return station.Record->Frequency == 0 ? "" : Written(station.Written.Frequency, Megahertz(station.Record->Frequency));
}

std::string WrittenRadius(const MapStation& station) {
  return station.Record->Radius == 0 ? "" : Written(station.Written.Radius, FormatNumber(station.Record->Radius));
}

std::string DescribeStation(const MapStation& station) {
  const StationRecord& record = *station.Record;
  std::string text = Callsign(station);
  // A station whose line was skipped has a line to mend, not one to add.
  if (station.Skipped != nullptr) return text + "\n" + DescribeSkippedLine(*station.Skipped);
  // From here on the station has an entry, so the fields of its record can be described.
  if (!HasEntry(station)) return text + "\nno entry: named in link lists only";
  const std::string locator = Utf8FromCodePage(record.Locator.View());
  if (locator.empty())
    text += "\nno locator";
  else
    text += "\nlocator " + locator + (station.Position ? "" : " (not a valid locator)");
  text += "\ntype ";
  text += FormatNumber(record.StationType);
  text += "\n";
  const std::string frequency = WrittenFrequency(station);
  text += frequency.empty() ? "no frequency" : frequency + " MHz";
  text += "\n";
  const std::string radius = WrittenRadius(station);
  text += radius.empty() ? "no coverage radius" : "radius " + radius + " km";
  if (!record.Comment.empty()) {
    text += "\n";
    text += Utf8FromCodePage(record.Comment);
  }
  text += "\nline ";
  text += FormatNumber(record.LineNo);
  return text;
}

std::optional<std::int64_t> LinkKm(const NetworkModel& network, const MapLink& link) {
  const MapStation& from = network.Stations[link.From];
  const MapStation& to = network.Stations[link.To];
  // A missing position at either end gives no value, which keeps an unknown distance apart from a
  // real 0 km.
  if (!from.Position || !to.Position) return std::nullopt;
  return std::llround(GreatCircleKm(*from.Position, *to.Position));
}

std::string DescribeLink(const NetworkModel& network, const MapLink& link) {
  const MapStation& from = network.Stations[link.From];
  const MapStation& to = network.Stations[link.To];
  // In both verdicts only the `From` end names the other, so the arrow points one way and `ToMark`
  // is left out.
  const bool oneWay = link.Verdict == LinkVerdict::OneSided || link.Verdict == LinkVerdict::PartnerHasNoEntry;
  std::string text = Callsign(from) + (oneWay ? " → " : " – ") + Callsign(to);
  text += "\n";
  text += Callsign(from) + ": " + MarkName(link.FromMark);
  if (!oneWay) {
    text += ", ";
    text += Callsign(to) + ": " + MarkName(link.ToMark);
  }
  switch (link.Verdict) {
    case LinkVerdict::Mutual: text += "\nmutual"; break;
    case LinkVerdict::Mistyped: text += "\nmutual, but with different marks"; break;
    case LinkVerdict::OneSided:
      text += "\none-sided: ";
      text += Callsign(to) + " does not link back";
      break;
    case LinkVerdict::PartnerHasNoEntry:
      text += "\n";
      text += to.Skipped != nullptr ? Callsign(to) + "'s " + DescribeSkippedLine(*to.Skipped)
                                    : Callsign(to) + " has no line of its own";
      break;
  }
  // Tests whether there is a distance, not its size: two stations at the same position still get
  // "0 km". Either branch adds a line, which `LinkSummary` needs to find the verdict's end.
  if (const std::optional<std::int64_t> km = LinkKm(network, link)) {
    text += "\n";
    text += FormatNumber(*km) + " km";
  } else {
    text += "\ndistance unknown";
  }
  return text;
}

std::string LinkSummary(const NetworkModel& network, const MapLink& link) {
  // Keeps the first and third lines: "A → B", the marks, "one-sided: B does not link back" and "12
  // km" become "A → B: one-sided: B does not link back".
  const std::string text = DescribeLink(network, link);
  const std::size_t first = text.find('\n');
  const std::size_t second = text.find('\n', first + 1);
  const std::size_t third = text.find('\n', second + 1);
  return text.substr(0, first) + ": " + text.substr(second + 1, third - second - 1);
}
