#include "svg_writer.hpp"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "label_zoom.hpp"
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
  const auto result = std::to_chars(digits, digits + sizeof digits, std::round(value * 10) / 10,
                                    std::chars_format::fixed, 1);
  std::string text(digits, result.ptr);
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return text == "-0" ? "0" : text;
}

std::string TypeClass(const MapStation& station) {
  if (!HasEntry(station)) return "no-entry";
  std::string type = "t";
  return type += FormatNumber(station.record->StationType);
}

std::string Escaped(std::string_view utf8) {
  std::string out;
  AppendXmlEscaped(out, utf8);
  return out;
}

// The crowded squares' markers keep their size on the screen at every zoom,
// their count's font as large as the longest count allows.
std::string ClusterStyle(const PictureLayout& layout) {
  std::size_t digits = 1;
  for (const SquareCluster& cluster : layout.clusters)
    digits = std::max(digits, FormatNumber(static_cast<std::int64_t>(cluster.count)).size());
  const double radius = ClusterRadius(layout);
  const double font = std::min(11.0, 1.7 * radius / (0.64 * static_cast<double>(digits)));
  return "#view .cluster circle { r: calc(" + Px(radius) + "px / var(--z, 1)); }\n#view .cluster text { font-size: calc(" +
         Px(font) + "px / var(--z, 1)); }\n.cluster text { font-size: " + Px(font) + "px; }\n";
}

void AppendTitle(std::string& svg, std::string_view utf8) { svg += "<title>" + Escaped(utf8) + "</title>"; }

void AppendText(std::string& svg, PlanePoint at, std::string_view cssClass, std::string_view utf8) {
  svg += "<text";
  if (!cssClass.empty()) svg += " class=\"" + std::string(cssClass) + "\"";
  svg += " x=\"" + Px(at.x) + "\" y=\"" + Px(at.y) + "\">" + Escaped(utf8) + "</text>\n";
}

// The zoom from which a label or a square's stations show, rounded up so that
// the browser never shows them earlier than the layout allows; "never" for a
// square that is drawn only as its marker.
std::string ZoomText(double zoom) {
  if (zoom == kNeverShown) return "never";
  char digits[32];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, std::ceil(zoom * 100) / 100, std::chars_format::fixed, 2);
  return {digits, result.ptr};
}

// The map's layers are split by square: what shows from the opening view on
// (group 0), and one group per crowded square (group c + 1), hidden until the
// zoom reaches the square's opening zoom.
template <typename AppendOne>
void AppendBySquare(std::string& svg, const PictureLayout& layout, const std::vector<std::vector<std::size_t>>& groups,
                    AppendOne appendOne) {
  for (std::size_t group = 0; group < groups.size(); ++group) {
    if (groups[group].empty()) continue;
    if (group > 0)
      svg += "<g class=\"zoomed closed\" data-open=\"" + ZoomText(layout.clusters[group - 1].openZoom) + "\">\n";
    for (std::size_t item : groups[group]) appendOne(item);
    if (group > 0) svg += "</g>\n";
  }
}

// Each size of square as one path of its lines, and its names.
void AppendGrid(std::string& svg, const PictureLayout& layout) {
  svg += "<g class=\"grid\">\n";
  for (const GridLevel& level : layout.grid) {
    if (level.fromZoom > 1) svg += "<g class=\"zoomed closed\" data-open=\"" + ZoomText(level.fromZoom) + "\">\n";
    if (!level.lines.empty()) {
      svg += "<path d=\"";
      for (const GridLine& line : level.lines) {
        svg += 'M';
        svg += Px(line.from.x);
        svg += ' ';
        svg += Px(line.from.y);
        svg += 'L';
        svg += Px(line.to.x);
        svg += ' ';
        svg += Px(line.to.y);
      }
      svg += "\"/>\n";
    }
    for (const GridName& name : level.names) AppendText(svg, name.at, "", name.name);
    if (level.fromZoom > 1) svg += "</g>\n";
  }
  svg += "</g>\n";
}

