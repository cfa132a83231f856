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
  double Longitude, Latitude;
};

// A square's name for the grid: field letters, then square digits when the
// step is that of the 4-character squares.
std::string SquareName(double west, double south, GridStep step) {
  west -= 360 * std::floor((west + 180) / 360);
  const int column = static_cast<int>(std::floor((west + 180) / 20));
  const int row = static_cast<int>(std::floor((south + 90) / 10));
  std::string name{static_cast<char>('A' + column), static_cast<char>('A' + row)};
  if (step.Longitude < 20) {
    name.push_back(static_cast<char>('0' + static_cast<int>(std::floor(std::fmod(west + 180, 20) / 2))));
    name.push_back(static_cast<char>('0' + static_cast<int>(std::floor(std::fmod(south + 90, 10)))));
  }
  return name;
}

bool IsFaulty(const MapLink& link) { return link.Verdict != LinkVerdict::Mutual; }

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
  level.FromZoom = zoom;
  // One turn of the world about the frame's middle, which may run over the antimeridian.
  const double middle = (frame.West + frame.East) / 2;
  const double firstWest = std::max(middle - 180, std::floor(frame.West / step.Longitude) * step.Longitude);
  const double firstSouth = std::max(-90.0, std::floor(frame.South / step.Latitude) * step.Latitude);
  const double lastEast = std::min(middle + 180, frame.East);
  const double lastNorth = std::min(90.0, frame.North);
  const double top = frame.Top, bottom = frame.Top + frame.Height;
  const double left = frame.Left, right = frame.Left + frame.Width;

  for (double west = firstWest; west < lastEast; west += step.Longitude) {
    const double x = ProjectUnwrapped(frame, {0, west}).X;
    if (x > left) level.Lines.push_back({{x, top}, {x, bottom}});
    for (double south = firstSouth; south < lastNorth; south += step.Latitude) {
      const PlanePoint northWest = ProjectUnwrapped(frame, {south + step.Latitude, west});
      const PlanePoint southEast = ProjectUnwrapped(frame, {south, west + step.Longitude});
      const PlanePoint corner{std::max(northWest.X, left), std::max(northWest.Y, top)};
      if ((std::min(southEast.X, right) - corner.X) * zoom >= kSmallestNamedSquare &&
          (std::min(southEast.Y, bottom) - corner.Y) * zoom >= kGridNameHeight)
        level.Names.push_back({{corner.X + 3 / zoom, corner.Y + 11 / zoom}, SquareName(west, south, step)});
    }
  }
  for (double south = firstSouth + step.Latitude; south < lastNorth; south += step.Latitude) {
    const double y = Project(frame, {south, 0}).Y;
    if (y < bottom) level.Lines.push_back({{left, y}, {right, y}});
  }
  return level;
}

// The 6-character squares inside the 4-character squares that hold stations
// with such locators, as lines only, from the zoom at which they are wide
// enough to tell apart. A line runs on through neighbouring squares of the
// same row or column.
void LayOutSubsquares(PictureLayout& layout, const std::vector<SquareStation>& stations) {
  const MapFrame& frame = layout.Frame;
  constexpr double kSubsquareLongitude = 5.0 / 60, kSubsquareLatitude = 2.5 / 60, kLeastWidth = 24;
  constexpr int kPerSide = 24;                       // subsquares along each side of a square
  std::vector<std::pair<int, int>> byRow, byColumn;  // (row, column) and (column, row) of the squares
  for (const SquareStation& station : stations) {
    if (station.LocatorLength != 6) continue;
    const auto column = static_cast<int>(std::floor((station.Centre.Longitude + 180) / 2));
    const auto row = static_cast<int>(std::floor(station.Centre.Latitude + 90));
    byRow.emplace_back(row, column);
    byColumn.emplace_back(column, row);
  }
  if (byRow.empty()) return;
  for (auto* squares : {&byRow, &byColumn}) {
    std::sort(squares->begin(), squares->end());
    squares->erase(std::unique(squares->begin(), squares->end()), squares->end());
  }
  GridLevel level;
  level.FromZoom = std::max(1.0, kLeastWidth / (kSubsquareLongitude * frame.LongitudeScale * frame.PixelsPerDegree));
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
    const double west = firstColumn * 2.0 - 180, shift = FrameShift(frame, west);
    const double left = ProjectUnwrapped(frame, {0, west + shift}).X;
    const double right = ProjectUnwrapped(frame, {0, lastColumn * 2.0 - 178 + shift}).X;
    for (int k = 1; k < kPerSide; ++k) {
      const double y = Project(frame, {row - 90.0 + k * kSubsquareLatitude, 0}).Y;
      level.Lines.push_back({{left, y}, {right, y}});
    }
  });
  runs(byColumn, [&](int column, int firstRow, int lastRow) {
    const double bottom = Project(frame, {firstRow - 90.0, 0}).Y;
    const double top = Project(frame, {lastRow - 89.0, 0}).Y;
    for (int k = 1; k < kPerSide; ++k) {
      const double x = Project(frame, {0, column * 2.0 - 180 + k * kSubsquareLongitude}).X;
      level.Lines.push_back({{x, top}, {x, bottom}});
    }
  });
  layout.Grid.push_back(std::move(level));
}

