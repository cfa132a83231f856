#include "svg_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "base_map.hpp"
#include "picture_texts.hpp"
#include "svg_behaviour.hpp"
#include "whole_number.hpp"
#include "xml_text.hpp"

namespace {

constexpr std::string_view kMarks = " !#$%&@";
constexpr std::size_t kManyLinks = 1000;

std::string MarkClass(char mark) {
  switch (mark) {
    case '!': return "mark-excl";
    case '#': return "mark-hash";
    case '$': return "mark-dollar";
    case '%': return "mark-percent";
    case '&': return "mark-amp";
    case '@': return "mark-at";
    default: return "mark-none";
  }
}

// A coordinate with one decimal, which is finer than any screen shows.
std::string Px(double value) {
  char digits[32];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, std::round(value * 10) / 10, std::chars_format::fixed, 1);
  std::string text(digits, result.ptr);
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return text == "-0" ? "0" : text;
}

std::string TypeClass(const MapStation& station) {
  if (!HasEntry(station)) return "no-entry";
  std::string type = "t";
  return type += FormatNumber(station.Record->StationType);
}

std::string Escaped(std::string_view utf8) {
  std::string out;
  AppendXmlEscaped(out, utf8);
  return out;
}

void AppendTitle(std::string& svg, std::string_view utf8) { svg += "<title>" + Escaped(utf8) + "</title>"; }

void AppendText(std::string& svg, PlanePoint at, std::string_view cssClass, std::string_view utf8) {
  svg += "<text";
  if (!cssClass.empty()) svg += " class=\"" + std::string(cssClass) + "\"";
  svg += " x=\"" + Px(at.X) + "\" y=\"" + Px(at.Y) + "\">" + Escaped(utf8) + "</text>\n";
}

// The zoom from which a grid level shows, rounded up so that the browser
// never shows it earlier than the layout allows.
std::string ZoomText(double zoom) {
  char digits[32];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, std::ceil(zoom * 100) / 100, std::chars_format::fixed, 2);
  return {digits, result.ptr};
}

// Lines as a path's data: each line's points, closed when they are a ring.
void AppendPathData(std::string& svg, const std::vector<std::vector<PlanePoint>>& lines, bool closed) {
  for (const std::vector<PlanePoint>& line : lines) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      svg += i == 0 ? 'M' : 'L';
      svg += Px(line[i].X);
      svg += ' ';
      svg += Px(line[i].Y);
    }
    if (closed) svg += 'Z';
  }
}

// The land (its outline the coast) and the borders, each scale shown over
// its range of zooms.
void AppendBaseMap(std::string& svg, const PictureLayout& layout) {
  svg += "<g class=\"base-map\">\n";
  for (const BaseMapLevel& level : LayOutBaseMap(layout.Frame, layout.Places)) {
    const bool fromOpening = level.FromZoom <= 1 && level.ToZoom > 1;
    svg += "<g class=\"zoomed" + std::string(fromOpening ? "" : " closed") + "\" data-open=\"" +
           ZoomText(level.FromZoom) + "\"";
    if (std::isfinite(level.ToZoom)) svg += " data-close=\"" + ZoomText(level.ToZoom) + "\"";
    // A path a ring, so that the browser leaves out those outside the view.
    svg += ">";
    for (const std::vector<PlanePoint>& ring : level.Land) {
      svg += "<path class=\"land\" d=\"";
      AppendPathData(svg, {ring}, true);
      svg += "\"/>";
    }
    svg += "<path class=\"borders\" d=\"";
    AppendPathData(svg, level.Borders, false);
    svg += "\"/></g>\n";
  }
  svg += "</g>\n";
}

// Each size of square as one path of its lines, and its names.
void AppendGrid(std::string& svg, const PictureLayout& layout) {
  svg += "<g class=\"grid\">\n";
  for (const GridLevel& level : layout.Grid) {
    if (level.FromZoom > 1) svg += "<g class=\"zoomed closed\" data-open=\"" + ZoomText(level.FromZoom) + "\">\n";
    if (!level.Lines.empty()) {
      svg += "<path d=\"";
      for (const GridLine& line : level.Lines) {
        svg += 'M';
        svg += Px(line.From.X);
        svg += ' ';
        svg += Px(line.From.Y);
        svg += 'L';
        svg += Px(line.To.X);
        svg += ' ';
        svg += Px(line.To.Y);
      }
      svg += "\"/>\n";
    }
    for (const GridName& name : level.Names) AppendText(svg, name.At, "", name.Name);
    if (level.FromZoom > 1) svg += "</g>\n";
  }
  svg += "</g>\n";
}

