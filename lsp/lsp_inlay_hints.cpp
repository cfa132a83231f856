/*
 * Reads the sound body lines of the requested range again and puts a distance behind each link
 * entry whose two stations both have a place. The model already knows which station a line belongs
 * to and which one each entry leads to; the text is parsed again only for locators and for where
 * the entries stand.
 */
#include "lsp_inlay_hints.hpp"

#include <algorithm>
#include <optional>

#include "link_distance.hpp"
#include "lsp_json.hpp"
#include "map_findings.hpp"
#include "record_line.hpp"
#include "record_parser.hpp"

namespace {

// The centre of a body line's locator. A station is numbered by its first
// sound line, so a station's place is that line's locator, as the hover
// takes it.
std::optional<GeoPosition> PlaceOfLine(const MapText& text, const MapModel& model, std::uint32_t bodyLine,
                                       RecordParse& parse) {
  if (bodyLine == kNoStation) return std::nullopt;
  // The caller hands in the same parse again and again, so it starts empty each time.
  parse = RecordParse{};
  const LineSpan line = MapLine(text, model.HeaderLines + bodyLine);
  ReadRecord(RecordText(MapBytes(text, line), {0, line.Length}), parse);
  return LocatorCentre(parse.Locator);
}

}  // namespace

nlohmann::json InlayHints(LspServer& server, const nlohmann::json& params) {
  const OpenDocument& document = DocumentOf(server, params);
  const MapModel& model = document.Model;
  const MapText text = document.Map();
  const MapLineRange range = MapLinesOfRange(server, document, params);
  nlohmann::json hints = nlohmann::json::array();
  RecordParse parse;
  RecordParse partner;
  std::vector<std::string_view> entries;
  for (std::size_t line = std::max(range.First, model.HeaderLines); line <= range.Last && line < text.LineCount;
       ++line) {
    const auto body = static_cast<std::uint32_t>(line - model.HeaderLines);
    if (!model.Records.Sound[body]) continue;
    // `partner` is only scratch space here; the place is returned by value, so the loop below may
    // overwrite it.
    const std::optional<GeoPosition> here = PlaceOfLine(text, model, model.Stations.OfLine[body], partner);
    if (!here) continue;
    parse = RecordParse{};
    entries.clear();
    // Set after the reset, which would drop the pointer, and before ReadRecord, which fills the
    // list.
    parse.LinkTexts = &entries;
    const LineSpan span = MapLine(text, line);
    const std::string_view bytes = MapBytes(text, span);
    ReadRecord(RecordText(bytes, {0, span.Length}), parse);
    const std::uint32_t firstEntry = model.Records.LinkStarts[body];
    for (std::size_t at = 0; at < entries.size(); ++at) {
      // Partners is one array for all lines: if this line's entries start at 7, its third entry
      // (at = 2) has its partner at 9.
      const std::optional<GeoPosition> there =
          PlaceOfLine(text, model, model.Stations.Partners[firstEntry + at], partner);
      if (!there) continue;
      hints.push_back(
          {{"position", PositionJson(document.Text, SpanOf(span.Start, bytes, entries[at]).End, server.Encoding)},
           {"label", Kilometres(*here, *there)},
           {"paddingLeft", true}});
    }
  }
  return hints;
}
