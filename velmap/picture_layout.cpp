#include "picture_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "station_squares.hpp"

namespace {

constexpr double kMargin = 20;
constexpr double kHeaderHeight = 40;  // the title above the map
constexpr double kMapMaxWidth = 960;
constexpr double kMapMaxHeight = 720;
constexpr double kSideWidth = 260;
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

bool IsFaulty(const MapLink& link) { return link.verdict != LinkVerdict::Mutual; }

}  // namespace

// The width of a callsign in the labels' font (11 pixels), from its glyphs'
// advances with some room to spare, so that a browser's own rendering of it
// stays inside the box that keeps the labels apart.
double LabelWidth(std::string_view callsign) {
  // Advances in thousandths of an em of the capitals A to Z.
  static constexpr int kCapitals[26] = {684, 686, 698, 770, 632, 575, 775, 752, 295, 295, 656, 557, 863,
                                        748, 787, 603, 787, 695, 635, 611, 732, 684, 989, 685, 611, 685};
  constexpr double kFontSize = 11, kRoom = 1.1, kPadding = 4;
  double ems = 0;
  for (const char c : callsign) ems += (c >= 'A' && c <= 'Z' ? kCapitals[c - 'A'] : 700) / 1000.0;
  return ems * kFontSize * kRoom + kPadding;
}

namespace {

// The grid of squares of one size, shown from `zoom` on: the lines, and each
// square's name in the top-left corner of its visible part, when that part
// has room for the name at that zoom.
GridLevel LayOutGrid(const MapFrame& frame, GridStep step, double zoom) {
  GridLevel level;
  level.fromZoom = zoom;
  const double firstWest = std::max(-180.0, std::floor(frame.west / step.longitude) * step.longitude);
  const double firstSouth = std::max(-90.0, std::floor(frame.south / step.latitude) * step.latitude);
  const double lastEast = std::min(180.0, frame.east);
  const double lastNorth = std::min(90.0, frame.north);
  const double top = frame.top, bottom = frame.top + frame.height;
  const double left = frame.left, right = frame.left + frame.width;

  for (double west = firstWest; west < lastEast; west += step.longitude) {
    const double x = Project(frame, {0, west}).x;
    if (x > left) level.lines.push_back({{x, top}, {x, bottom}});
    for (double south = firstSouth; south < lastNorth; south += step.latitude) {
      const PlanePoint northWest = Project(frame, {south + step.latitude, west});
      const PlanePoint southEast = Project(frame, {south, west + step.longitude});
      const PlanePoint corner{std::max(northWest.x, left), std::max(northWest.y, top)};
      if ((std::min(southEast.x, right) - corner.x) * zoom >= kSmallestNamedSquare &&
          (std::min(southEast.y, bottom) - corner.y) * zoom >= kGridNameHeight)
        level.names.push_back({{corner.x + 3 / zoom, corner.y + 11 / zoom}, SquareName(west, south, step)});
    }
  }
  for (double south = firstSouth + step.latitude; south < lastNorth; south += step.latitude) {
    const double y = Project(frame, {south, 0}).y;
    if (y < bottom) level.lines.push_back({{left, y}, {right, y}});
  }
  return level;
}

// The 6-character squares inside the 4-character squares that hold stations
// with such locators, as lines only, from the zoom at which they are wide
// enough to tell apart. A line runs on through neighbouring squares of the
// same row or column.
void LayOutSubsquares(PictureLayout& layout, const std::vector<SquareStation>& stations) {
  const MapFrame& frame = layout.frame;
  constexpr double kSubsquareLongitude = 5.0 / 60, kSubsquareLatitude = 2.5 / 60, kLeastWidth = 24;
  constexpr int kPerSide = 24;                       // subsquares along each side of a square
  std::vector<std::pair<int, int>> byRow, byColumn;  // (row, column) and (column, row) of the squares
  for (const SquareStation& station : stations) {
    if (station.locatorLength != 6) continue;
    const auto column = static_cast<int>(std::floor((station.centre.longitude + 180) / 2));
    const auto row = static_cast<int>(std::floor(station.centre.latitude + 90));
    byRow.emplace_back(row, column);
    byColumn.emplace_back(column, row);
  }
  if (byRow.empty()) return;
  for (auto* squares : {&byRow, &byColumn}) {
    std::sort(squares->begin(), squares->end());
    squares->erase(std::unique(squares->begin(), squares->end()), squares->end());
  }
  GridLevel level;
  level.fromZoom = std::max(1.0, kLeastWidth / (kSubsquareLongitude * frame.longitudeScale * frame.pixelsPerDegree));
  // Runs of squares side by side: horizontal lines along a row, vertical ones down a column.
  const auto runs = [](const std::vector<std::pair<int, int>>& squares, auto addRun) {
    for (std::size_t first = 0; first < squares.size();) {
      std::size_t last = first;
      while (last + 1 < squares.size() && squares[last + 1].first == squares[first].first &&
             squares[last + 1].second == squares[last].second + 1)
        ++last;
      addRun(squares[first].first, squares[first].second, squares[last].second);
      first = last + 1;
    }
  };
  runs(byRow, [&](int row, int firstColumn, int lastColumn) {
    const double left = Project(frame, {0, firstColumn * 2.0 - 180}).x;
    const double right = Project(frame, {0, lastColumn * 2.0 - 178}).x;
    for (int k = 1; k < kPerSide; ++k) {
      const double y = Project(frame, {row - 90.0 + k * kSubsquareLatitude, 0}).y;
      level.lines.push_back({{left, y}, {right, y}});
    }
  });
  runs(byColumn, [&](int column, int firstRow, int lastRow) {
    const double bottom = Project(frame, {firstRow - 90.0, 0}).y;
    const double top = Project(frame, {lastRow - 89.0, 0}).y;
    for (int k = 1; k < kPerSide; ++k) {
      const double x = Project(frame, {0, column * 2.0 - 180 + k * kSubsquareLongitude}).x;
      level.lines.push_back({{x, top}, {x, bottom}});
    }
  });
  layout.grid.push_back(std::move(level));
}

// The 4-character squares when their names fit at the opening view; else the
// fields, and the squares from the zoom at which their names fit, unless the
// map holds too many of them.
void LayOutGrids(PictureLayout& layout) {
  const MapFrame& frame = layout.frame;
  constexpr GridStep kSquares{2, 1}, kFields{20, 10};
  constexpr double kMostSquares = 4000;
  const double squareZoom = kSmallestNamedSquare / (kSquares.longitude * frame.longitudeScale * frame.pixelsPerDegree);
  if (squareZoom <= 1) {
    layout.grid.push_back(LayOutGrid(frame, kSquares, 1));
    return;
  }
  layout.grid.push_back(LayOutGrid(frame, kFields, 1));
  if ((frame.east - frame.west) / kSquares.longitude * (frame.north - frame.south) / kSquares.latitude <= kMostSquares)
    layout.grid.push_back(LayOutGrid(frame, kSquares, squareZoom));
}

}  // namespace