bool ToThePanel(const PictureLayout& layout, const MapLink& link) {
  return !layout.Places[link.From].OnMap || !layout.Places[link.To].OnMap;
}

// The class of a link element: "link", then its judgement (and for a mutual
// link its mark), then the station types of its two ends.
std::string LinkClass(const NetworkModel& network, const MapLink& link) {
  std::string cssClass = "link ";
  switch (link.Verdict) {
    case LinkVerdict::Mutual: cssClass += "mutual " + MarkClass(link.FromMark); break;
    case LinkVerdict::OneSided: cssClass += "one-sided"; break;
    case LinkVerdict::Mistyped: cssClass += "mistyped"; break;
    case LinkVerdict::PartnerHasNoEntry:
      cssClass += ToFaultyLine(network, link) ? "faulty-line-link" : "no-entry-link";
      break;
  }
  // The types of the two ends, each once, so that hiding a type hides its links.
  std::string fromType;
  if (HasEntry(network.Stations[link.From])) {
    fromType = " l" + TypeClass(network.Stations[link.From]);
    cssClass += fromType;
  }
  if (HasEntry(network.Stations[link.To])) {
    const std::string toType = " l" + TypeClass(network.Stations[link.To]);
    if (toType != fromType) cssClass += toType;
  }
  return cssClass;
}

void AppendStation(std::string& svg, const MapStation& station, const StationPlace& place);

// Where a station shows at the opening view: at its own dot, or at that of
// the marker it is part of.
PlanePoint ShownAt(const PictureLayout& layout, const std::vector<std::uint32_t>& shownNode, std::size_t station) {
  const StationPlace& place = layout.Places[station];
  if (!place.OnMap) return place.Dot;
  return layout.Places[layout.PointStation[layout.Markers.Nodes[shownNode[place.Point]].Seed]].Dot;
}

// The ends of a link's lines on the map: one line, or two when the link's
// shorter way crosses the antimeridian (out at one side of the world, in at
// the other).
std::vector<std::pair<PlanePoint, PlanePoint>> ShortWay(const PictureLayout& layout, PlanePoint from, PlanePoint to) {
  const double world = WorldWidth(layout.Frame);
  if (std::abs(to.X - from.X) <= world / 2) return {{from, to}};
  const double shift = to.X > from.X ? -world : world;
  return {{from, {to.X + shift, to.Y}}, {{from.X - shift, from.Y}, to}};
}

void AppendLink(std::string& svg, const NetworkModel& network, const PictureLayout& layout, const MapLink& link,
                const std::vector<std::uint32_t>& shownNode) {
  const PlanePoint from = ShownAt(layout, shownNode, link.From);
  const PlanePoint to = ShownAt(layout, shownNode, link.To);
  const bool arrow = link.Verdict == LinkVerdict::OneSided;
  const bool toThePanel = ToThePanel(layout, link);
  const auto way = toThePanel ? std::vector{std::pair{from, to}} : ShortWay(layout, from, to);
  for (std::size_t part = 0; part < way.size(); ++part) {
    auto [start, end] = way[part];
    const bool tip = arrow && part + 1 == way.size();
    if (tip) {
      // The arrow's tip ends near the edge of the dot it points to.
      const double length = std::hypot(end.X - start.X, end.Y - start.Y);
      const double shortening = std::min(kDotRadius + 1, length / 4);
      if (length > 0) {
        end.X -= (end.X - start.X) * shortening / length;
        end.Y -= (end.Y - start.Y) * shortening / length;
      }
    }
    svg += "<line class=\"" + LinkClass(network, link) + "\" data-ends=\"" +
           std::string(network.Stations[link.From].Record->Callsign.View()) + " " +
           std::string(network.Stations[link.To].Record->Callsign.View()) + "\" x1=\"" + Px(start.X) + "\" y1=\"" +
           Px(start.Y) + "\" x2=\"" + Px(end.X) + "\" y2=\"" + Px(end.Y) + "\"";
    if (toThePanel) {
      // The script moves the map's end of the line with the map.
      for (const auto& [station, number] : {std::pair{link.From, "1"}, std::pair{link.To, "2"}})
        if (layout.Places[station].OnMap)
          svg += std::string(" data-map-end=\"") + number + "\" data-point=\"" +
                 FormatNumber(static_cast<std::int64_t>(layout.Places[station].Point)) + "\"";
    }
    if (tip) svg += " marker-end=\"url(#arrow)\"";
    svg += ">";
    AppendTitle(svg, DescribeLink(network, link));
    svg += "</line>\n";
  }
}

