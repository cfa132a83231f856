#include "lsp_navigation.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>

#include "char_sets.hpp"
#include "link_distance.hpp"
#include "lsp_documents.hpp"
#include "lsp_json.hpp"
#include "station_index.hpp"
#include "upcase.hpp"

namespace {

// A callsign under the cursor: a line's own, or an entry's (without its mark).
struct CallsignAt {
  std::string Callsign;
  MapSpan Span;
  const StationLine* Line = nullptr;
  const MapEntry* Entry = nullptr;  // none: the line's own callsign
};

// What a request about a place in a document works on.
struct Place {
  std::string Uri;
  const OpenDocument* Document = nullptr;
  MapAnalysis Analysis;
  std::size_t Index = 0;
};

Place PlaceOf(LspServer& server, const nlohmann::json& params) {
  Place place;
  place.Uri = UriOf(params);
  place.Document = &DocumentOf(server, params);
  place.Analysis = AnalyseDocument(*place.Document, MapDetail::WithStations);
  place.Index = IndexOf(place.Document->Text, PositionFrom(Member(params, "position")), server.Encoding);
  return place;
}

bool Holds(const MapSpan& span, std::size_t index) { return index >= span.Start && index <= span.End; }

MapSpan WithoutMark(const MapEntry& entry) { return {entry.Span.Start, entry.Span.End - (entry.Mark == ' ' ? 0 : 1)}; }

std::optional<CallsignAt> CallsignUnder(const MapFindings& findings, std::size_t index) {
  for (const StationLine& line : findings.Stations) {
    const LineSpan& span = findings.Lines[line.Line];
    if (index < span.Start || index > span.Start + span.Length) continue;
    if (Holds(line.CallsignSpan, index)) return CallsignAt{line.Callsign, line.CallsignSpan, &line, nullptr};
    for (const MapEntry& entry : line.Entries)
      if (Holds(entry.Span, index)) return CallsignAt{entry.Callsign, WithoutMark(entry), &line, &entry};
  }
  return std::nullopt;
}

std::vector<const StationLine*> LinesOf(const MapFindings& findings, const std::string& callsign) {
  std::vector<const StationLine*> lines;
  for (const StationLine& line : findings.Stations)
    if (line.Callsign == callsign) lines.push_back(&line);
  return lines;
}

nlohmann::json Location(const Place& place, const MapSpan& span, PositionEncoding encoding) {
  return {{"uri", place.Uri}, {"range", RangeJson(place.Document->Text, span.Start, span.End, encoding)}};
}

std::string TextOf(const Place& place, const MapSpan& span) {
  const std::string_view bytes = place.Analysis.Text().substr(span.Start, span.End - span.Start);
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

std::optional<GeoPosition> PositionOfStation(const Place& place, const std::string& callsign) {
  for (const StationLine* line : LinesOf(place.Analysis.Findings, callsign))
    if (line->Sound)
      return LocatorCentre(place.Analysis.Text().substr(line->Locator.Start, line->Locator.End - line->Locator.Start));
  return std::nullopt;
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
  const std::optional<GeoPosition> here = PositionOfStation(place, line.Callsign);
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
            LinkLength(here, PositionOfStation(place, entry.Callsign)) + "\n";
  return text;
}

std::string EntryHover(const Place& place, const CallsignAt& at) {
  std::string text = "**";
  text += at.Callsign;
  text += "**: ";
  const std::vector<const StationLine*> lines = LinesOf(place.Analysis.Findings, at.Callsign);
  if (lines.empty()) {
    text += "no line";
  } else {
    text += "line";
    for (const StationLine* line : lines) {
      text += ' ';
      text += std::to_string(line->Line + 1);
      if (!line->Sound) text += " (faulty)";
    }
  }
  text += "\n\nthe link from " + at.Line->Callsign + " is " + VerdictText(at.Entry->Verdict) +
          LinkLength(PositionOfStation(place, at.Line->Callsign), PositionOfStation(place, at.Callsign));
  return text;
}

// A callsign that the record parser takes: letters and digits alone.
bool ValidCallsign(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (!InSet(CheckCallsignChars, UpcaseChar(c))) return false;
  return true;
}

}  // namespace

nlohmann::json Definition(LspServer& server, const nlohmann::json& params) {
  const Place place = PlaceOf(server, params);
  const std::optional<CallsignAt> at = CallsignUnder(place.Analysis.Findings, place.Index);
  nlohmann::json locations = nlohmann::json::array();
  if (!at) return locations;
  for (const StationLine* line : LinesOf(place.Analysis.Findings, at->Callsign))
    locations.push_back(Location(place, line->CallsignSpan, server.Encoding));
  return locations;
}

nlohmann::json References(LspServer& server, const nlohmann::json& params) {
  const Place place = PlaceOf(server, params);
  const std::optional<CallsignAt> at = CallsignUnder(place.Analysis.Findings, place.Index);
  nlohmann::json locations = nlohmann::json::array();
  if (!at) return locations;
  const nlohmann::json context = params.value("context", nlohmann::json::object());
  const bool declaration = context.is_object() && context.value("includeDeclaration", false);
  for (const StationLine& line : place.Analysis.Findings.Stations) {
    if (declaration && line.Callsign == at->Callsign)
      locations.push_back(Location(place, line.CallsignSpan, server.Encoding));
    for (const MapEntry& entry : line.Entries)
      if (entry.Callsign == at->Callsign) locations.push_back(Location(place, WithoutMark(entry), server.Encoding));
  }
  return locations;
}

nlohmann::json Hover(LspServer& server, const nlohmann::json& params) {
  const Place place = PlaceOf(server, params);
  const std::optional<CallsignAt> at = CallsignUnder(place.Analysis.Findings, place.Index);
  if (!at) return nullptr;
  return {{"contents",
           {{"kind", "markdown"}, {"value", at->Entry ? EntryHover(place, *at) : StationHover(place, *at->Line)}}},
          {"range", RangeJson(place.Document->Text, at->Span.Start, at->Span.End, server.Encoding)}};
}

nlohmann::json DocumentSymbols(LspServer& server, const nlohmann::json& params) {
  const OpenDocument& document = DocumentOf(server, params);
  const MapAnalysis analysis = AnalyseDocument(document, MapDetail::WithStations);
  nlohmann::json symbols = nlohmann::json::array();
  for (const StationLine& line : analysis.Findings.Stations) {
    const LineSpan& span = analysis.Findings.Lines[line.Line];
    const std::string_view locator = analysis.Text().substr(line.Locator.Start, line.Locator.End - line.Locator.Start);
    symbols.push_back({{"name", line.Callsign},
                       {"detail", Utf8OfBytes(locator, document.Text.Encoding)},
                       {"kind", 19},  // Object
                       {"range", RangeJson(document.Text, span.Start, span.Start + span.Length, server.Encoding)},
                       {"selectionRange",
                        RangeJson(document.Text, line.CallsignSpan.Start, line.CallsignSpan.End, server.Encoding)}});
  }
  return symbols;
}

nlohmann::json Completion(LspServer& server, const nlohmann::json& params) {
  const Place place = PlaceOf(server, params);
  const MapFindings& findings = place.Analysis.Findings;
  nlohmann::json items = nlohmann::json::array();
  const std::string_view text = place.Analysis.Text();
  // Inside the line's first bracket pair, or behind its "(" while the ")" is still missing.
  const auto line = std::find_if(findings.Lines.begin(), findings.Lines.end(), [&](const LineSpan& span) {
    return place.Index >= span.Start && place.Index <= span.Start + span.Length;
  });
  if (line == findings.Lines.end()) return items;
  const std::string_view before = text.substr(line->Start, place.Index - line->Start);
  const std::size_t open = before.find('(');
  if (open == std::string_view::npos || before.find(')', open) != std::string_view::npos) return items;
  std::set<std::string> callsigns;
  for (const StationLine& station : findings.Stations) callsigns.insert(station.Callsign);
  for (const std::string& callsign : callsigns) items.push_back({{"label", callsign}, {"kind", 6}});  // Variable
  if (!before.empty() && InSet(CheckCallsignChars, UpcaseChar(before.back())))
    for (const char mark : std::string_view("!#$%&@"))
      items.push_back({{"label", std::string(1, mark)}, {"kind", 24}, {"detail", "link-type mark"}});  // Operator
  return items;
}

nlohmann::json PrepareRename(LspServer& server, const nlohmann::json& params) {
  const Place place = PlaceOf(server, params);
  const std::optional<CallsignAt> at = CallsignUnder(place.Analysis.Findings, place.Index);
  if (!at) return nullptr;
  return {{"range", RangeJson(place.Document->Text, at->Span.Start, at->Span.End, server.Encoding)},
          {"placeholder", at->Callsign}};
}

nlohmann::json Rename(LspServer& server, const nlohmann::json& params) {
  const Place place = PlaceOf(server, params);
  const std::optional<CallsignAt> at = CallsignUnder(place.Analysis.Findings, place.Index);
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
  if (name != at->Callsign && !LinesOf(place.Analysis.Findings, name).empty())
    throw RequestError(RpcError::RequestFailed, name + " names a station already");
  nlohmann::json edits = nlohmann::json::array();
  for (const StationLine& line : place.Analysis.Findings.Stations) {
    if (line.Callsign == at->Callsign)
      edits.push_back(
          {{"range", RangeJson(place.Document->Text, line.CallsignSpan.Start, line.CallsignSpan.End, server.Encoding)},
           {"newText", name}});
    for (const MapEntry& entry : line.Entries)
      if (entry.Callsign == at->Callsign) {
        const MapSpan span = WithoutMark(entry);
        edits.push_back(
            {{"range", RangeJson(place.Document->Text, span.Start, span.End, server.Encoding)}, {"newText", name}});
      }
  }
  return {{"changes", {{place.Uri, std::move(edits)}}}};
}
