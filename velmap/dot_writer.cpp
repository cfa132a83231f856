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
  auto end = std::to_chars(digits, digits + 32, std::round(point.X * 10) / 10, std::chars_format::fixed, 1).ptr;
  *end++ = ',';
  end =
      std::to_chars(end, digits + sizeof digits, std::round((height - point.Y) * 10) / 10, std::chars_format::fixed, 1)
          .ptr;
  std::string text = "\"";
  text.append(digits, end);
  return text += "!\"";
}

// A faulty line that was left out is drawn in the colour of its KML style.
constexpr std::string_view kFaultyLineColour = "\"#c2185b\"";

std::string FillColour(const MapStation& station) {
  if (!HasEntry(station)) return std::string(station.Skipped != nullptr ? kFaultyLineColour : "white");
  switch (station.Record->StationType) {
    case 1: return "\"#1f5fbf\"";
    case 2: return "\"#2e8b57\"";
    default: return "\"#8e44ad\"";
  }
}

std::string EdgeStyle(const NetworkModel& network, const MapLink& link) {
  if (ToFaultyLine(network, link)) return "style=dotted, color=" + std::string(kFaultyLineColour) + ", penwidth=2";
  switch (link.Verdict) {
    case LinkVerdict::Mutual: return "style=solid";
    case LinkVerdict::OneSided: return "style=dashed, color=red, dir=forward";
    case LinkVerdict::Mistyped: return "style=solid, color=orange, penwidth=2";
    case LinkVerdict::PartnerHasNoEntry: return "style=dotted, color=gray";
  }
  return "";
}

// The graph's places: the picture's, but where a link's shorter way crosses
// the seam of the picture's turn of the world, cut open at another meridian
// (see CutMeridian), so that an edge, always one straight line, goes the
// short way. The stations east of the cut then come first, those west of it
// after them, and the stations that are not placed move right by as much as
// the map grew.
struct GraphPlaces {
  std::vector<PlanePoint> Points;  // one per station
  double Width = 0;
};

GraphPlaces PlaceInGraph(const NetworkModel& network, const PictureLayout& layout) {
  const MapFrame& frame = layout.Frame;
  const auto frameLongitude = [&](double longitude) { return longitude + FrameShift(frame, longitude); };
  GraphPlaces graph{{}, layout.Width};
  std::vector<double> longitudes;
  for (std::size_t i = 0; i < network.Stations.size(); ++i) {
    graph.Points.push_back(layout.Places[i].Dot);
    if (network.Stations[i].Position) longitudes.push_back(network.Stations[i].Position->Longitude);
  }
  std::vector<LongitudeLink> links;
  bool seamCrossed = false;
  for (const MapLink& link : network.Links) {
    const auto& from = network.Stations[link.From].Position;
    const auto& to = network.Stations[link.To].Position;
    if (!from || !to) continue;
    links.push_back({from->Longitude, to->Longitude});
    seamCrossed = seamCrossed || std::abs(frameLongitude(from->Longitude) - frameLongitude(to->Longitude)) > 180;
  }
  if (!seamCrossed) return graph;
  const double cut = frameLongitude(CutMeridian(std::move(longitudes), links));

  const double shift = frame.Left - ProjectUnwrapped(frame, {0, cut}).X;
  const double mapRight = frame.Left + frame.Width;
  double right = mapRight;
  for (std::size_t i = 0; i < network.Stations.size(); ++i) {
    const auto& position = network.Stations[i].Position;
    if (!position) continue;
    graph.Points[i].X += shift + (frameLongitude(position->Longitude) < cut ? WorldWidth(frame) : 0);
    right = std::max(right, graph.Points[i].X);
  }
  for (std::size_t i = 0; i < network.Stations.size(); ++i)
    if (!network.Stations[i].Position) graph.Points[i].X += right - mapRight;
  graph.Width += right - mapRight;
  return graph;
}

}  // namespace

std::string NetworkDot(const NetworkModel& network, const PictureLayout& layout) {
  const GraphPlaces graph = PlaceInGraph(network, layout);
  std::string dot = "graph network {\n";
  dot += "  graph [bb=\"0,0," + FormatNumber(std::llround(graph.Width)) + "," +
         FormatNumber(std::llround(layout.Height)) + "\"];\n";
  dot += "  node [shape=circle, style=filled, width=0.12, fixedsize=true, fontsize=10];\n";
  for (std::size_t i = 0; i < network.Stations.size(); ++i) {
    const MapStation& station = network.Stations[i];
    const std::string callsign(station.Record->Callsign.View());
    dot += "  " + Quoted(callsign) + " [label=\"\", xlabel=" + Quoted(callsign) +
           ", pos=" + Position(graph.Points[i], layout.Height) + ", fillcolor=" + FillColour(station) +
           ", tooltip=" + Quoted(DescribeStation(station)) + "];\n";
  }
  for (const MapLink& link : network.Links) {
    dot += "  " + Quoted(network.Stations[link.From].Record->Callsign.View()) + " -- " +
           Quoted(network.Stations[link.To].Record->Callsign.View()) + " [" + EdgeStyle(network, link) +
           ", tooltip=" + Quoted(DescribeLink(network, link)) + "];\n";
  }
  return dot + "}\n";
}