// A marker's count as it fits into the marker: in full below 1,000, else in
// thousands (as "1.2k" below 10,000).
std::string CountText(std::uint32_t count) {
  if (count < 1000) return FormatNumber(count);
  if (count < 10000) return FormatNumber(count / 1000) + "." + FormatNumber(count / 100 % 10) + "k";
  return FormatNumber(count / 1000) + "k";
}

// The map as the opening view shows it: the nodes of its level, the links
// between them (each link between two dots, every faulty link, and the
// bundles of two links or more to a marker), and the coverage circles.
void AppendOpeningMap(std::string& svg, const NetworkModel& network, const PictureLayout& layout,
                      const std::vector<std::uint32_t>& shownNode, int level) {
  const MarkerLevels& markers = layout.Markers;
  std::vector<std::uint32_t> shown;
  for (std::uint32_t node = 0; node < markers.Nodes.size(); ++node)
    if (markers.Nodes[node].Low <= level && markers.Nodes[node].High >= level) shown.push_back(node);
  const auto placeOf = [&](std::uint32_t node) { return layout.Places[layout.PointStation[markers.Nodes[node].Seed]]; };

  svg += "<g class=\"coverage\">\n";
  for (const std::uint32_t node : shown) {
    if (markers.Nodes[node].Count > 1) continue;
    const std::size_t station = layout.PointStation[node];
    if (layout.Places[station].CoverageRadius <= 0) continue;
    svg += "<circle class=\"" + TypeClass(network.Stations[station]) + "\" cx=\"" + Px(layout.Places[station].Dot.X) +
           "\" cy=\"" + Px(layout.Places[station].Dot.Y) + "\" r=\"" + Px(layout.Places[station].CoverageRadius) +
           "\"/>\n";
  }
  svg += "</g>\n<g class=\"links\">\n";
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> bundles;
  std::vector<bool> faultyEnd(markers.Nodes.size(), false);
  for (const MapLink& link : network.Links) {
    if (ToThePanel(layout, link)) continue;
    std::uint32_t a = shownNode[layout.Places[link.From].Point];
    std::uint32_t b = shownNode[layout.Places[link.To].Point];
    if (link.Verdict != LinkVerdict::Mutual) faultyEnd[a] = faultyEnd[b] = true;
    if (a == b) continue;
    if (link.Verdict != LinkVerdict::Mutual || (markers.Nodes[a].Count == 1 && markers.Nodes[b].Count == 1)) {
      AppendLink(svg, network, layout, link, shownNode);
      continue;
    }
    if (a > b) std::swap(a, b);
    ++bundles[{a, b}];
  }
  for (const auto& [ends, count] : bundles) {
    if (count < 2) continue;
    for (const auto& [from, to] : ShortWay(layout, placeOf(ends.first).Dot, placeOf(ends.second).Dot)) {
      svg += "<line class=\"bundle\" x1=\"" + Px(from.X) + "\" y1=\"" + Px(from.Y) + "\" x2=\"" + Px(to.X) +
             "\" y2=\"" + Px(to.Y) + "\" stroke-width=\"" +
             Px(std::min(4.0, 0.8 + 0.5 * std::log2(static_cast<double>(count)))) + "\">";
      AppendTitle(svg, FormatNumber(static_cast<std::int64_t>(count)) + " links");
      svg += "</line>\n";
    }
  }
  svg += "</g>\n<g class=\"markers\">\n";
  for (const std::uint32_t node : shown) {
    const MarkerNode& marker = markers.Nodes[node];
    if (marker.Count == 1) continue;
    const PlanePoint at = placeOf(node).Dot;
    svg += "<g class=\"cluster" + std::string(faultyEnd[node] ? " faulty" : "") + "\" data-node=\"" +
           FormatNumber(static_cast<std::int64_t>(node)) + "\"><title>" + FormatNumber(marker.Count) +
           " stations (zoom in to see them)</title><circle cx=\"" + Px(at.X) + "\" cy=\"" + Px(at.Y) + "\" r=\"" +
           Px(kMarkerRadius) + "\"/>";
    AppendText(svg, at, "", CountText(marker.Count));
    svg += "</g>\n";
  }
  svg += "</g>\n<g class=\"stations\">\n";
  for (const std::uint32_t node : shown)
    if (markers.Nodes[node].Count == 1)
      AppendStation(svg, network.Stations[layout.PointStation[node]], layout.Places[layout.PointStation[node]]);
  svg += "</g>\n";
}

