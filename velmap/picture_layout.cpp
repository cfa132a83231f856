#include "picture_layout.hpp"

#include <algorithm>
#include <cmath>

#include "label_nudging.hpp"

namespace {

constexpr double kMargin = 20;
constexpr double kHeaderHeight = 40;  // the title above the map
constexpr double kMapMaxWidth = 960;
constexpr double kMapMaxHeight = 720;
constexpr double kSideWidth = 260;
constexpr double kCharacterWidth = 6.8;  // an average glyph of the labels' font
// The legend's rows: two headings, three station types, an empty row, seven
// link marks and the three kinds of faulty link.
constexpr int kLegendRows = 16;
// Below this width in pixels a 4-character square's name no longer fits; the
// grid then shows the 2-character fields.
constexpr double kSmallestNamedSquare = 34;
constexpr double kGridNameHeight = 14;

struct GridStep {
  double longitude, latitude;
};

// A square's name for the grid: field letters, then square digits when the
// step is that of the 4-character squares.
std::string SquareName(double west, double south, GridStep step) {
  const int column = static_cast<int>(std::floor((west + 180) / 20));
  const int row = static_cast<int>(std::floor((south + 90) / 10));
  std::string name{static_cast<char>('A' + column), static_cast<char>('A' + row)};
  if (step.longitude < 20) {
    name.push_back(static_cast<char>('0' + static_cast<int>(std::floor(std::fmod(west + 180, 20) / 2))));
    name.push_back(static_cast<char>('0' + static_cast<int>(std::floor(std::fmod(south + 90, 10)))));
  }
  return name;
}

double LabelWidth(std::size_t characters) { return static_cast<double>(characters) * kCharacterWidth; }

void LayOutGrid(PictureLayout& layout) {
  const MapFrame& frame = layout.frame;
  GridStep step{2, 1};
  if (step.longitude * frame.longitudeScale * frame.pixelsPerDegree < kSmallestNamedSquare)
    step = {20, 10};
  const double firstWest = std::max(-180.0, std::floor(frame.west / step.longitude) * step.longitude);
  const double firstSouth = std::max(-90.0, std::floor(frame.south / step.latitude) * step.latitude);
  const double lastEast = std::min(180.0, frame.east);
  const double lastNorth = std::min(90.0, frame.north);
  const double top = frame.top, bottom = frame.top + frame.height;
  const double left = frame.left, right = frame.left + frame.width;

  for (double west = firstWest; west < lastEast; west += step.longitude) {
    const double x = Project(frame, {0, west}).x;
    if (x > left) layout.gridLines.push_back({{x, top}, {x, bottom}});
    // A square is named in the top-left corner of its visible part, when
    // that part has room for the name.
    for (double south = firstSouth; south < lastNorth; south += step.latitude) {
      const PlanePoint northWest = Project(frame, {south + step.latitude, west});
      const PlanePoint southEast = Project(frame, {south, west + step.longitude});
      const PlanePoint corner{std::max(northWest.x, left), std::max(northWest.y, top)};
      if (std::min(southEast.x, right) - corner.x >= kSmallestNamedSquare &&
          std::min(southEast.y, bottom) - corner.y >= kGridNameHeight)
        layout.gridNames.push_back({{corner.x + 3, corner.y + 2}, SquareName(west, south, step)});
    }
  }
  for (double south = firstSouth + step.latitude; south < lastNorth; south += step.latitude) {
    const double y = Project(frame, {south, 0}).y;
    if (y < bottom) layout.gridLines.push_back({{left, y}, {right, y}});
  }
}

}  // namespace

PictureLayout LayOutPicture(const NetworkModel& network) {
  PictureLayout layout;
  std::vector<GeoPosition> positions;
  for (const MapStation& station : network.stations)
    if (station.position) positions.push_back(*station.position);
  layout.frame = FitFrame(positions, kMargin, kMargin + kHeaderHeight, kMapMaxWidth, kMapMaxHeight);
  LayOutGrid(layout);

  const double sideLeft = layout.frame.left + layout.frame.width + kMargin;
  layout.legend = {sideLeft, layout.frame.top};
  layout.panel = {sideLeft, layout.frame.top + (kLegendRows + 1) * kPanelRowHeight};

  std::vector<LabelRequest> labels;
  std::vector<std::size_t> labelOwners;
  double panelRow = 1.6;  // the rows start below the panel's heading
  layout.places.resize(network.stations.size());
  for (std::size_t i = 0; i < network.stations.size(); ++i) {
    const MapStation& station = network.stations[i];
    StationPlace& place = layout.places[i];
    const double labelWidth = LabelWidth(station.record->Callsign.length);
    if (station.position) {
      place.onMap = true;
      place.dot = Project(layout.frame, *station.position);
      place.coverageRadius = KilometresToPixels(layout.frame, station.record->Radius);
      labels.push_back({place.dot, labelWidth});
      labelOwners.push_back(i);
    } else {
      place.dot = {layout.panel.x + kDotRadius, layout.panel.y + panelRow * kPanelRowHeight};
      place.label = {place.dot.x + 2 * kDotRadius, place.dot.y - kLabelHeight / 2};
      panelRow += 1;
    }
  }
  const std::vector<LabelSpot> spots = NudgeLabels(labels, kLabelHeight);
  for (std::size_t i = 0; i < spots.size(); ++i) {
    layout.places[labelOwners[i]].label = spots[i].corner;
    layout.places[labelOwners[i]].labelCrowded = spots[i].crowded;
  }

  layout.width = sideLeft + kSideWidth + kMargin;
  layout.height = std::max(layout.frame.top + layout.frame.height, layout.panel.y + panelRow * kPanelRowHeight) + kMargin;
  layout.width = std::ceil(layout.width);
  layout.height = std::ceil(layout.height);
  return layout;
}