namespace {

// The map's frame, fitted to the placed stations, and its grids; returns
// the placed stations as the squares know them, in the order of the marker
// levels' points.
std::vector<SquareStation> LayOutMap(PictureLayout& layout, const NetworkModel& network) {
  std::vector<GeoPosition> positions;
  std::vector<SquareStation> squareStations;
  for (std::size_t i = 0; i < network.stations.size(); ++i) {
    const MapStation& station = network.stations[i];
    if (!station.position) continue;
    positions.push_back(*station.position);
    squareStations.push_back({*station.position, station.record->Locator.Length});
    layout.pointStation.push_back(i);
  }
  layout.frame = FitFrame(positions, kMargin, kMargin + kHeaderHeight, kMapMaxWidth, kMapMaxHeight);
  LayOutGrids(layout);
  LayOutSubsquares(layout, squareStations);
  return squareStations;
}

// Right of the map: the legend, the list of faults below it (a few rows
// that scroll) and the side panel of the stations that are not placed, a row
// each. Returns the panel's rows' height, in rows.
double LayOutSide(PictureLayout& layout, const NetworkModel& network, std::size_t skippedLines) {
  const double sideLeft = layout.frame.left + layout.frame.width + kMargin;
  layout.legend = {sideLeft, layout.frame.top};
  constexpr std::size_t kFaultRowsShown = 8;
  std::size_t faulty = skippedLines;
  for (const MapLink& link : network.links) faulty += IsFaulty(link) ? 1 : 0;
  layout.faults = {sideLeft, layout.frame.top + (kLegendRows + 1) * kPanelRowHeight};
  layout.faultRows = std::min(faulty, kFaultRowsShown);
  const double faultsHeight = faulty == 0 ? 0 : (static_cast<double>(layout.faultRows) + 2) * kPanelRowHeight;
  layout.panel = {sideLeft, layout.faults.y + faultsHeight};

  double panelRow = 1.6;  // the rows start below the panel's heading
  layout.places.resize(network.stations.size());
  for (std::size_t i = 0; i < network.stations.size(); ++i) {
    StationPlace& place = layout.places[i];
    if (network.stations[i].position) continue;
    place.dot = {layout.panel.x + kDotRadius, layout.panel.y + panelRow * kPanelRowHeight};
    place.label = {place.dot.x + 2 * kDotRadius, place.dot.y - kLabelHeight / 2};
    panelRow += 1;
  }
  return panelRow;
}

// The order in which the marker levels take the points: stations with a
// faulty link come first, so that they stay in sight as the markers' places
// and keep their callsigns; the rest follow a curve through the map that
// keeps neighbours together (the bits of the two coordinates interleaved),
// so that the work on the levels walks the map from place to place instead
// of jumping about it.
std::vector<std::uint32_t> MarkerPriority(const PictureLayout& layout, const NetworkModel& network,
                                          const std::vector<MarkedPoint>& points) {
  const std::vector<std::size_t>& onMap = layout.pointStation;
  std::vector<bool> faultyEnd(network.stations.size(), false);
  for (const MapLink& link : network.links)
    if (IsFaulty(link)) faultyEnd[link.from] = faultyEnd[link.to] = true;
  std::vector<std::uint32_t> priority(onMap.size());
  std::vector<std::uint64_t> order(onMap.size());
  for (std::size_t k = 0; k < onMap.size(); ++k) {
    const auto cell = [](double pixels) { return static_cast<std::uint64_t>(std::clamp(pixels * 32, 0.0, 65535.0)); };
    std::uint64_t code = 0;
    const std::uint64_t x = cell(points[k].dot.x), y = cell(points[k].dot.y);
    for (int bit = 0; bit < 16; ++bit) code |= ((x >> bit) & 1) << (2 * bit) | ((y >> bit) & 1) << (2 * bit + 1);
    order[k] = (faultyEnd[onMap[k]] ? 0 : std::uint64_t{1} << 40) | code;
    priority[k] = static_cast<std::uint32_t>(k);
  }
  std::stable_sort(priority.begin(), priority.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return order[a] < order[b]; });
  return priority;
}