// The side panel's note after a callsign: why the station is not on the map.
std::string NotPlacedReason(const MapStation& station) {
  if (station.Skipped != nullptr) return "line " + FormatNumber(station.Skipped->Line) + " faulty";
  if (!HasEntry(station)) return "no entry";
  if (station.Record->Locator.Length == 0) return "no locator";
  return "locator " + Utf8FromCodePage(station.Record->Locator.View()) + " not valid";
}

void AppendStation(std::string& svg, const MapStation& station, const StationPlace& place) {
  const std::string callsign(station.Record->Callsign.View());
  svg += "<g class=\"station " + std::string(place.OnMap ? "" : "unplaced ") + TypeClass(station) + "\" id=\"st-" +
         callsign + "\"";
  if (place.OnMap) svg += " data-i=\"" + FormatNumber(static_cast<std::int64_t>(place.Point)) + "\"";
  svg += ">";
  AppendTitle(svg, DescribeStation(station));
  svg += "<circle cx=\"" + Px(place.Dot.X) + "\" cy=\"" + Px(place.Dot.Y) + "\" r=\"" + Px(kDotRadius) + "\"/>";
  if (!place.OnMap)
    svg += "<text x=\"" + Px(place.Label.X) + "\" y=\"" + Px(place.Label.Y + kLabelHeight - 3.5) + "\">" +
           Escaped(callsign + "  " + NotPlacedReason(station)) + "</text>";
  svg += "</g>\n";
}

// The callsigns shown at the opening view: those of its level whose box lies
// inside the map. The script redraws them as the view changes; without it
// they are what the picture shows.
void AppendOpeningLabels(std::string& svg, const NetworkModel& network, const PictureLayout& layout, int level) {
  const MapFrame& frame = layout.Frame;
  svg += "<g id=\"labels\">\n";
  for (std::uint32_t point = 0; point < layout.PointStation.size(); ++point) {
    if (layout.Markers.LabelLevel[point] > level) continue;
    const std::size_t station = layout.PointStation[point];
    const PlanePoint dot = layout.Places[station].Dot;
    const double width = LabelWidth(network.Stations[station].Record->Callsign.View());
    const double top = dot.Y + kLabelGap;
    if (dot.X - width / 2 < frame.Left || dot.X + width / 2 > frame.Left + frame.Width || top < frame.Top ||
        top + kLabelHeight > frame.Top + frame.Height)
      continue;
    AppendText(svg, {dot.X, top + kLabelBaseline}, TypeClass(network.Stations[station]),
               network.Stations[station].Record->Callsign.View());
  }
  svg += "</g>\n";
}

