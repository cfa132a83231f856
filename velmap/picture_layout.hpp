#pragma once
// Where everything of the picture goes, in pixels of the opening view: the
// map with its grid of locator squares, each station's dot (on the map, or
// as a row of the side panel of stations that are not placed), what the map shows at each level of zoom,
// the legend and the size of the whole picture.
#include <cstdint>
#include <string>
#include <vector>

#include "map_projection.hpp"
#include "marker_levels.hpp"
#include "network_model.hpp"

inline constexpr double kLabelHeight = 14;    // of a label's box; the font is 11 pixels
inline constexpr double kLabelBaseline = 11;  // from the top of the box to the text's baseline
inline constexpr double kLabelGap = 6;        // from a dot's centre to the top of its label
inline constexpr double kPanelRowHeight = 16;
inline constexpr double kDotRadius = 4;
// A dot on the map lies on a grid of this many steps a pixel of the opening
// view: fine enough for the largest zoom, and exact in the script's data.
inline constexpr double kDotsPerPixel = 1000;

struct StationPlace {
  PlanePoint Dot;
  PlanePoint Label;  // the top-left corner of the callsign's box, in the side panel
  bool OnMap = false;
  std::uint32_t Point = 0;    // on the map: its point of the marker levels
  double CoverageRadius = 0;  // in pixels; 0 for none
};

struct GridLine {
  PlanePoint From, To;
};

struct GridName {
  PlanePoint At;  // where the square's name begins, on its baseline
  std::string Name;
};

struct GridLevel {
  double FromZoom = 1;  // the squares of this size show from this zoom on
  std::vector<GridLine> Lines;
  std::vector<GridName> Names;
};

struct PictureLayout {
  double Width = 0, Height = 0;
  MapFrame Frame;
  std::vector<StationPlace> Places;       // one per station of the network
  std::vector<GridLevel> Grid;            // the coarsest first
  std::vector<std::size_t> PointStation;  // of each point of the marker levels: its station
  MarkerLevels Markers;
  double MaxZoom = 1;         // the largest, past the level at which every station of a square has room for its label
  PlanePoint Legend;          // the top-left corner of the legend
  PlanePoint Faults;          // the top-left corner of the faults' heading, when there are any
  std::size_t FaultRows = 0;  // of the list of faults (skipped lines, faulty links) that show at once
  PlanePoint Panel;           // the top-left corner of the side panel's heading
};

// `skippedLines`: the faulty lines of the map file, listed with the faulty links.
PictureLayout LayOutPicture(const NetworkModel& network, std::size_t skippedLines = 0);

// The width of a callsign's label box, in pixels at every zoom.
double LabelWidth(std::string_view callsign);

// The level of the marker levels that a zoom of the opening view shows.
int LevelAtZoom(const PictureLayout& layout, double zoom);

// For every node of the marker levels, the node that shows it at `level`:
// its own when it is shown there, else the marker it is part of; in time
// that grows with the nodes only.
std::vector<std::uint32_t> NodesAtLevel(const PictureLayout& layout, int level);
