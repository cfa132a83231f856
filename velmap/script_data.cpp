#include "script_data.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "picture_texts.hpp"
#include "svg_map.hpp"
#include "xml_text.hpp"

namespace {

// The data the script draws the map from, as JSON (which a browser reads far
// faster than a script's literal of the same size), with '<', '>' and '&'
// written as escapes, so that no text of the map file can end the element
// around it.
class ScriptData {
 public:
  explicit ScriptData(std::string& out) : out_(out) { out_ += "{"; }
  void Number(std::string_view key, double value) {
    Key(key);
    out_ += Px(value);
  }
  template <typename Values, typename Each>
  void Numbers(std::string_view key, const Values& values, Each each) {
    Key(key);
    out_ += '[';
    bool first = true;
    char digits[32];
    for (const auto& value : values) {
      if (!first) out_ += ',';
      first = false;
      const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(each(value)));
      out_.append(digits, result.ptr);
    }
    out_ += ']';
  }
  template <typename Values, typename Each>
  void Strings(std::string_view key, const Values& values, Each each) {
    Key(key);
    out_ += '[';
    bool first = true;
    for (const auto& value : values) {
      if (!first) out_ += ',';
      first = false;
      String(each(value));
    }
    out_ += ']';
  }
  void Text(std::string_view key, std::string_view utf8) {
    Key(key);
    String(utf8);
  }
  // Long texts as one string, each ended by U+007F (which no text holds: the
  // code page's control codes and 127 come out as their glyphs): the script
  // reads one only when it needs it, instead of making a million strings as
  // it starts.
  template <typename Values, typename Each>
  void Joined(std::string_view key, const Values& values, Each each) {
    Key(key);
    std::string joined;
    for (const auto& value : values) {
      joined += each(value);
      joined += '\x7f';
    }
    String(joined);
  }
  // One character a value, as a string (escaped as every string is: a level
  // of 12 or 14 is '<' or '>').
  template <typename Values, typename Each>
  void Characters(std::string_view key, const Values& values, Each each) {
    Key(key);
    std::string characters;
    characters.reserve(values.size());
    for (const auto& value : values) characters += each(value);
    String(characters);
  }
  void End() { out_ += "}"; }

 private:
  void Key(std::string_view key) {
    if (out_.back() != '{') out_ += ',';
    out_ += '"';
    out_ += key;
    out_ += "\":";
  }
  // JSON's escapes, a line feed as \n (the hover texts hold many), and '<',
  // '>' and '&' as \u escapes.
  void String(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '"';
    for (const char c : utf8) {
      switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\n': out_ += "\\n"; break;
        case '<':
        case '>':
        case '&':
          out_ += "\\u00";
          out_ += kHex[static_cast<unsigned char>(c) >> 4];
          out_ += kHex[c & 0xF];
          break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            out_ += "\\u00";
            out_ += kHex[static_cast<unsigned char>(c) >> 4];
            out_ += kHex[c & 0xF];
          } else {
            out_ += c;
          }
      }
    }
    out_ += '"';
  }
  std::string& out_;
};

// A level as one character of a string: 'A' and up, '~' for none. From 'A'
// the levels of any real map (below 27) are letters and brackets, which the
// data's strings take without an escape.
char LevelCharacter(int level) { return level == kNoLevel ? '~' : static_cast<char>('A' + level); }

// The names of the classes in `names`, each given by its number in `table`.
std::uint32_t ClassNumber(std::vector<std::string>& table, const std::string& name) {
  const auto found = std::find(table.begin(), table.end(), name);
  if (found != table.end()) return static_cast<std::uint32_t>(found - table.begin());
  table.push_back(name);
  return static_cast<std::uint32_t>(table.size() - 1);
}

}  // namespace