// Each placed station's dot, spread about its square's centre, and the
// marker levels from the one at which every station of a square has room
// for its callsign down.
void LayOutMarkers(PictureLayout& layout, const NetworkModel& network,
                   const std::vector<SquareStation>& squareStations) {
  const std::vector<std::size_t>& onMap = layout.pointStation;
  std::vector<MarkedPoint> points(onMap.size());
  double widest = 0;
  for (std::size_t k = 0; k < onMap.size(); ++k) {
    points[k].labelWidth = LabelWidth(network.stations[onMap[k]].record->Callsign.View());
    widest = std::max(widest, points[k].labelWidth);
  }
  const TileSize tile{widest + 4, kDotRadius + 1 + kLabelGap + kLabelHeight + 2};
  const SpreadDots spread = SpreadInSquares(layout.frame, squareStations, tile);
  const int top = kLevelsBelowOpening + static_cast<int>(std::ceil(std::log2(std::max(spread.zoomNeeded, 4.0)) - 1e-9));
  // Zooming past the top level only moves the stations, which then all stand alone, further apart.
  layout.maxZoom = 4 * LevelZoom(top);

  for (std::size_t k = 0; k < onMap.size(); ++k) {
    StationPlace& place = layout.places[onMap[k]];
    place.onMap = true;
    place.point = static_cast<std::uint32_t>(k);
    // On the grid of the coordinates the script is given, so that the
    // script's dots keep apart exactly as the levels were made.
    place.dot = {std::round(spread.dots[k].x * kDotsPerPixel) / kDotsPerPixel,
                 std::round(spread.dots[k].y * kDotsPerPixel) / kDotsPerPixel};
    place.coverageRadius = KilometresToPixels(layout.frame, network.stations[onMap[k]].record->Radius);
    points[k].dot = place.dot;
  }
  layout.markers = BuildMarkerLevels(points, MarkerPriority(layout, network, points), top,
                                     {kDotRadius + 1, kLabelGap, kLabelHeight});
}

}  // namespace

PictureLayout LayOutPicture(const NetworkModel& network, std::size_t skippedLines) {
  PictureLayout layout;
  const std::vector<SquareStation> squareStations = LayOutMap(layout, network);
  const double panelRows = LayOutSide(layout, network, skippedLines);
  LayOutMarkers(layout, network, squareStations);
  layout.width = std::ceil(layout.legend.x + kSideWidth + kMargin);
  layout.height = std::ceil(
      std::max(layout.frame.top + layout.frame.height, layout.panel.y + panelRows * kPanelRowHeight) + kMargin);
  return layout;
}

int LevelAtZoom(const PictureLayout& layout, double zoom) {
  const int level = static_cast<int>(std::floor(std::log2(zoom) + 1e-9)) + kLevelsBelowOpening;
  return std::clamp(level, 0, layout.markers.top);
}

std::vector<std::uint32_t> NodesAtLevel(const PictureLayout& layout, int level) {
  // A marker comes after the nodes it takes in, so its own node is known first.
  const std::vector<MarkerNode>& nodes = layout.markers.nodes;
  std::vector<std::uint32_t> shown(nodes.size());
  for (std::size_t node = nodes.size(); node-- > 0;)
    shown[node] = nodes[node].low <= level ? static_cast<std::uint32_t>(node)
                                           : shown[static_cast<std::size_t>(nodes[node].parent)];
  return shown;
}