// The 4-character squares when their names fit at the opening view; else the
// fields, and the squares from the zoom at which their names fit, unless the
// map holds too many of them.
void LayOutGrids(PictureLayout& layout) {
  const MapFrame& frame = layout.Frame;
  constexpr GridStep kSquares{2, 1}, kFields{20, 10};
  constexpr double kMostSquares = 4000;
  const double squareZoom = kSmallestNamedSquare / (kSquares.Longitude * frame.LongitudeScale * frame.PixelsPerDegree);
  if (squareZoom <= 1) {
    layout.Grid.push_back(LayOutGrid(frame, kSquares, 1));
    return;
  }
  layout.Grid.push_back(LayOutGrid(frame, kFields, 1));
  if ((frame.East - frame.West) / kSquares.Longitude * (frame.North - frame.South) / kSquares.Latitude <= kMostSquares)
    layout.Grid.push_back(LayOutGrid(frame, kSquares, squareZoom));
}

}  // namespace

namespace {

// The map's frame, fitted to the placed stations, and its grids; returns
// the placed stations as the squares know them, in the order of the marker
// levels' points.
std::vector<SquareStation> LayOutMap(PictureLayout& layout, const NetworkModel& network) {
  std::vector<GeoPosition> positions;
  std::vector<SquareStation> squareStations;
  for (std::size_t i = 0; i < network.Stations.size(); ++i) {
    const MapStation& station = network.Stations[i];
    if (!station.Position) continue;
    positions.push_back(*station.Position);
    squareStations.push_back({*station.Position, station.Record->Locator.Length});
    layout.PointStation.push_back(i);
  }
  layout.Frame = FitFrame(positions, kMargin, kMargin + kHeaderHeight, kMapMaxWidth, kMapMaxHeight);
  LayOutGrids(layout);
  LayOutSubsquares(layout, squareStations);
  return squareStations;
}

// Right of the map: the legend, the list of faults below it (a few rows
// that scroll) and the side panel of the stations that are not placed, a row
// each. Returns the panel's rows' height, in rows.
double LayOutSide(PictureLayout& layout, const NetworkModel& network, std::size_t skippedLines) {
  const double sideLeft = layout.Frame.Left + layout.Frame.Width + kMargin;
  layout.Legend = {sideLeft, layout.Frame.Top};
  constexpr std::size_t kFaultRowsShown = 8;
  std::size_t faulty = skippedLines;
  for (const MapLink& link : network.Links) faulty += IsFaulty(link) ? 1 : 0;
  layout.Faults = {sideLeft, layout.Frame.Top + (kLegendRows + 1) * kPanelRowHeight};
  layout.FaultRows = std::min(faulty, kFaultRowsShown);
  const double faultsHeight = faulty == 0 ? 0 : (static_cast<double>(layout.FaultRows) + 2) * kPanelRowHeight;
  layout.Panel = {sideLeft, layout.Faults.Y + faultsHeight};

  double panelRow = 1.6;  // the rows start below the panel's heading
  layout.Places.resize(network.Stations.size());
  for (std::size_t i = 0; i < network.Stations.size(); ++i) {
    StationPlace& place = layout.Places[i];
    if (network.Stations[i].Position) continue;
    place.Dot = {layout.Panel.X + kDotRadius, layout.Panel.Y + panelRow * kPanelRowHeight};
    place.Label = {place.Dot.X + 2 * kDotRadius, place.Dot.Y - kLabelHeight / 2};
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
  const std::vector<std::size_t>& onMap = layout.PointStation;
  std::vector<bool> faultyEnd(network.Stations.size(), false);
  for (const MapLink& link : network.Links)
    if (IsFaulty(link)) faultyEnd[link.From] = faultyEnd[link.To] = true;
  std::vector<std::uint32_t> priority(onMap.size());
  std::vector<std::uint64_t> order(onMap.size());
  for (std::size_t k = 0; k < onMap.size(); ++k) {
    const auto cell = [](double pixels) { return static_cast<std::uint64_t>(std::clamp(pixels * 32, 0.0, 65535.0)); };
    std::uint64_t code = 0;
    const std::uint64_t x = cell(points[k].Dot.X), y = cell(points[k].Dot.Y);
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
  const std::vector<std::size_t>& onMap = layout.PointStation;
  std::vector<MarkedPoint> points(onMap.size());
  double widest = 0;
  for (std::size_t k = 0; k < onMap.size(); ++k) {
    points[k].LabelWidth = LabelWidth(network.Stations[onMap[k]].Record->Callsign.View());
    widest = std::max(widest, points[k].LabelWidth);
  }
  const TileSize tile{widest + 4, kDotRadius + 1 + kLabelGap + kLabelHeight + 2};
  const SpreadDots spread = SpreadInSquares(layout.Frame, squareStations, tile);
  const int top = kLevelsBelowOpening + static_cast<int>(std::ceil(std::log2(std::max(spread.ZoomNeeded, 4.0)) - 1e-9));
  // Zooming past the top level only moves the stations, which then all stand alone, further apart.
  layout.MaxZoom = 4 * LevelZoom(top);

  for (std::size_t k = 0; k < onMap.size(); ++k) {
    StationPlace& place = layout.Places[onMap[k]];
    place.OnMap = true;
    place.Point = static_cast<std::uint32_t>(k);
    // On the grid of the coordinates the script is given, so that the
    // script's dots keep apart exactly as the levels were made.
    place.Dot = {std::round(spread.Dots[k].X * kDotsPerPixel) / kDotsPerPixel,
                 std::round(spread.Dots[k].Y * kDotsPerPixel) / kDotsPerPixel};
    place.CoverageRadius = KilometresToPixels(layout.Frame, network.Stations[onMap[k]].Record->Radius);
    points[k].Dot = place.Dot;
  }
  layout.Markers = BuildMarkerLevels(points, MarkerPriority(layout, network, points), top,
                                     {kDotRadius + 1, kLabelGap, kLabelHeight});
}

}  // namespace

PictureLayout LayOutPicture(const NetworkModel& network, std::size_t skippedLines) {
  PictureLayout layout;
  const std::vector<SquareStation> squareStations = LayOutMap(layout, network);
  const double panelRows = LayOutSide(layout, network, skippedLines);
  LayOutMarkers(layout, network, squareStations);
  layout.Width = std::ceil(layout.Legend.X + kSideWidth + kMargin);
  layout.Height = std::ceil(
      std::max(layout.Frame.Top + layout.Frame.Height, layout.Panel.Y + panelRows * kPanelRowHeight) + kMargin);
  return layout;
}

int LevelAtZoom(const PictureLayout& layout, double zoom) {
  const int level = static_cast<int>(std::floor(std::log2(zoom) + 1e-9)) + kLevelsBelowOpening;
  return std::clamp(level, 0, layout.Markers.Top);
}

std::vector<std::uint32_t> NodesAtLevel(const PictureLayout& layout, int level) {
  // A marker comes after the nodes it takes in, so its own node is known first.
  const std::vector<MarkerNode>& nodes = layout.Markers.Nodes;
  std::vector<std::uint32_t> shown(nodes.size());
  for (std::size_t node = nodes.size(); node-- > 0;)
    shown[node] = nodes[node].Low <= level ? static_cast<std::uint32_t>(node)
                                           : shown[static_cast<std::size_t>(nodes[node].Parent)];
  return shown;
}
