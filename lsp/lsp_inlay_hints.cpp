#include "lsp_inlay_hints.hpp"

#include <algorithm>
#include <optional>

#include "link_distance.hpp"
#include "lsp_json.hpp"
#include "map_findings.hpp"
#include "record_line.hpp"
#include "record_parser.hpp"

namespace {

// The map-file line that holds the text's index.
std::size_t LineAt(const std::vector<LineSpan>& lines, std::size_t index) {
  const auto after = std::upper_bound(lines.begin(), lines.end(), index,
                                      [](std::size_t at, const LineSpan& line) { return at < line.Start; });
  return after == lines.begin() ? 0 : static_cast<std::size_t>(after - lines.begin()) - 1;
}

// Where each station stands: the centre of its first sound line's locator,
// as the hover takes it; looked up as the range's links need it.
class StationPlaces {
 public:
  StationPlaces(std::string_view text, const MapModel& model) : text_(text), model_(model) {}

  std::optional<GeoPosition> Of(std::uint32_t station) {
    if (firstLines_.empty()) {
      // A station is numbered by its first sound line, so the first line of
      // each number is met in order.
      firstLines_.assign(model_.Stations.LastLine.size(), kNoStation);
      for (std::uint32_t line = 0; line < model_.Stations.OfLine.size(); ++line) {
        const std::uint32_t of = model_.Stations.OfLine[line];
        if (of != kNoStation && firstLines_[of] == kNoStation) firstLines_[of] = line;
      }
    }
    if (station >= firstLines_.size() || firstLines_[station] == kNoStation) return std::nullopt;
    return OfLine(firstLines_[station]);
  }

  // The centre of a body line's locator.
  std::optional<GeoPosition> OfLine(std::uint32_t bodyLine) {
    parse_ = RecordParse{};
    ReadRecord(RecordText(text_, model_.Records.Lines[bodyLine]), parse_);
    return LocatorCentre(parse_.Locator);
  }

 private:
  std::string_view text_;
  const MapModel& model_;
  std::vector<std::uint32_t> firstLines_;
  RecordParse parse_;
};

}  // namespace

nlohmann::json InlayHints(LspServer& server, const nlohmann::json& params) {
  const OpenDocument& document = DocumentOf(server, params);
  const MapModel& model = document.Model;
  const std::string_view text = MapTextPart(document.Text.Bytes);
  const nlohmann::json& range = Member(params, "range");
  const std::size_t first =
      LineAt(model.Lines, IndexOf(document.Text, PositionFrom(Member(range, "start")), server.Encoding));
  const std::size_t last =
      LineAt(model.Lines, IndexOf(document.Text, PositionFrom(Member(range, "end")), server.Encoding));
  StationPlaces places(text, model);
  nlohmann::json hints = nlohmann::json::array();
  RecordParse parse;
  std::vector<std::string_view> entries;
  for (std::size_t line = std::max(first, model.HeaderLines); line <= last && line < model.Lines.size(); ++line) {
    const auto body = static_cast<std::uint32_t>(line - model.HeaderLines);
    if (!model.Records.Sound[body]) continue;
    const std::optional<GeoPosition> here = places.OfLine(body);
    if (!here) continue;
    parse = RecordParse{};
    entries.clear();
    parse.LinkTexts = &entries;
    ReadRecord(RecordText(text, model.Records.Lines[body]), parse);
    const std::uint32_t firstEntry = model.Records.LinkStarts[body];
    for (std::size_t at = 0; at < entries.size(); ++at) {
      const std::optional<GeoPosition> there = places.Of(model.Stations.Partners[firstEntry + at]);
      if (!there) continue;
      const auto end = static_cast<std::size_t>(entries[at].data() + entries[at].size() - text.data());
      hints.push_back({{"position", PositionJson(document.Text, end, server.Encoding)},
                       {"label", Kilometres(*here, *there)},
                       {"paddingLeft", true}});
    }
  }
  return hints;
}
