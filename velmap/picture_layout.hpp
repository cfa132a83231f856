#pragma once
// Where everything of the picture goes, in pixels of the opening view: the
// map with its grid of locator squares, each station's dot with the zoom from
// which its label shows (on the map, or as a row of the side panel of
// stations that are not placed), the crowded squares drawn as one marker,
// the legend and the size of the whole picture.
#include <string>
#include <vector>

#include "map_projection.hpp"
#include "network_model.hpp"
#include "station_squares.hpp"

inline constexpr double kLabelHeight = 14;   // of a label's box; the font is 11 pixels
inline constexpr double kLabelBaseline = 11;  // from the top of the box to the text's baseline
inline constexpr double kLabelGap = 6;       // from a dot's centre to the top of its label
inline constexpr double kPanelRowHeight = 16;
inline constexpr double kDotRadius = 4;
// Above this many stations on the map, those of crowded squares are drawn
// only as their square's marker, unless a faulty link ends at them, so that
// a browser still opens the picture quickly.
inline constexpr std::size_t kMostStationsDrawn = 200'000;

struct StationPlace {
  PlanePoint dot;
  PlanePoint label;           // the top-left corner of the callsign's box, in the side panel
  double labelZoom = 1;       // on the map: the zoom from which the callsign shows
  bool onMap = false;
  bool drawn = true;          // false: counted in its square's marker only
  int cluster = -1;           // the crowded square the station is in, or -1
  double coverageRadius = 0;  // in pixels; 0 for none
};

struct GridLine {
  PlanePoint from, to;
};

struct GridName {
  PlanePoint at;  // where the square's name begins, on its baseline
  std::string name;
};

struct GridLevel {
  double fromZoom = 1;  // the squares of this size show from this zoom on
  std::vector<GridLine> lines;
  std::vector<GridName> names;
};

// A line between two crowded squares' markers, or a marker and a dot, that
// stands for the links between them until both ends show their stations.
struct SquareLink {
  PlanePoint from, to;
  std::size_t count = 0;
  double openZoom = 1;    // from this zoom on the links themselves show
  std::string fromName, toName;  // a square's name or a callsign
};

struct PictureLayout {
  double width = 0, height = 0;
  MapFrame frame;
  std::vector<StationPlace> places;  // one per station of the network
  std::vector<GridLevel> grid;  // the coarsest first
  std::vector<SquareCluster> clusters;
  std::vector<SquareLink> squareLinks;
  double maxZoom = 1;    // at which every station of a square has room for its label
  PlanePoint legend;     // the top-left corner of the legend
  PlanePoint panel;      // the top-left corner of the side panel's heading
  std::size_t stationsNotDrawn = 0;  // placed, but shown only in their square's count
};

PictureLayout LayOutPicture(const NetworkModel& network, std::size_t mostStationsDrawn = kMostStationsDrawn);

// The width of a callsign's label box, in pixels at every zoom.
double LabelWidth(std::string_view callsign);

// The radius of a crowded square's marker, in pixels at every zoom: it fits
// into a 4-character square at the opening view.
double ClusterRadius(const PictureLayout& layout);

// A link is drawn when both its ends are, and a faulty one always.
bool LinkDrawn(const PictureLayout& layout, const MapLink& link);

// The zoom from which a drawn link shows: that of the later of its ends'
// squares to open; faulty links show at every zoom.
double LinkOpenZoom(const PictureLayout& layout, const MapLink& link);

// What the summary adds when stations are drawn only as counts: empty, or
// e.g. "; 950000 stations and 1100000 links shown only as square counts".
std::string AggregationNote(const NetworkModel& network, const PictureLayout& layout);
