#include "lsp_navigation.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "char_sets.hpp"
#include "link_distance.hpp"
#include "lsp_documents.hpp"
#include "lsp_json.hpp"
#include "station_index.hpp"
#include "upcase.hpp"
#include "whole_number.hpp"

namespace {

// A callsign under the cursor: a line's own, or an entry's (without its mark).
struct CallsignAt {
  std::string Callsign;
  MapSpan Span;
  StationLine Line;
  std::optional<std::size_t> Entry;  // among the line's; none: the line's own callsign
};

// What a request about a place in a document works on: the model, which
// knows every line's key and entries, and the few lines read again.
struct Place {
  std::string Uri;
  const OpenDocument* Document = nullptr;
  MapText Text;
  std::size_t Index = 0;
  const MapModel& Model() const { return Document->Model; }
};

Place PlaceOf(LspServer& server, const nlohmann::json& params) {
  Place place;
  place.Uri = UriOf(params);
  place.Document = &DocumentOf(server, params);
  place.Text = place.Document->Map();
  place.Index = IndexOf(place.Document->Text, PositionFrom(Member(params, "position")), server.Encoding);
  return place;
}

// End counts as inside: an editor's cursor stands between characters, and behind the last letter
// it still belongs to the callsign. A span from 10 to 14 holds 10 through 14.
bool Holds(const MapSpan& span, std::size_t index) { return index >= span.Start && index <= span.End; }

// A mark takes the last byte of the entry's span, and a blank Mark means there is none: 10 to 15
// becomes 10 to 14 with the mark '!' and stays as it is without one.
MapSpan WithoutMark(const MapEntry& entry) { return {entry.Span.Start, entry.Span.End - (entry.Mark == ' ' ? 0 : 1)}; }

// The line of the text that holds the byte, its end included.
std::optional<std::size_t> MapLineAt(const MapText& map, std::size_t index) {
  if (map.LineCount == 0) return std::nullopt;
  const std::size_t at = MapLineHolding(map, index);
  const LineSpan line = MapLine(map, at);
  if (index < line.Start || index > line.Start + line.Length) return std::nullopt;
  return at;
}

std::optional<CallsignAt> CallsignUnder(const Place& place) {
  const std::optional<std::size_t> line = MapLineAt(place.Text, place.Index);
  if (!line) return std::nullopt;
  std::optional<StationLine> station = ReadStationLine(place.Text, place.Model(), *line);
  if (!station) return std::nullopt;
  if (Holds(station->CallsignSpan, place.Index)) {
    const MapSpan span = station->CallsignSpan;
    std::string callsign = station->Callsign;
    return CallsignAt{std::move(callsign), span, std::move(*station), std::nullopt};
  }
  for (std::size_t at = 0; at < station->Entries.size(); ++at) {
    const MapEntry& entry = station->Entries[at];
    if (!Holds(entry.Span, place.Index)) continue;
    std::string callsign = entry.Callsign;
    const MapSpan span = WithoutMark(entry);
    return CallsignAt{std::move(callsign), span, std::move(*station), at};
  }
  return std::nullopt;
}

// Calls `each` with every index up to `count`, looking for an interruption
// between chunks, so that the loops over a large document's arrays stay tight.
template <typename Each>
void ForEachIndex(const LspServer& server, std::size_t count, Each each) {
  for (std::size_t chunk = 0; chunk < count; chunk += kWorkChunk) {
    GiveUpIfInterrupted(server, chunk);
    const std::size_t end = std::min(count, chunk + kWorkChunk);
    for (std::size_t at = chunk; at < end; ++at) each(at);
  }
}

// The lines (counted in the whole text) whose callsign is the key's, faulty ones included.
std::vector<std::size_t> LinesOf(const MapModel& model, CallsignKey key) {
  std::vector<std::size_t> lines;
  for (const std::uint32_t line : LinesOfKey(model.LinesByKey, model.Records, key))
    if (model.Records.Passed[line]) lines.push_back(model.HeaderLines + line);
  return lines;
}

// The lines that hold the callsign's entries, and its own lines when `own`, in line order.
std::vector<std::size_t> LinesNaming(const MapModel& model, CallsignKey key, bool own) {
  std::vector<std::size_t> lines = own ? LinesOf(model, key) : std::vector<std::size_t>();
  for (const std::uint32_t line : LinesOfKey(model.LinesByEntry, model.Records, key))
    if (model.Records.Sound[line]) lines.push_back(model.HeaderLines + line);
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

// Every place where the callsign is written: its own lines' callsigns when
// `own`, and its entries without their marks, in text order.
std::vector<MapSpan> SpansNaming(const Place& place, const std::string& callsign, bool own) {
  std::vector<MapSpan> spans;
  for (const std::size_t line : LinesNaming(place.Model(), KeyOf(callsign), own)) {
    const std::optional<StationLine> station = ReadStationLine(place.Text, place.Model(), line);
    if (own && station->Callsign == callsign) spans.push_back(station->CallsignSpan);
    for (const MapEntry& entry : station->Entries)
      if (entry.Callsign == callsign) spans.push_back(WithoutMark(entry));
  }
  return spans;
}

nlohmann::json Location(const Place& place, const MapSpan& span, PositionEncoding encoding) {
  return {{"uri", place.Uri}, {"range", RangeJson(place.Document->Text, span.Start, span.End, encoding)}};
}

std::string TextOf(const Place& place, const MapSpan& span) {
  const std::string_view bytes = MapBytes(place.Text, span.Start, span.End - span.Start);
  return Utf8OfBytes(bytes, place.Document->Text.Encoding);
}

const char* VerdictText(LinkVerdict verdict) {
  switch (verdict) {
    case LinkVerdict::Mutual: return "mutual";
    case LinkVerdict::OneSided: return "one-sided";
    case LinkVerdict::Mistyped: return "mistyped";
    case LinkVerdict::PartnerHasNoEntry: return "no entry";
  }
  return "";
}

// Where a station (numbered by its first sound line, of the body) stands.
std::optional<GeoPosition> PositionOfStation(const Place& place, std::uint32_t station) {
  if (station == kNoStation) return std::nullopt;
  const std::optional<StationLine> line =
      ReadStationLine(place.Text, place.Model(), place.Model().HeaderLines + station);
  return LocatorCentre(MapBytes(place.Text, line->Locator.Start, line->Locator.End - line->Locator.Start));
}

// The station of a line's callsign: its own, or that of the callsign's first sound line.
std::uint32_t StationOfLine(const Place& place, const StationLine& line) {
  const MapModel& model = place.Model();
  const std::size_t body = line.Line - model.HeaderLines;
  if (line.Sound) return model.Stations.OfLine[body];
  for (const std::uint32_t other : LinesOfKey(model.LinesByKey, model.Records, model.Records.Keys[body]))
    if (model.Records.Sound[other]) return other;
  return kNoStation;
}

// ", 12 km" behind a link's judgement, where both ends are placed.
std::string LinkLength(std::optional<GeoPosition> from, std::optional<GeoPosition> to) {
  return from && to ? ", " + Kilometres(*from, *to) : "";
}

std::string StationHover(const Place& place, const StationLine& line) {
  std::string text = "**";
  text += line.Callsign;
  text += "** (line ";
  text += std::to_string(line.Line + 1);
  text += line.Sound ? ")\n\n" : ", faulty)\n\n";
  const std::optional<GeoPosition> here = PositionOfStation(place, StationOfLine(place, line));
  if (line.Locator.End > line.Locator.Start) {
    text += "- locator " + TextOf(place, line.Locator);
    if (here) {
      char centre[64];
      std::snprintf(centre, sizeof centre, " (centre %.4f, %.4f)", here->Latitude, here->Longitude);
      text += centre;
    }
    text += "\n";
  }
  if (line.Type.End > line.Type.Start) text += "- type " + TextOf(place, line.Type) + "\n";
  if (line.Frequency.End > line.Frequency.Start) text += "- frequency " + TextOf(place, line.Frequency) + "\n";
  if (line.Radius.End > line.Radius.Start) text += "- radius " + TextOf(place, line.Radius) + "\n";
  for (const MapEntry& entry : line.Entries)
    text += "- link to " + TextOf(place, entry.Span) + ": " + VerdictText(entry.Verdict) +
            LinkLength(here, PositionOfStation(place, place.Model().Stations.Partners[entry.Index])) + "\n";
  return text;
}

std::string EntryHover(const Place& place, const CallsignAt& at) {
  std::string text = "**";
  text += at.Callsign;
  text += "**: ";
  const std::vector<std::size_t> lines = LinesOf(place.Model(), KeyOf(at.Callsign));
  if (lines.empty()) {
    text += "no line";
  } else {
    text += "line";
    for (const std::size_t line : lines) {
      text += ' ';
      text += std::to_string(line + 1);
      if (!place.Model().Records.Sound[line - place.Model().HeaderLines]) text += " (faulty)";
    }
  }
  const MapEntry& entry = at.Line.Entries[*at.Entry];
  text += "\n\nthe link from " + at.Line.Callsign + " is " + VerdictText(entry.Verdict) +
          LinkLength(PositionOfStation(place, StationOfLine(place, at.Line)),
                     PositionOfStation(place, place.Model().Stations.Partners[entry.Index]));
  return text;
}

// A callsign that the record parser takes: letters and digits alone.
bool ValidCallsign(const std::string& name) {
  // The loop would pass an empty name, and a rename to it would delete the callsign.
  if (name.empty()) return false;
  for (const char c : name)
    if (!InSet(CheckCallsignChars, UpcaseChar(c))) return false;
  return true;
}

}  // namespace

nlohmann::json Definition(LspServer& server, const nlohmann::json& params) {
  const Place place = PlaceOf(server, params);
  const std::optional<CallsignAt> at = CallsignUnder(place);
  nlohmann::json locations = nlohmann::json::array();
  if (!at) return locations;
  for (const std::size_t line : LinesOf(place.Model(), KeyOf(at->Callsign)))
    locations.push_back(
        Location(place, ReadStationLine(place.Text, place.Model(), line)->CallsignSpan, server.Encoding));
  return locations;
}

nlohmann::json References(LspServer& server, const nlohmann::json& params) {
  const Place place = PlaceOf(server, params);
  const std::optional<CallsignAt> at = CallsignUnder(place);
  nlohmann::json locations = nlohmann::json::array();
  if (!at) return locations;
  const nlohmann::json context = params.value("context", nlohmann::json::object());
  const bool declaration = context.is_object() && context.value("includeDeclaration", false);
  for (const MapSpan& span : SpansNaming(place, at->Callsign, declaration))
    locations.push_back(Location(place, span, server.Encoding));
  return locations;
}

nlohmann::json Hover(LspServer& server, const nlohmann::json& params) {
  const Place place = PlaceOf(server, params);
  const std::optional<CallsignAt> at = CallsignUnder(place);
  if (!at) return nullptr;
  return {{"contents",
           {{"kind", "markdown"}, {"value", at->Entry ? EntryHover(place, *at) : StationHover(place, at->Line)}}},
          {"range", RangeJson(place.Document->Text, at->Span.Start, at->Span.End, server.Encoding)}};
}

// The outline. A symbol with its two ranges takes some 150 bytes of JSON and
// more than 1 KB while it is built, so one for each station would make the
// answer of a file of a million lines 250 MB, more than an editor shows with
// use. Up to kListedStations station lines each is a DocumentSymbol (the
// callsign, its locator as detail, the line and the callsign as ranges: the
// form without children, smaller than a flat SymbolInformation list, which
// repeats the URI); beyond, consecutive station lines are grouped into at
// most kStationGroups symbols, each named by its first and last callsign (in
// a sorted file an index of the alphabet) with its stations and faulty lines
// counted as detail, and the single stations and their locators are left
// out: definition and references find them.
nlohmann::json DocumentSymbols(LspServer& server, const nlohmann::json& params) {
  constexpr std::size_t kListedStations = 20000;
  constexpr std::size_t kStationGroups = 1000;
  const OpenDocument& document = DocumentOf(server, params);
  const MapText text = document.Map();
  const MapModel& model = document.Model;
  const MapRecords& records = model.Records;
  std::vector<std::size_t> stations;  // body lines whose callsign passed
  for (std::size_t line = 0; line < records.Passed.size(); ++line) {
    GiveUpIfInterrupted(server, line);
    if (records.Passed[line]) stations.push_back(line);
  }
  const auto range = [&](std::size_t start, std::size_t end) {
    return RangeJson(document.Text, start, end, server.Encoding);
  };
  nlohmann::json symbols = nlohmann::json::array();
  if (stations.size() <= kListedStations) {
    for (std::size_t at = 0; at < stations.size(); ++at) {
      GiveUpIfInterrupted(server, at);
      const std::optional<StationLine> line = ReadStationLine(text, model, model.HeaderLines + stations[at]);
      const LineSpan span = MapLine(text, line->Line);
      const std::string_view locator = MapBytes(text, line->Locator.Start, line->Locator.End - line->Locator.Start);
      symbols.push_back({{"name", line->Callsign},
                         {"detail", Utf8OfBytes(locator, document.Text.Encoding)},
                         {"kind", 19},  // Object
                         {"range", range(span.Start, span.Start + span.Length)},
                         {"selectionRange", range(line->CallsignSpan.Start, line->CallsignSpan.End)}});
    }
    return symbols;
  }
  const std::size_t perGroup = (stations.size() + kStationGroups - 1) / kStationGroups;
  for (std::size_t first = 0; first < stations.size(); first += perGroup) {
    GiveUpIfInterrupted(server, first);
    const std::size_t last = std::min(first + perGroup, stations.size()) - 1;
    std::size_t faulty = 0;
    for (std::size_t at = first; at <= last; ++at) faulty += records.Sound[stations[at]] == 0 ? 1 : 0;
    const LineSpan start = MapLine(text, model.HeaderLines + stations[first]);
    const LineSpan end = MapLine(text, model.HeaderLines + stations[last]);
    std::string detail = FormatNumber(static_cast<std::int64_t>(last - first + 1)) + " stations";
    if (faulty > 0) detail += ", " + FormatNumber(static_cast<std::int64_t>(faulty)) + " faulty";
    symbols.push_back(
        {{"name", CallsignOfKey(records.Keys[stations[first]]) + " - " + CallsignOfKey(records.Keys[stations[last]])},
         {"detail", std::move(detail)},
         {"kind", 3},  // Namespace
         {"range", range(start.Start, end.Start + end.Length)},
         {"selectionRange", range(start.Start, start.Start + start.Length)}});
  }
  return symbols;
}

// At most kCompletionItems, the callsigns in their order: the list is
// incomplete when more start with what was typed, and the editor asks again
// as the user types on.
nlohmann::json Completion(LspServer& server, const nlohmann::json& params) {
  constexpr std::size_t kCompletionItems = 100;
  constexpr std::string_view kMarks = "!#$%&@";
  const Place place = PlaceOf(server, params);
  const MapModel& model = place.Model();
  nlohmann::json items = nlohmann::json::array();
  const auto list = [&items](bool incomplete) {
    return nlohmann::json{{"isIncomplete", incomplete}, {"items", std::move(items)}};
  };
  // Inside the line's first bracket pair, or behind its "(" while the ")" is still missing.
  const std::optional<std::size_t> line = MapLineAt(place.Text, place.Index);
  if (!line) return list(false);
  const std::size_t lineStart = MapLine(place.Text, *line).Start;
  const std::string_view before = MapBytes(place.Text, lineStart, place.Index - lineStart);
  const std::size_t open = before.find('(');
  if (open == std::string_view::npos || before.find(')', open) != std::string_view::npos) return list(false);
  // Nothing is written right behind a mark but a separator.
  if (before.size() > open + 1 && kMarks.find(before.back()) != std::string_view::npos) return list(false);
  std::size_t typed = before.size();
  while (typed > open + 1 && InSet(CheckCallsignChars, UpcaseChar(before[typed - 1]))) --typed;
  const std::string prefix = UpcasedText(before.substr(typed));
  const bool marks = typed < before.size();
  const std::size_t room = kCompletionItems - (marks ? kMarks.size() : 0);
  // Keys compare as callsigns do, so those that start with the prefix share
  // its bytes at the top; the first `room + 1` of them tell whether there are more.
  std::vector<CallsignKey> keys;
  if (prefix.size() <= kCallsignCapacity) {
    const CallsignKey wanted = KeyOf(prefix);
    const CallsignKey mask = prefix.empty() ? 0 : ~CallsignKey{0} << (64 - 8 * prefix.size());
    CallsignKey ceiling = ~CallsignKey{0};  // none above it can be among the first
    const auto keepFirst = [&] {
      std::sort(keys.begin(), keys.end());
      keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
      if (keys.size() > room) {
        keys.resize(room + 1);
        ceiling = keys.back();
      }
    };
    const MapRecords& records = model.Records;
    ForEachIndex(server, records.Keys.size(), [&](std::size_t at) {
      const CallsignKey key = records.Keys[at];
      if (key == 0 || key > ceiling || (key & mask) != wanted || !records.Passed[at]) return;
      keys.push_back(key);
      if (keys.size() > 8 * (room + 1)) keepFirst();
    });
    keepFirst();
  }
  const bool incomplete = keys.size() > room;
  if (incomplete) keys.resize(room);
  for (const CallsignKey key : keys) items.push_back({{"label", CallsignOfKey(key)}, {"kind", 6}});  // Variable
  if (marks)
    for (const char mark : kMarks)
      items.push_back({{"label", std::string(1, mark)}, {"kind", 24}, {"detail", "link-type mark"}});  // Operator
  return list(incomplete);
}

nlohmann::json PrepareRename(LspServer& server, const nlohmann::json& params) {
  const Place place = PlaceOf(server, params);
  const std::optional<CallsignAt> at = CallsignUnder(place);
  if (!at) return nullptr;
  return {{"range", RangeJson(place.Document->Text, at->Span.Start, at->Span.End, server.Encoding)},
          {"placeholder", at->Callsign}};
}

nlohmann::json Rename(LspServer& server, const nlohmann::json& params) {
  const Place place = PlaceOf(server, params);
  const std::optional<CallsignAt> at = CallsignUnder(place);
  if (!at) throw RequestError(RpcError::RequestFailed, "there is no callsign here to rename");
  const nlohmann::json& given = Member(params, "newName");
  if (!given.is_string()) throw RequestError(RpcError::InvalidParams, "newName is no text");
  const std::string name = UpcasedText(given.get<std::string>());
  if (!ValidCallsign(name))
    throw RequestError(RpcError::RequestFailed,
                       given.get<std::string>().insert(0, 1, '"') + "\" is no callsign: letters and digits only");
  // keldoran refuses a longer one, and velcheck would tell it by its first characters only.
  if (name.size() > kCallsignCapacity)
    throw RequestError(RpcError::RequestFailed,
                       "\"" + name + "\" is no callsign: " + std::to_string(kCallsignCapacity) + " characters at most");
  if (name != at->Callsign && !LinesOf(place.Model(), KeyOf(name)).empty())
    throw RequestError(RpcError::RequestFailed, name + " names a station already");
  nlohmann::json edits = nlohmann::json::array();
  for (const MapSpan& span : SpansNaming(place, at->Callsign, true))
    edits.push_back(
        {{"range", RangeJson(place.Document->Text, span.Start, span.End, server.Encoding)}, {"newText", name}});
  return {{"changes", {{place.Uri, std::move(edits)}}}};
}