std::vector<std::vector<std::size_t>> StationsBySquare(const PictureLayout& layout) {
  std::vector<std::vector<std::size_t>> groups(layout.clusters.size() + 1);
  for (std::size_t i = 0; i < layout.places.size(); ++i)
    if (layout.places[i].onMap && layout.places[i].drawn)
      groups[static_cast<std::size_t>(layout.places[i].cluster + 1)].push_back(i);
  return groups;
}

bool ToThePanel(const PictureLayout& layout, const MapLink& link) {
  return !layout.places[link.from].onMap || !layout.places[link.to].onMap;
}

// A link goes with the end whose square opens later; a faulty one shows
// always. Links to the side panel are drawn apart.
std::vector<std::vector<std::size_t>> LinksBySquare(const NetworkModel& network, const PictureLayout& layout) {
  std::vector<std::vector<std::size_t>> groups(layout.clusters.size() + 1);
  for (std::size_t i = 0; i < network.links.size(); ++i) {
    const MapLink& link = network.links[i];
    if (!LinkDrawn(layout, link) || ToThePanel(layout, link)) continue;
    std::size_t group = 0;
    if (link.verdict == LinkVerdict::Mutual) {
      for (const std::size_t end : {link.from, link.to}) {
        const int cluster = layout.places[end].cluster;
        if (cluster >= 0 && (group == 0 || layout.clusters[static_cast<std::size_t>(cluster)].openZoom >
                                               layout.clusters[group - 1].openZoom))
          group = static_cast<std::size_t>(cluster) + 1;
      }
    }
    groups[group].push_back(i);
  }
  return groups;
}

void AppendCoverage(std::string& svg, const NetworkModel& network, const PictureLayout& layout,
                    const std::vector<std::vector<std::size_t>>& stationGroups) {
  svg += "<g class=\"coverage\">\n";
  AppendBySquare(svg, layout, stationGroups, [&](std::size_t i) {
    const StationPlace& place = layout.places[i];
    if (place.coverageRadius <= 0) return;
    svg += "<circle class=\"" + TypeClass(network.stations[i]) + "\" data-call=\"" +
           std::string(network.stations[i].record->Callsign.View()) + "\" cx=\"" + Px(place.dot.x) + "\" cy=\"" +
           Px(place.dot.y) + "\" r=\"" + Px(place.coverageRadius) + "\"/>\n";
  });
  svg += "</g>\n";
}

// The class of a link element: "link", then its judgement (and for a mutual
// link its mark), then the station types of its two ends.
std::string LinkClass(const NetworkModel& network, const MapLink& link) {
  std::string cssClass = "link ";
  switch (link.verdict) {
    case LinkVerdict::Mutual: cssClass += "mutual " + MarkClass(link.fromMark); break;
    case LinkVerdict::OneSided: cssClass += "one-sided"; break;
    case LinkVerdict::Mistyped: cssClass += "mistyped"; break;
    case LinkVerdict::PartnerHasNoEntry: cssClass += "no-entry-link"; break;
  }
  // The types of the two ends, each once, so that hiding a type hides its links.
  std::string fromType;
  if (HasEntry(network.stations[link.from])) {
    fromType = " l" + TypeClass(network.stations[link.from]);
    cssClass += fromType;
  }
  if (HasEntry(network.stations[link.to])) {
    const std::string toType = " l" + TypeClass(network.stations[link.to]);
    if (toType != fromType) cssClass += toType;
  }
  return cssClass;
}

void AppendLink(std::string& svg, const NetworkModel& network, const PictureLayout& layout, const MapLink& link) {
  PlanePoint from = layout.places[link.from].dot;
  PlanePoint to = layout.places[link.to].dot;
  const bool arrow = link.verdict == LinkVerdict::OneSided;
  if (arrow) {
    // The arrow's tip ends near the edge of the dot it points to.
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    const double shortening = std::min(kDotRadius + 1, length / 4);
    if (length > 0) {
      to.x -= (to.x - from.x) * shortening / length;
      to.y -= (to.y - from.y) * shortening / length;
    }
  }
  svg += "<line class=\"" + LinkClass(network, link) + "\" data-ends=\"" +
         std::string(network.stations[link.from].record->Callsign.View()) + " " +
         std::string(network.stations[link.to].record->Callsign.View()) + "\" x1=\"" + Px(from.x) + "\" y1=\"" +
         Px(from.y) + "\" x2=\"" + Px(to.x) + "\" y2=\"" + Px(to.y) + "\"";
  if (ToThePanel(layout, link)) {
    // The script moves the map's end of the line with the map.
    if (layout.places[link.from].onMap) svg += " data-map-end=\"1\"";
    if (layout.places[link.to].onMap) svg += " data-map-end=\"2\"";
    if (arrow) svg += " marker-end=\"url(#arrow-fixed)\"";
  } else if (arrow) {
    svg += " marker-end=\"url(#arrow)\"";
  }
  svg += ">";
  AppendTitle(svg, DescribeLink(network, link));
  svg += "</line>\n";
}

