#include "svg_map.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "base_map.hpp"
#include "picture_texts.hpp"
#include "whole_number.hpp"
#include "xml_text.hpp"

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

std::string Px(double value, int decimals) {
  const double unit = std::pow(10.0, decimals);
  char digits[48];
  const auto result = std::to_chars(digits, digits + sizeof digits, std::round(value * unit) / unit,
                                    std::chars_format::fixed, decimals);
  std::string text(digits, result.ptr);
  while (text.ends_with('0')) text.pop_back();
  if (text.ends_with('.')) text.pop_back();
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

void AppendSvgTitle(std::string& svg, std::string_view utf8) { svg += "<title>" + Escaped(utf8) + "</title>"; }

void AppendSvgText(std::string& svg, PlanePoint at, std::string_view cssClass, std::string_view utf8) {
  svg += "<text";
  if (!cssClass.empty()) svg += " class=\"" + std::string(cssClass) + "\"";
  svg += " x=\"" + Px(at.X) + "\" y=\"" + Px(at.Y) + "\">" + Escaped(utf8) + "</text>\n";
}

bool ToThePanel(const PictureLayout& layout, const MapLink& link) {
  return !layout.Places[link.From].OnMap || !layout.Places[link.To].OnMap;
}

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

std::string PictureHeading(std::string_view mapName) {
  const std::size_t folderEnd = mapName.find_last_of("/\\");
  return "Network of " +
         Utf8FromCodePage(folderEnd == std::string_view::npos ? mapName : mapName.substr(folderEnd + 1));
}

std::string CountsLine(const NetworkModel& network) {
  const NetworkCounts counts = CountNetwork(network);
  return FormatNumber(static_cast<std::int64_t>(counts.Placed)) + " stations on the map, " +
         FormatNumber(static_cast<std::int64_t>(counts.NotPlaced)) + " not placed, " +
         FormatNumber(static_cast<std::int64_t>(counts.Links)) + " links, " +
         FormatNumber(static_cast<std::int64_t>(counts.OneSided)) + " one-sided, " +
         FormatNumber(static_cast<std::int64_t>(counts.Mistyped)) + " mistyped";
}

std::string FaultsHeading(const NetworkModel& network, std::size_t skippedLines) {
  std::size_t faulty = 0;
  for (const MapLink& link : network.Links) faulty += link.Verdict != LinkVerdict::Mutual ? 1 : 0;
  return "Faults: " + FormatNumber(static_cast<std::int64_t>(skippedLines)) +
         (skippedLines == 1 ? " line skipped, " : " lines skipped, ") +
         FormatNumber(static_cast<std::int64_t>(faulty)) + (faulty == 1 ? " faulty link" : " faulty links");
}

std::vector<LegendLink> LegendLinks() {
  std::vector<LegendLink> links;
  for (const char mark : kMarks) links.push_back({MarkClass(mark), "mutual, " + MarkName(mark)});
  links.push_back({"one-sided", "one-sided (arrow: no link back)"});
  links.push_back({"mistyped", "marks differ at the two ends"});
  links.push_back({"no-entry-link", "to a station without a line"});
  links.push_back({"faulty-line-link", "to a station whose line is faulty"});
  return links;
}

std::string ManyLinksRule(const NetworkModel& network) {
  return network.Links.size() > kManyLinks ? ".link.mutual { stroke-width: 0.8; stroke-opacity: 0.35; }\n" : "";
}

void AppendMapDefinitions(std::string& svg, const PictureLayout& layout) {
  const MapFrame& frame = layout.Frame;
  svg += "<clipPath id=\"map-area\"><rect x=\"" + Px(frame.Left) + "\" y=\"" + Px(frame.Top) + "\" width=\"" +
         Px(frame.Width) + "\" height=\"" + Px(frame.Height) + "\"/></clipPath>";
  // The lines to the side panel run over the map and the side, never the title.
  svg += "<clipPath id=\"side-area\"><rect x=\"" + Px(frame.Left) + "\" y=\"" + Px(frame.Top) + "\" width=\"" +
         Px(layout.Width - frame.Left) + "\" height=\"" + Px(layout.Height - frame.Top) + "\"/></clipPath>";
  svg +=
      "<marker id=\"arrow\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" markerWidth=\"9\" markerHeight=\"9\" "
      "markerUnits=\"userSpaceOnUse\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" fill=\"#d62728\"/></marker>";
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
  AppendSvgTitle(svg, DescribeStation(station));
  svg += "<circle cx=\"" + Px(place.Dot.X) + "\" cy=\"" + Px(place.Dot.Y) + "\" r=\"" + Px(kDotRadius) + "\"/>";
  if (!place.OnMap)
    svg += "<text x=\"" + Px(place.Label.X) + "\" y=\"" + Px(place.Label.Y + kLabelHeight - 3.5) + "\">" +
           Escaped(callsign + "  " + NotPlacedReason(station)) + "</text>";
  svg += "</g>\n";
}

namespace {

// The zoom from which a grid level shows, rounded up so that the browser
// never shows it earlier than the layout allows.
std::string ZoomText(double zoom) {
  char digits[32];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, std::ceil(zoom * 100) / 100, std::chars_format::fixed, 2);
  return {digits, result.ptr};
}

// Lines as a path's data: each line's points, closed when they are a ring.
void AppendPathData(std::string& svg, const std::vector<std::vector<PlanePoint>>& lines, bool closed,
                    int decimals = 1) {
  for (const std::vector<PlanePoint>& line : lines) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      svg += i == 0 ? 'M' : 'L';
      svg += Px(line[i].X, decimals);
      svg += ' ';
      svg += Px(line[i].Y, decimals);
    }
    if (closed) svg += 'Z';
  }
}