// The search field (HTML inside the picture) and the buttons, above the map
// at its right end.
void AppendControls(std::string& svg, const PictureLayout& layout) {
  const MapFrame& frame = layout.Frame;
  double x = frame.Left + frame.Width - 3 * 28 + 4;
  const double y = frame.Top - 32;
  svg += "<foreignObject id=\"search-box\" x=\"" + Px(x - 196) + "\" y=\"" + Px(y) +
         "\" width=\"188\" height=\"28\"><form xmlns=\"http://www.w3.org/1999/xhtml\" id=\"search-form\">"
         "<input type=\"search\" id=\"search\" list=\"search-matches\" placeholder=\"callsign or locator\" "
         "aria-label=\"find a callsign or locator\" autocomplete=\"off\"/><datalist id=\"search-matches\"/>"
         "</form></foreignObject>\n";
  svg += "<g id=\"controls\">\n";
  for (const auto& [action, sign, hint] : {std::tuple{"in", "+", "zoom in (+, wheel, double-click)"},
                                           std::tuple{"out", "\xe2\x88\x92", "zoom out (-, shift double-click)"},
                                           std::tuple{"whole", "\xe2\x8c\x82", "the whole map (0)"},
                                           std::tuple{"side", "\xe2\x98\xb0", "legend and faults"}}) {
    svg += std::string("<g class=\"control\" tabindex=\"0\" data-act=\"") + action + "\"><title>" + hint +
           "</title><rect x=\"" + Px(x) + "\" y=\"" + Px(y) + "\" width=\"24\" height=\"24\" rx=\"4\"/>";
    AppendText(svg, {x + 12, y + 17}, "", sign);
    svg += "</g>\n";
    x += 28;
  }
  svg += "</g>\n";
}

void AppendLegend(std::string& svg, const PictureLayout& layout) {
  const double x = layout.Legend.X;
  double y = layout.Legend.Y + 11;
  const auto next = [&y] { y += kPanelRowHeight; };
  svg += "<g class=\"legend\">\n";
  AppendText(svg, {x, y}, "legend-heading", "Station types (click to hide)");
  for (int type = 1; type <= 3; ++type) {
    next();
    const std::string number = FormatNumber(type);
    svg += "<g class=\"legend-type\" data-type=\"" + number + "\" tabindex=\"0\"><circle class=\"t" + number +
           "-swatch\" cx=\"" + Px(x + kDotRadius) + "\" cy=\"" + Px(y - 4) + "\" r=\"" + Px(kDotRadius) + "\"/>";
    svg += "<text x=\"" + Px(x + 14) + "\" y=\"" + Px(y) + "\">type " + number + "</text></g>\n";
  }
  next();
  next();
  AppendText(svg, {x, y}, "legend-heading", "Links (click to hide)");
  const auto sample = [&](const std::string& cssClass, std::string_view text) {
    next();
    svg += "<g class=\"legend-link\" data-link=\"" + cssClass + "\" tabindex=\"0\"><line class=\"link-sample " +
           cssClass + "\" x1=\"" + Px(x) + "\" y1=\"" + Px(y - 4) + "\" x2=\"" + Px(x + 28) + "\" y2=\"" + Px(y - 4) +
           "\" style=\"fill:none;stroke-width:2\"/>";
    AppendText(svg, {x + 36, y}, "", text);
    svg += "</g>\n";
  };
  for (char mark : kMarks) sample(MarkClass(mark), "mutual, " + MarkName(mark));
  sample("one-sided", "one-sided (arrow: no link back)");
  sample("mistyped", "marks differ at the two ends");
  sample("no-entry-link", "to a station without a line");
  sample("faulty-line-link", "to a station whose line is faulty");
  svg += "</g>\n";
  AppendText(svg, {layout.Panel.X, layout.Panel.Y + 11}, "panel-heading", "Not placed");
}

