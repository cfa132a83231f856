#pragma once
// Where everything of the picture goes, in pixels: the map with its grid of
// locator squares, each station's dot and label (on the map, or as a row of
// the side panel of stations that are not placed), the legend and the size
// of the whole picture.
#include <string>
#include <vector>

#include "map_projection.hpp"
#include "network_model.hpp"

inline constexpr double kLabelHeight = 12;   // the labels' font size, in pixels
inline constexpr double kPanelRowHeight = 16;
inline constexpr double kDotRadius = 4;

struct StationPlace {
  PlanePoint dot;
  PlanePoint label;          // the top-left corner of the callsign's box
  bool labelCrowded = false;  // no free spot: the callsign shows only when pointed at
  bool onMap = false;
  double coverageRadius = 0;  // in pixels; 0 for none
};

struct GridLine {
  PlanePoint from, to;
};

struct GridName {
  PlanePoint at;  // the top-left corner of the square's name
  std::string name;
};

struct PictureLayout {
  double width = 0, height = 0;
  MapFrame frame;
  std::vector<StationPlace> places;  // one per station of the network
  std::vector<GridLine> gridLines;
  std::vector<GridName> gridNames;
  PlanePoint legend;     // the top-left corner of the legend
  PlanePoint panel;      // the top-left corner of the side panel's heading
};

PictureLayout LayOutPicture(const NetworkModel& network);
