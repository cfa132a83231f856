#include "dot_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "meridian_cut.hpp"
#include "picture_texts.hpp"
#include "whole_number.hpp"

namespace {

// A quoted DOT string; a line break becomes the escape that starts a new line.
std::string Quoted(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"' || c == '\\')
      out += '\\', out += c;
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out + "\"";
}

// Graphviz counts points upwards, the picture pixels downwards.
std::string Position(PlanePoint point, double height) {
  char digits[64];
  auto end = std::to_chars(digits, digits + 32, std::round(point.x * 10) / 10, std::chars_format::fixed, 1).ptr;
  *end++ = ',';
  end =
      std::to_chars(end, digits + sizeof digits, std::round((height - point.y) * 10) / 10, std::chars_format::fixed, 1)
          .ptr;
  std::string text = "\"";
  text.append(digits, end);
  return text += "!\"";
}

// A faulty line that was left out is drawn in the colour of its KML style.
constexpr std::string_view kFaultyLineColour = "\"#c2185b\"";

std::string FillColour(const MapStation& station) {
  if (!HasEntry(station)) return std::string(station.skippedLine != nullptr ? kFaultyLineColour : "white");
  switch (station.record->StationType) {
    case 1: return "\"#1f5fbf\"";
    case 2: return "\"#2e8b57\"";
    default: return "\"#8e44ad\"";
  }
}

std::string EdgeStyle(const NetworkModel& network, const MapLink& link) {
  if (ToFaultyLine(network, link)) return "style=dotted, color=" + std::string(kFaultyLineColour) + ", penwidth=2";
  switch (link.verdict) {
    case LinkVerdict::Mutual: return "style=solid";
    case LinkVerdict::OneSided: return "style=dashed, color=red, dir=forward";
    case LinkVerdict::Mistyped: return "style=solid, color=orange, penwidth=2";
    case LinkVerdict::PartnerHasNoEntry: return "style=dotted, color=gray";
  }
  return "";
}

// The graph's places: the picture's, but where a link's shorter way crosses
// the antimeridian, cut open at another meridian (see CutMeridian), so that
// an edge, always one straight line, goes the short way. The stations east
// of the cut then come first, those west of it after them, and the stations
// that are not placed move right by as much as the map grew.
struct GraphPlaces {
  std::vector<PlanePoint> points;  // one per station
  double width = 0;
};

GraphPlaces PlaceInGraph(const NetworkModel& network, const PictureLayout& layout) {
  GraphPlaces graph{{}, layout.width};
  std::vector<double> longitudes;
  for (std::size_t i = 0; i < network.stations.size(); ++i) {
    graph.points.push_back(layout.places[i].dot);
    if (network.stations[i].position) longitudes.push_back(network.stations[i].position->longitude);
  }
  std::vector<LongitudeLink> links;
  for (const MapLink& link : network.links) {
    const auto& from = network.stations[link.from].position;
    const auto& to = network.stations[link.to].position;
    if (from && to) links.push_back({from->longitude, to->longitude});
  }
  const double cut = CutMeridian(std::move(longitudes), links);
  if (cut == 180) return graph;

  const MapFrame& frame = layout.frame;
  const double shift = frame.left - Project(frame, {0, cut}).x;
  const double mapRight = frame.left + frame.width;
  double right = mapRight;
  for (std::size_t i = 0; i < network.stations.size(); ++i) {
    const auto& position = network.stations[i].position;
    if (!position) continue;
    graph.points[i].x += shift + (position->longitude < cut ? WorldWidth(frame) : 0);
    right = std::max(right, graph.points[i].x);
  }
  for (std::size_t i = 0; i < network.stations.size(); ++i)
    if (!network.stations[i].position) graph.points[i].x += right - mapRight;
  graph.width += right - mapRight;
  return graph;
}

}  // namespace

std::string NetworkDot(const NetworkModel& network, const PictureLayout& layout) {
  const GraphPlaces graph = PlaceInGraph(network, layout);
  std::string dot = "graph network {\n";
  dot += "  graph [bb=\"0,0," + FormatNumber(std::llround(graph.width)) + "," +
         FormatNumber(std::llround(layout.height)) + "\"];\n";
  dot += "  node [shape=circle, style=filled, width=0.12, fixedsize=true, fontsize=10];\n";
  for (std::size_t i = 0; i < network.stations.size(); ++i) {
    const MapStation& station = network.stations[i];
    const std::string callsign(station.record->Callsign.View());
    dot += "  " + Quoted(callsign) + " [label=\"\", xlabel=" + Quoted(callsign) +
           ", pos=" + Position(graph.points[i], layout.height) + ", fillcolor=" + FillColour(station) +
           ", tooltip=" + Quoted(DescribeStation(station)) + "];\n";
  }
  for (const MapLink& link : network.links) {
    dot += "  " + Quoted(network.stations[link.from].record->Callsign.View()) + " -- " +
           Quoted(network.stations[link.to].record->Callsign.View()) + " [" + EdgeStyle(network, link) +
           ", tooltip=" + Quoted(DescribeLink(network, link)) + "];\n";
  }
  return dot + "}\n";
}