// The faults as a list (HTML inside the picture, so that it scrolls and the
// keyboard reaches it): the skipped lines with velcheck's messages, then the
// faulty links, each a button that brings it into view.
void AppendFaultList(std::string& svg, const NetworkModel& network, const PictureLayout& layout,
                     const std::vector<ReportedFault>& skipped) {
  if (layout.FaultRows == 0) return;
  std::size_t faulty = 0;
  for (const MapLink& link : network.Links) faulty += link.Verdict != LinkVerdict::Mutual ? 1 : 0;
  AppendText(svg, {layout.Faults.X, layout.Faults.Y + 11}, "panel-heading",
             "Faults: " + FormatNumber(static_cast<std::int64_t>(skipped.size())) +
                 (skipped.size() == 1 ? " line skipped, " : " lines skipped, ") +
                 FormatNumber(static_cast<std::int64_t>(faulty)) + (faulty == 1 ? " faulty link" : " faulty links"));
  svg += "<foreignObject id=\"fault-box\" x=\"" + Px(layout.Faults.X) + "\" y=\"" +
         Px(layout.Faults.Y + kPanelRowHeight) + "\" width=\"250\" height=\"" +
         Px(static_cast<double>(layout.FaultRows) * kPanelRowHeight + 4) +
         "\"><div xmlns=\"http://www.w3.org/1999/xhtml\" id=\"faults\">";
  for (const ReportedFault& fault : skipped)
    svg += "<div class=\"skipped\">" +
           Escaped("line " + FormatNumber(fault.Line) + ": " + Utf8FromCodePage(fault.Message)) + "</div>";
  std::uint32_t onMap = 0;  // the link's number among those on the map, as the script's data counts them
  for (const MapLink& link : network.Links) {
    const bool shown = !ToThePanel(layout, link);
    if (link.Verdict != LinkVerdict::Mutual) {
      const std::string text = DescribeLink(network, link);
      const std::size_t first = text.find('\n'), second = text.find('\n', first + 1);
      const std::size_t third = text.find('\n', second + 1);
      svg += "<button type=\"button\" class=\"fault\"";
      if (shown) {
        svg += " data-link=\"" + FormatNumber(static_cast<std::int64_t>(onMap)) + "\"";
      } else {
        const std::size_t end = layout.Places[link.From].OnMap ? link.From : link.To;
        if (layout.Places[end].OnMap)
          svg += " data-point=\"" + FormatNumber(static_cast<std::int64_t>(layout.Places[end].Point)) + "\"";
      }
      svg += ">" + Escaped(text.substr(0, first) + ": " + text.substr(second + 1, third - second - 1)) + "</button>";
    }
    onMap += shown ? 1 : 0;
  }
  svg += "</div></foreignObject>\n";
}

// The data the script draws the map from, as JSON (which a browser reads far
// faster than a script's literal of the same size), with '<', '>' and '&'
// written as escapes, so that no text of the map file can end the element or
// the CDATA section around it.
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