// Enough decimals that rounding moves no point by more than half the least
// distance its level keeps between two: the finest scale over a map as wide
// as the world keeps thousandths of a pixel of the opening view.
int DecimalsFor(double step) {
  constexpr int kMostDecimals = 6;
  int decimals = 1;
  while (decimals < kMostDecimals && std::pow(10.0, -decimals) > step) ++decimals;
  return decimals;
}

// The land, the lakes, the shores of the rings cut somewhere and the
// borders, each scale shown over its range of zooms.
void AppendBaseMap(std::string& svg, const PictureLayout& layout) {
  svg += "<g class=\"base-map\">\n";
  for (const BaseMapLevel& level : LayOutBaseMap(layout.Frame, layout.Places)) {
    const int decimals = DecimalsFor(level.Step);
    const bool fromOpening = level.FromZoom <= 1 && level.ToZoom > 1;
    svg += "<g class=\"zoomed" + std::string(fromOpening ? "" : " closed") + "\" data-open=\"" +
           ZoomText(level.FromZoom) + "\"";
    if (std::isfinite(level.ToZoom)) svg += " data-close=\"" + ZoomText(level.ToZoom) + "\"";
    // A path a ring, so that the browser leaves out those outside the view.
    svg += ">";
    const auto appendRings = [&](const std::vector<std::vector<PlanePoint>>& rings, std::string_view cssClass) {
      for (const std::vector<PlanePoint>& ring : rings) {
        svg += "<path class=\"" + std::string(cssClass) + "\" d=\"";
        AppendPathData(svg, {ring}, true, decimals);
        svg += "\"/>";
      }
    };
    appendRings(level.Land, "land");
    appendRings(level.LandParts, "land-part");
    appendRings(level.Lakes, "lake");
    appendRings(level.LakeParts, "lake-part");
    svg += "<path class=\"coast\" d=\"";
    AppendPathData(svg, level.Coasts, false, decimals);
    svg += "\"/><path class=\"borders\" d=\"";
    AppendPathData(svg, level.Borders, false, decimals);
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
    for (const GridName& name : level.Names) AppendSvgText(svg, name.At, "", name.Name);
    if (level.FromZoom > 1) svg += "</g>\n";
  }
  svg += "</g>\n";
}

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
    AppendSvgTitle(svg, DescribeLink(network, link));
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
      AppendSvgTitle(svg, FormatNumber(static_cast<std::int64_t>(count)) + " links");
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
    AppendSvgText(svg, at, "", CountText(marker.Count));
    svg += "</g>\n";
  }
  svg += "</g>\n<g class=\"stations\">\n";
  for (const std::uint32_t node : shown)
    if (markers.Nodes[node].Count == 1)
      AppendStation(svg, network.Stations[layout.PointStation[node]], layout.Places[layout.PointStation[node]]);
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
    AppendSvgText(svg, {dot.X, top + kLabelBaseline}, TypeClass(network.Stations[station]),
                  network.Stations[station].Record->Callsign.View());
  }
  svg += "</g>\n";
}

}  // namespace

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