void AppendClusters(std::string& svg, const PictureLayout& layout) {
  svg += "<g class=\"clusters\">\n";
  for (const SquareLink& line : layout.squareLinks) {
    const std::string count = FormatNumber(static_cast<std::int64_t>(line.count));
    svg += "<line class=\"cluster square-link\" data-open=\"" + ZoomText(line.openZoom) + "\" x1=\"" +
           Px(line.from.x) + "\" y1=\"" + Px(line.from.y) + "\" x2=\"" + Px(line.to.x) + "\" y2=\"" + Px(line.to.y) +
           "\" stroke-width=\"" + Px(std::min(4.0, 0.8 + 0.5 * std::log2(static_cast<double>(line.count)))) + "\">";
    AppendTitle(svg, line.fromName + " – " + line.toName + ": " + count + (line.count == 1 ? " link" : " links"));
    svg += "</line>\n";
  }
  for (const SquareCluster& cluster : layout.clusters) {
    const std::string count = FormatNumber(static_cast<std::int64_t>(cluster.count));
    svg += "<g class=\"cluster\" data-open=\"" + ZoomText(cluster.openZoom) + "\"><title>" + cluster.name + ": " +
           count + " stations (zoom in to see them)</title><circle cx=\"" + Px(cluster.centre.x) + "\" cy=\"" +
           Px(cluster.centre.y) + "\" r=\"" + Px(ClusterRadius(layout)) + "\"/>";
    AppendText(svg, cluster.centre, "", count);
    svg += "</g>\n";
  }
  svg += "</g>\n";
}

// The side panel's note after a callsign: why the station is not on the map.
std::string NotPlacedReason(const MapStation& station) {
  if (!HasEntry(station)) return "no entry";
  if (station.record->Locator.length == 0) return "no locator";
  return "locator " + Utf8FromCodePage(station.record->Locator.View()) + " not valid";
}

void AppendStation(std::string& svg, const MapStation& station, const StationPlace& place, double labelWidth) {
  const std::string callsign(station.record->Callsign.View());
  svg += "<g class=\"station " + std::string(place.onMap ? "" : "unplaced ") + TypeClass(station) + "\" id=\"st-" +
         callsign + "\"";
  if (place.onMap && place.labelZoom != kNeverShown)
    svg += " data-z=\"" + ZoomText(place.labelZoom) + "\" data-w=\"" + Px(labelWidth) + "\"";
  svg += ">";
  AppendTitle(svg, DescribeStation(station));
  svg += "<circle cx=\"" + Px(place.dot.x) + "\" cy=\"" + Px(place.dot.y) + "\" r=\"" + Px(kDotRadius) + "\"/>";
  if (!place.onMap)
    svg += "<text x=\"" + Px(place.label.x) + "\" y=\"" + Px(place.label.y + kLabelHeight - 3.5) + "\">" +
           Escaped(callsign + "  " + NotPlacedReason(station)) + "</text>";
  svg += "</g>\n";
}

