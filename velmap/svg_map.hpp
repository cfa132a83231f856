#pragma once
// The map's SVG elements, as both the static picture and the web page hold
// them: the sea, the base map and the grid, what the opening view shows (the
// nodes of its level, their links and the coverage circles), the lines to
// the side panel and the callsigns; and the names and texts both give the
// network's parts.
#include <string>
#include <string_view>
#include <vector>

#include "network_model.hpp"
#include "picture_layout.hpp"

// The link-type marks, blank (no mark) first, in the legend's order.
inline constexpr std::string_view kMarks = " !#$%&@";

// Where the base map comes from, as the picture credits it.
inline constexpr std::string_view kBaseMapCredit = "Base map: Natural Earth";

// A coordinate with one decimal, which is finer than any screen shows at the
// opening view, or with as many as are asked for.
std::string Px(double value, int decimals = 1);

std::string Escaped(std::string_view utf8);

void AppendSvgTitle(std::string& svg, std::string_view utf8);

// A <text> at `at` (on its baseline); `cssClass` may be empty.
void AppendSvgText(std::string& svg, PlanePoint at, std::string_view cssClass, std::string_view utf8);

// "t1" to "t3" by station type; "no-entry" for a station without a line.
std::string TypeClass(const MapStation& station);

// The class of a link of a mark, "mark-none" for the blank.
std::string MarkClass(char mark);

// The class of a link element: "link", then its judgement (and for a mutual
// link its mark), then the station types of its two ends.
std::string LinkClass(const NetworkModel& network, const MapLink& link);

// A link with an end that is not placed runs from the map to the side panel.
bool ToThePanel(const PictureLayout& layout, const MapLink& link);

// The side panel's note after a callsign: why the station is not on the map.
std::string NotPlacedReason(const MapStation& station);

// "Network of NAME": the map file's name without its folders, which mean
// nothing to whoever receives the picture.
std::string PictureHeading(std::string_view mapName);

// The network's counts under the heading.
std::string CountsLine(const NetworkModel& network);

// The heading of the list of faults.
std::string FaultsHeading(const NetworkModel& network, std::size_t skippedLines);

struct LegendLink {
  std::string CssClass;
  std::string Text;
};

// The legend's kinds of link, each with its class.
std::vector<LegendLink> LegendLinks();

// Many sound links would hide the map and the faulty ones under a web: a
// rule that thins them, or nothing.
std::string ManyLinksRule(const NetworkModel& network);

// The clip areas and the arrow head, for a <defs> element.
void AppendMapDefinitions(std::string& svg, const PictureLayout& layout);

// A station's element: its dot, and in the side panel its callsign and note.
void AppendStation(std::string& svg, const MapStation& station, const StationPlace& place);

// The map at its opening view: the sea, the base map and the grid (group
// #view), what the opening level shows (group #live), the lines to the side
// panel and the callsigns (group #labels).
void AppendMap(std::string& svg, const NetworkModel& network, const PictureLayout& layout, int opening);
