#include "svg_writer.hpp"

#include <charconv>
#include <cmath>

#include "picture_texts.hpp"
#include "svg_behaviour.hpp"
#include "whole_number.hpp"
#include "xml_text.hpp"

namespace {

constexpr std::string_view kMarks = " !#$%&@";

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

void AppendTitle(std::string& svg, std::string_view utf8) { svg += "<title>" + Escaped(utf8) + "</title>"; }

void AppendText(std::string& svg, PlanePoint at, std::string_view cssClass, std::string_view utf8) {
  svg += "<text";
  if (!cssClass.empty()) svg += " class=\"" + std::string(cssClass) + "\"";
  svg += " x=\"" + Px(at.x) + "\" y=\"" + Px(at.y) + "\">" + Escaped(utf8) + "</text>\n";
}

void AppendGrid(std::string& svg, const PictureLayout& layout) {
  const MapFrame& frame = layout.frame;
  svg += "<rect class=\"sea\" x=\"" + Px(frame.left) + "\" y=\"" + Px(frame.top) + "\" width=\"" + Px(frame.width) +
         "\" height=\"" + Px(frame.height) + "\"/>\n";
  svg += "<g class=\"grid\" clip-path=\"url(#map-area)\">\n";
  for (const GridLine& line : layout.gridLines)
    svg += "<line x1=\"" + Px(line.from.x) + "\" y1=\"" + Px(line.from.y) + "\" x2=\"" + Px(line.to.x) + "\" y2=\"" +
           Px(line.to.y) + "\"/>\n";
  for (const GridName& name : layout.gridNames) AppendText(svg, {name.at.x, name.at.y + 9}, "", name.name);
  svg += "</g>\n";
}

void AppendCoverage(std::string& svg, const NetworkModel& network, const PictureLayout& layout) {
  svg += "<g class=\"coverage\" clip-path=\"url(#map-area)\">\n";
  for (std::size_t i = 0; i < network.stations.size(); ++i) {
    const StationPlace& place = layout.places[i];
    if (!place.onMap || place.coverageRadius <= 0) continue;
    svg += "<circle class=\"" + TypeClass(network.stations[i]) + "\" data-call=\"" +
           std::string(network.stations[i].record->Callsign.View()) + "\" cx=\"" + Px(place.dot.x) + "\" cy=\"" +
           Px(place.dot.y) + "\" r=\"" + Px(place.coverageRadius) + "\"/>\n";
  }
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

void AppendLinks(std::string& svg, const NetworkModel& network, const PictureLayout& layout) {
  svg += "<g class=\"links\">\n";
  for (const MapLink& link : network.links) {
    PlanePoint from = layout.places[link.from].dot;
    PlanePoint to = layout.places[link.to].dot;
    const bool arrow = link.verdict == LinkVerdict::OneSided;
    if (arrow) {
      // The arrow's tip ends at the edge of the dot it points to.
      const double length = std::hypot(to.x - from.x, to.y - from.y);
      const double shortening = kDotRadius + 1;
      if (length > 2 * shortening) {
        to.x -= (to.x - from.x) * shortening / length;
        to.y -= (to.y - from.y) * shortening / length;
      }
    }
    svg += "<line class=\"" + LinkClass(network, link) + "\" data-ends=\"" +
           std::string(network.stations[link.from].record->Callsign.View()) + " " +
           std::string(network.stations[link.to].record->Callsign.View()) + "\" x1=\"" + Px(from.x) + "\" y1=\"" +
           Px(from.y) + "\" x2=\"" + Px(to.x) + "\" y2=\"" + Px(to.y) + "\"";
    if (arrow) svg += " marker-end=\"url(#arrow)\"";
    svg += ">";
    AppendTitle(svg, DescribeLink(network, link));
    svg += "</line>\n";
  }
  svg += "</g>\n";
}

// The side panel's note after a callsign: why the station is not on the map.
std::string NotPlacedReason(const MapStation& station) {
  if (!HasEntry(station)) return "no entry";
  if (station.record->Locator.length == 0) return "no locator";
  return "locator " + Utf8FromCodePage(station.record->Locator.View()) + " not valid";
}

void AppendStation(std::string& svg, const MapStation& station, const StationPlace& place) {
  const std::string callsign(station.record->Callsign.View());
  svg += "<g class=\"station " + std::string(place.onMap ? "" : "unplaced ") + TypeClass(station) +
         (place.labelCrowded ? " crowded" : "") + "\" id=\"st-" +
         callsign + "\" data-call=\"" + callsign + "\">";
  AppendTitle(svg, DescribeStation(station));
  svg += "<circle cx=\"" + Px(place.dot.x) + "\" cy=\"" + Px(place.dot.y) + "\" r=\"" + Px(kDotRadius) + "\"/>";
  const std::string label = place.onMap ? callsign : callsign + "  " + NotPlacedReason(station);
  svg += "<text x=\"" + Px(place.label.x) + "\" y=\"" + Px(place.label.y + kLabelHeight - 2.5) + "\">" +
         Escaped(label) + "</text></g>\n";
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
  svg += "\n<style>" + std::string(kSvgStyle) + "</style>\n";
  svg += "<defs><clipPath id=\"map-area\"><rect x=\"" + Px(frame.left) + "\" y=\"" + Px(frame.top) + "\" width=\"" +
         Px(frame.width) + "\" height=\"" + Px(frame.height) + "\"/></clipPath>";
  svg += "<marker id=\"arrow\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" markerWidth=\"9\" markerHeight=\"9\" "
         "markerUnits=\"userSpaceOnUse\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" fill=\"#d62728\"/></marker>"
         "</defs>\n";
  svg += "<rect class=\"background\" width=\"" + width + "\" height=\"" + height + "\"/>\n";
  AppendText(svg, {frame.left, frame.top - 22}, "heading", heading);
  AppendText(svg, {frame.left, frame.top - 7}, "subheading",
             FormatNumber(static_cast<std::int64_t>(counts.placed)) + " stations on the map, " +
                 FormatNumber(static_cast<std::int64_t>(counts.notPlaced)) + " not placed, " +
                 FormatNumber(static_cast<std::int64_t>(counts.links)) + " links, " +
                 FormatNumber(static_cast<std::int64_t>(counts.oneSided)) + " one-sided, " +
                 FormatNumber(static_cast<std::int64_t>(counts.mistyped)) + " mistyped");
  AppendGrid(svg, layout);
  AppendCoverage(svg, network, layout);
  AppendLinks(svg, network, layout);
  svg += "<g class=\"stations\">\n";
  for (std::size_t i = 0; i < network.stations.size(); ++i) AppendStation(svg, network.stations[i], layout.places[i]);
  svg += "</g>\n";
  AppendLegend(svg, layout);
  svg += "<script><![CDATA[" + std::string(kSvgScript) + "]]></script>\n</svg>\n";
  return svg;
}