// The callsigns shown at the opening view: those whose zoom is 1, outside the
// crowded squares and inside the map. The script redraws them as the view
// changes; without it they are what the picture shows.
void AppendOpeningLabels(std::string& svg, const NetworkModel& network, const PictureLayout& layout) {
  const MapFrame& frame = layout.frame;
  svg += "<g id=\"labels\" data-gap=\"" + Px(kLabelGap) + "\" data-height=\"" + Px(kLabelHeight) +
         "\" data-baseline=\"" + Px(kLabelBaseline) + "\">\n";
  for (std::size_t i = 0; i < network.stations.size(); ++i) {
    const StationPlace& place = layout.places[i];
    if (!place.onMap || !place.drawn || place.cluster >= 0 || place.labelZoom > 1) continue;
    const double width = LabelWidth(network.stations[i].record->Callsign.View());
    const double top = place.dot.y + kLabelGap;
    if (place.dot.x - width / 2 < frame.left || place.dot.x + width / 2 > frame.left + frame.width ||
        top < frame.top || top + kLabelHeight > frame.top + frame.height)
      continue;
    AppendText(svg, {place.dot.x, top + kLabelBaseline}, TypeClass(network.stations[i]),
               network.stations[i].record->Callsign.View());
  }
  svg += "</g>\n";
}

void AppendControls(std::string& svg, const PictureLayout& layout) {
  const MapFrame& frame = layout.frame;
  double x = frame.left + frame.width - 3 * 28 + 4;
  const double y = frame.top - 32;
  svg += "<g id=\"controls\">\n";
  for (const auto& [action, sign, hint] : {std::tuple{"in", "+", "zoom in (+, wheel, double-click)"},
                                          std::tuple{"out", "\xe2\x88\x92", "zoom out (-, shift double-click)"},
                                          std::tuple{"whole", "\xe2\x8c\x82", "the whole map (0)"}}) {
    svg += std::string("<g class=\"control\" data-act=\"") + action + "\"><title>" + hint + "</title><rect x=\"" +
           Px(x) + "\" y=\"" + Px(y) + "\" width=\"24\" height=\"24\" rx=\"4\"/>";
    AppendText(svg, {x + 12, y + 17}, "", sign);
    svg += "</g>\n";
    x += 28;
  }
  svg += "</g>\n";
}

void AppendLegend(std::string& svg, const PictureLayout& layout) {
  const double x = layout.legend.x;
  double y = layout.legend.y + 11;
  const auto next = [&y] { y += kPanelRowHeight; };
  svg += "<g class=\"legend\">\n";
  AppendText(svg, {x, y}, "legend-heading", "Station types (click to hide)");
  for (int type = 1; type <= 3; ++type) {
    next();
    const std::string number = FormatNumber(type);
    svg += "<g class=\"legend-type\" data-type=\"" + number + "\"><circle class=\"t" + number + "-swatch\" cx=\"" +
           Px(x + kDotRadius) + "\" cy=\"" + Px(y - 4) + "\" r=\"" + Px(kDotRadius) + "\"/>";
    svg += "<text x=\"" + Px(x + 14) + "\" y=\"" + Px(y) + "\">type " + number + "</text></g>\n";
  }
  next();
  next();
  AppendText(svg, {x, y}, "legend-heading", "Links");
  const auto sample = [&](const std::string& cssClass, std::string_view text) {
    next();
    svg += "<line class=\"link-sample " + cssClass + "\" x1=\"" + Px(x) + "\" y1=\"" + Px(y - 4) + "\" x2=\"" +
           Px(x + 28) + "\" y2=\"" + Px(y - 4) + "\" style=\"fill:none;stroke-width:2\"/>";
    AppendText(svg, {x + 36, y}, "", text);
  };
  for (char mark : kMarks) sample(MarkClass(mark), "mutual, " + MarkName(mark));
  sample("one-sided", "one-sided (arrow: no link back)");
  sample("mistyped", "marks differ at the two ends");
  sample("no-entry-link", "to a station without a line");
  svg += "</g>\n";
  AppendText(svg, {layout.panel.x, layout.panel.y + 11}, "panel-heading", "Not placed");
}

}  // namespace

