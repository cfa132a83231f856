#include "dot_writer.hpp"

#include <charconv>
#include <cmath>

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
  end = std::to_chars(end, digits + sizeof digits, std::round((height - point.y) * 10) / 10,
                      std::chars_format::fixed, 1).ptr;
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

}  // namespace

std::string NetworkDot(const NetworkModel& network, const PictureLayout& layout) {
  std::string dot = "graph network {\n";
  dot += "  graph [bb=\"0,0," + FormatNumber(std::llround(layout.width)) + "," +
         FormatNumber(std::llround(layout.height)) + "\"];\n";
  dot += "  node [shape=circle, style=filled, width=0.12, fixedsize=true, fontsize=10];\n";
  for (std::size_t i = 0; i < network.stations.size(); ++i) {
    const MapStation& station = network.stations[i];
    const std::string callsign(station.record->Callsign.View());
    dot += "  " + Quoted(callsign) + " [label=\"\", xlabel=" + Quoted(callsign) +
           ", pos=" + Position(layout.places[i].dot, layout.height) + ", fillcolor=" + FillColour(station) +
           ", tooltip=" + Quoted(DescribeStation(station)) + "];\n";
  }
  for (const MapLink& link : network.links) {
    dot += "  " + Quoted(network.stations[link.from].record->Callsign.View()) + " -- " +
           Quoted(network.stations[link.to].record->Callsign.View()) + " [" + EdgeStyle(network, link) +
           ", tooltip=" + Quoted(DescribeLink(network, link)) + "];\n";
  }
  return dot + "}\n";
}