void AppendScriptData(std::string& out, const NetworkModel& network, const PictureLayout& layout, int opening) {
  ScriptData data(out);
  const MapFrame& frame = layout.Frame;
  const MarkerLevels& markers = layout.Markers;
  const auto tenths = [](double value) { return std::llround(value * 10); };
  data.Number("opening", opening);
  data.Number("top", markers.Top);
  data.Number("maxZoom", layout.MaxZoom);
  data.Number("levelsBelow", kLevelsBelowOpening);
  data.Number("markerRadius", kMarkerRadius);
  data.Number("dotRadius", kDotRadius);
  data.Number("labelGap", kLabelGap);
  data.Number("labelHeight", kLabelHeight);
  data.Number("labelBaseline", kLabelBaseline);
  data.Number("sideLeft", layout.Legend.X);
  data.Number("sideTop", layout.Legend.Y);
  data.Number("worldWidth", WorldWidth(frame));
  data.Number("frameLeft", frame.Left);
  data.Number("frameTop", frame.Top);
  data.Number("frameWidth", frame.Width);
  data.Number("frameHeight", frame.Height);
  data.Numbers("frameDegrees", std::vector<double>{frame.West, frame.North},
               [](double v) { return std::llround(v * 1e6); });
  data.Numbers("frameScale", std::vector<double>{frame.LongitudeScale, frame.PixelsPerDegree},
               [](double v) { return std::llround(v * 1e9); });
  const std::vector<std::size_t>& points = layout.PointStation;
  data.Number("dotsPerPixel", kDotsPerPixel);
  data.Numbers("x", points, [&](std::size_t s) { return std::llround(layout.Places[s].Dot.X * kDotsPerPixel); });
  data.Numbers("y", points, [&](std::size_t s) { return std::llround(layout.Places[s].Dot.Y * kDotsPerPixel); });
  data.Numbers("w", points,
               [&](std::size_t s) { return tenths(LabelWidth(network.Stations[s].Record->Callsign.View())); });
  data.Numbers("cover", points, [&](std::size_t s) { return tenths(layout.Places[s].CoverageRadius); });
  std::vector<std::string> stationClasses;
  data.Numbers("sc", points,
               [&](std::size_t s) { return ClassNumber(stationClasses, TypeClass(network.Stations[s])); });
  data.Strings("stationClasses", stationClasses, [](const std::string& name) { return name; });
  data.Strings("call", points,
               [&](std::size_t s) { return Utf8FromCodePage(network.Stations[s].Record->Callsign.View()); });
  // What the hover texts are made of, in the script, as they are needed: a
  // station on the map has its line and a valid locator.
  const auto record = [&](std::size_t s) -> const StationRecord& { return *network.Stations[s].Record; };
  data.Joined("loc", points, [&](std::size_t s) { return Utf8FromCodePage(record(s).Locator.View()); });
  data.Joined("freq", points, [&](std::size_t s) { return WrittenFrequency(network.Stations[s]); });
  data.Joined("radius", points, [&](std::size_t s) { return WrittenRadius(network.Stations[s]); });
  data.Joined("note", points, [&](std::size_t s) { return Utf8FromCodePage(record(s).Comment); });
  data.Numbers("line", points, [&](std::size_t s) { return record(s).LineNo; });
  // The details of what the script has no data for of its own: a point's
  // links to the side panel, and each station of the panel (in the order of
  // its rows) with its links; a link's text ends with U+001E.
  std::vector<std::string> panelLinks(network.Stations.size());
  for (const MapLink& link : network.Links)
    if (ToThePanel(layout, link))
      for (const std::size_t end : {link.From, link.To}) panelLinks[end] += DescribeLink(network, link) + "\x1e";
  data.Joined("panelLinks", points, [&](std::size_t s) { return panelLinks[s]; });
  std::vector<std::size_t> rows;
  for (std::size_t s = 0; s < network.Stations.size(); ++s)
    if (!layout.Places[s].OnMap) rows.push_back(s);
  data.Joined("rowText", rows, [&](std::size_t s) { return DescribeStation(network.Stations[s]); });
  data.Joined("rowLinks", rows, [&](std::size_t s) { return panelLinks[s]; });
  data.Characters("label", markers.LabelLevel, [](std::uint8_t level) { return LevelCharacter(level); });
  data.Numbers("parent", markers.Nodes, [](const MarkerNode& node) { return node.Parent; });
  data.Characters("low", markers.Nodes, [](const MarkerNode& node) { return LevelCharacter(node.Low); });
  data.Characters("high", markers.Nodes, [](const MarkerNode& node) { return LevelCharacter(node.High); });
  data.Numbers("seed", markers.Nodes, [](const MarkerNode& node) { return node.Seed; });
  std::vector<const MapLink*> onMap;
  for (const MapLink& link : network.Links)
    if (!ToThePanel(layout, link)) onMap.push_back(&link);
  data.Numbers("from", onMap, [&](const MapLink* link) { return layout.Places[link->From].Point; });
  data.Numbers("to", onMap, [&](const MapLink* link) { return layout.Places[link->To].Point; });
  std::vector<std::string> linkClasses;
  data.Numbers("lc", onMap, [&](const MapLink* link) { return ClassNumber(linkClasses, LinkClass(network, *link)); });
  data.Strings("linkClasses", linkClasses, [](const std::string& name) { return name; });
  // A link on the map joins two stations with lines of their own: mutual,
  // mistyped or one-sided.
  data.Characters("verdict", onMap, [](const MapLink* link) {
    return link->Verdict == LinkVerdict::Mutual ? 'm' : link->Verdict == LinkVerdict::OneSided ? 'o' : 'x';
  });
  data.Text("marks", kMarks);
  const auto markNumber = [](char mark) { return static_cast<char>('0' + kMarks.find(mark)); };
  data.Characters("fromMark", onMap, [&](const MapLink* link) { return markNumber(link->FromMark); });
  data.Characters("toMark", onMap, [&](const MapLink* link) { return markNumber(link->ToMark); });
  data.Numbers("km", onMap, [&](const MapLink* link) { return LinkKm(network, *link).value_or(-1); });
  data.End();
}