void AppendScriptData(std::string& svg, const NetworkModel& network, const PictureLayout& layout, int opening) {
  ScriptData data(svg);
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
  data.Numbers("freq", points, [&](std::size_t s) { return record(s).Frequency; });
  data.Numbers("radius", points, [&](std::size_t s) { return record(s).Radius; });
  data.Joined("note", points, [&](std::size_t s) { return Utf8FromCodePage(record(s).Comment); });
  data.Numbers("line", points, [&](std::size_t s) { return record(s).LineNo; });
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

// The picture's opening: its size, its title, the style sheet and the
// shapes the rest refers to (the clip areas and the arrow head).
void AppendHead(std::string& svg, const NetworkModel& network, const PictureLayout& layout,
                const std::string& heading) {
  const std::string width = Px(layout.Width);
  const std::string height = Px(layout.Height);
  const MapFrame& frame = layout.Frame;
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height + "\" viewBox=\"0 0 " +
         width + " " + height + "\">\n";
  AppendTitle(svg, heading);
  svg += "\n<style>\n";
  svg += SvgStyle();
  // Many sound links would hide the map and the faulty ones under a web.
  if (network.Links.size() > kManyLinks) svg += ".link.mutual { stroke-width: 0.8; stroke-opacity: 0.35; }\n";
  svg += "</style>\n";
  svg += "<defs><clipPath id=\"map-area\"><rect x=\"" + Px(frame.Left) + "\" y=\"" + Px(frame.Top) + "\" width=\"" +
         Px(frame.Width) + "\" height=\"" + Px(frame.Height) + "\"/></clipPath>";
  // The lines to the side panel run over the map and the side, never the title.
  svg += "<clipPath id=\"side-area\"><rect x=\"" + Px(frame.Left) + "\" y=\"" + Px(frame.Top) + "\" width=\"" +
         Px(layout.Width - frame.Left) + "\" height=\"" + Px(layout.Height - frame.Top) + "\"/></clipPath>";
  svg +=
      "<marker id=\"arrow\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" markerWidth=\"9\" markerHeight=\"9\" "
      "markerUnits=\"userSpaceOnUse\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" fill=\"#d62728\"/></marker>";
  svg += "</defs>\n";
  svg += "<rect class=\"background\" width=\"" + width + "\" height=\"" + height + "\"/>\n";
}

// The heading above the map and the network's counts under it.
void AppendHeading(std::string& svg, const NetworkModel& network, const PictureLayout& layout,
                   const std::string& heading) {
  const NetworkCounts counts = CountNetwork(network);
  const MapFrame& frame = layout.Frame;
  AppendText(svg, {frame.Left, frame.Top - 22}, "heading", heading);
  AppendText(svg, {frame.Left, frame.Top - 7}, "subheading",
             FormatNumber(static_cast<std::int64_t>(counts.Placed)) + " stations on the map, " +
                 FormatNumber(static_cast<std::int64_t>(counts.NotPlaced)) + " not placed, " +
                 FormatNumber(static_cast<std::int64_t>(counts.Links)) + " links, " +
                 FormatNumber(static_cast<std::int64_t>(counts.OneSided)) + " one-sided, " +
                 FormatNumber(static_cast<std::int64_t>(counts.Mistyped)) + " mistyped");
}

// The map at its opening view: the sea, the base map and the grid (which the
// script moves and scales), what the opening level shows, the lines to the
// side panel and the callsigns.
void AppendMap(std::string& svg, const NetworkModel& network, const PictureLayout& layout, int opening) {
  const MapFrame& frame = layout.Frame;
  svg += "<g clip-path=\"url(#map-area)\">\n<rect class=\"sea\" x=\"" + Px(frame.Left) + "\" y=\"" + Px(frame.Top) +
         "\" width=\"" + Px(frame.Width) + "\" height=\"" + Px(frame.Height) + "\"/>\n";
  svg += "<g id=\"view\">\n";
  AppendBaseMap(svg, layout);
  AppendGrid(svg, layout);
  svg += "</g>\n<g id=\"live\">\n";
  const std::vector<std::uint32_t> shownNode = NodesAtLevel(layout, opening);
  AppendOpeningMap(svg, network, layout, shownNode, opening);
  svg += "</g>\n</g>\n";
  svg += "<g class=\"links panel-links\" clip-path=\"url(#side-area)\">\n";
  for (const MapLink& link : network.Links)
    if (ToThePanel(layout, link)) AppendLink(svg, network, layout, link, shownNode);
  svg += "</g>\n";
  AppendOpeningLabels(svg, network, layout, opening);
}

// The side column: the script moves it as the window's size asks, over the
// map on a narrow screen.
void AppendSide(std::string& svg, const NetworkModel& network, const PictureLayout& layout,
                const std::vector<ReportedFault>& skipped) {
  svg += "<g id=\"side\"><rect id=\"side-backdrop\" x=\"" + Px(layout.Legend.X - 10) + "\" y=\"" +
         Px(layout.Legend.Y - 10) + "\" width=\"" + Px(layout.Width - layout.Legend.X) + "\" height=\"" +
         Px(layout.Height - layout.Legend.Y) + "\"/>\n<g class=\"stations panel\">\n";
  for (std::size_t i = 0; i < network.Stations.size(); ++i)
    if (!layout.Places[i].OnMap) AppendStation(svg, network.Stations[i], layout.Places[i]);
  svg += "</g>\n";
  AppendLegend(svg, layout);
  AppendFaultList(svg, network, layout, skipped);
  svg += "</g>\n";
}

}  // namespace

std::string NetworkSvg(const NetworkModel& network, const PictureLayout& layout, std::string_view mapName,
                       const std::vector<ReportedFault>& skipped) {
  const int opening = LevelAtZoom(layout, 1);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // About what the script's data takes, so that the text is not copied as it grows.
  svg.reserve(64 * 1024 + 250 * layout.PointStation.size() + 120 * network.Links.size());
  // The heading names the file without its folders, which mean nothing to
  // whoever receives the picture.
  const std::size_t folderEnd = mapName.find_last_of("/\\");
  const std::string heading =
      "Network of " + Utf8FromCodePage(folderEnd == std::string_view::npos ? mapName : mapName.substr(folderEnd + 1));
  AppendHead(svg, network, layout, heading);
  AppendHeading(svg, network, layout, heading);
  AppendControls(svg, layout);
  AppendMap(svg, network, layout, opening);
  AppendSide(svg, network, layout, skipped);
  svg += "<script type=\"application/json\" id=\"velmap-data\"><![CDATA[";
  AppendScriptData(svg, network, layout, opening);
  svg += "]]></script>\n<script><![CDATA[\n";
  svg += SvgScript();
  svg += "]]></script>\n</svg>\n";
  return svg;
}