std::string NetworkSvg(const NetworkModel& network, const PictureLayout& layout, std::string_view mapName) {
  const NetworkCounts counts = CountNetwork(network);
  const std::string width = Px(layout.width);
  const std::string height = Px(layout.height);
  const MapFrame& frame = layout.frame;
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height + "\" viewBox=\"0 0 " +
         width + " " + height + "\">\n";
  // The heading names the file without its folders, which mean nothing to
  // whoever receives the picture.
  const std::size_t folderEnd = mapName.find_last_of("/\\");
  const std::string heading =
      "Network of " + Utf8FromCodePage(folderEnd == std::string_view::npos ? mapName : mapName.substr(folderEnd + 1));
  AppendTitle(svg, heading);
  svg += "\n<style>" + std::string(kSvgStyle) + ClusterStyle(layout);
  // Many sound links would hide the map and the faulty ones under a web.
  if (network.links.size() > kManyLinks) svg += ".link.mutual { stroke-width: 0.8; stroke-opacity: 0.35; }\n";
  svg += "</style>\n";
  svg += "<defs><clipPath id=\"map-area\"><rect x=\"" + Px(frame.left) + "\" y=\"" + Px(frame.top) + "\" width=\"" +
         Px(frame.width) + "\" height=\"" + Px(frame.height) + "\"/></clipPath>";
  // The lines to the side panel run over the map and the side, never the title.
  svg += "<clipPath id=\"side-area\"><rect x=\"" + Px(frame.left) + "\" y=\"" + Px(frame.top) + "\" width=\"" +
         Px(layout.width - frame.left) + "\" height=\"" + Px(layout.height - frame.top) + "\"/></clipPath>";
  // The map's arrow is resized by the script as the map zooms; the arrows of
  // the lines to the side panel keep their size.
  for (const std::string_view id : {"arrow", "arrow-fixed"})
    svg += "<marker id=\"" + std::string(id) +
           "\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" markerWidth=\"9\" markerHeight=\"9\" "
           "markerUnits=\"userSpaceOnUse\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" fill=\"#d62728\"/></marker>";
  svg += "</defs>\n";
  svg += "<rect class=\"background\" width=\"" + width + "\" height=\"" + height + "\"/>\n";
  AppendText(svg, {frame.left, frame.top - 22}, "heading", heading);
  AppendText(svg, {frame.left, frame.top - 7}, "subheading",
             FormatNumber(static_cast<std::int64_t>(counts.placed)) + " stations on the map, " +
                 FormatNumber(static_cast<std::int64_t>(counts.notPlaced)) + " not placed, " +
                 FormatNumber(static_cast<std::int64_t>(counts.links)) + " links, " +
                 FormatNumber(static_cast<std::int64_t>(counts.oneSided)) + " one-sided, " +
                 FormatNumber(static_cast<std::int64_t>(counts.mistyped)) + " mistyped");
  AppendControls(svg, layout);
  svg += "<g clip-path=\"url(#map-area)\">\n<rect class=\"sea\" x=\"" + Px(frame.left) + "\" y=\"" + Px(frame.top) +
         "\" width=\"" + Px(frame.width) + "\" height=\"" + Px(frame.height) + "\"/>\n";
  svg += "<g id=\"view\" data-max-zoom=\"" + ZoomText(layout.maxZoom) + "\">\n";
  AppendGrid(svg, layout);
  const std::vector<std::vector<std::size_t>> stationGroups = StationsBySquare(layout);
  AppendCoverage(svg, network, layout, stationGroups);
  svg += "<g class=\"links\">\n";
  AppendBySquare(svg, layout, LinksBySquare(network, layout),
                 [&](std::size_t i) { AppendLink(svg, network, layout, network.links[i]); });
  svg += "</g>\n";
  AppendClusters(svg, layout);
  svg += "<g class=\"stations\">\n";
  AppendBySquare(svg, layout, stationGroups, [&](std::size_t i) {
    AppendStation(svg, network.stations[i], layout.places[i],
                  LabelWidth(network.stations[i].record->Callsign.View()));
  });
  svg += "</g>\n</g>\n</g>\n";
  svg += "<g class=\"links panel-links\" clip-path=\"url(#side-area)\">\n";
  for (const MapLink& link : network.links)
    if (LinkDrawn(layout, link) && ToThePanel(layout, link)) AppendLink(svg, network, layout, link);
  svg += "</g>\n";
  AppendOpeningLabels(svg, network, layout);
  svg += "<g class=\"stations panel\">\n";
  for (std::size_t i = 0; i < network.stations.size(); ++i)
    if (!layout.places[i].onMap) AppendStation(svg, network.stations[i], layout.places[i], 0);
  svg += "</g>\n";
  AppendLegend(svg, layout);
  svg += "<script><![CDATA[" + std::string(kSvgScript) + "]]></script>\n</svg>\n";
  return svg;
}
