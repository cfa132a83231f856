/*
 * Groups the stations whose locator length and rounded centre agree, then divides each such square
 * into a grid of equal tiles with one dot per tile. Sorting an index list, not the stations, lets
 * every dot be stored under its station's original index. The zoom returned is the largest that a
 * square needs, and stays 1 for no stations.
 */
#include "station_squares.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <tuple>

namespace {

// The full extent from edge to edge; the projection below takes half of it to each side of the
// centre.
struct SquareSize {
  double Longitude, Latitude;  // degrees
};

SquareSize SizeOf(std::size_t locatorLength) {
  if (locatorLength >= 6) return {5.0 / 60.0, 2.5 / 60.0};
  if (locatorLength >= 4) return {2, 1};
  return {20, 10};
}

// The share of a square that its tiles take, so that the labels of
// neighbouring squares keep apart.
constexpr double kUsedShare = 0.9;

// Whole millionths of a degree, so that centres differing only by floating-point error still
// compare equal and share one square.
std::int64_t Rounded(double degrees) { return std::llround(degrees * 1e6); }

}  // namespace

SpreadDots SpreadInSquares(const MapFrame& frame, const std::vector<SquareStation>& stations, TileSize tile) {
  SpreadDots spread;
  spread.Dots.resize(stations.size());
  // The stations of one square, in their given order.
  std::vector<std::size_t> order(stations.size());
  std::iota(order.begin(), order.end(), 0);
  using Key = std::tuple<std::size_t, std::int64_t, std::int64_t>;
  std::vector<Key> keys(stations.size());
  for (std::size_t i = 0; i < stations.size(); ++i)
    keys[i] = {stations[i].LocatorLength, Rounded(stations[i].Centre.Latitude), Rounded(stations[i].Centre.Longitude)};
  const auto key = [&keys](std::size_t i) -> const Key& { return keys[i]; };
  // A stable sort keeps stations of equal key in their given order, which settles who gets which
  // tile.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });

  for (std::size_t first = 0; first < order.size();) {
    std::size_t last = first + 1;
    while (last < order.size() && key(order[last]) == key(order[first])) ++last;
    const SquareStation& station = stations[order[first]];
    const SquareSize size = SizeOf(station.LocatorLength);
    // The square moves as one into the frame's turn, even where it holds the antimeridian.
    const double centre = station.Centre.Longitude + FrameShift(frame, station.Centre.Longitude);
    const PlanePoint northWest = ProjectUnwrapped(
        frame, {station.Centre.Latitude + size.Latitude * kUsedShare / 2, centre - size.Longitude * kUsedShare / 2});
    const PlanePoint southEast = ProjectUnwrapped(
        frame, {station.Centre.Latitude - size.Latitude * kUsedShare / 2, centre + size.Longitude * kUsedShare / 2});
    const double width = southEast.X - northWest.X, height = southEast.Y - northWest.Y;
    // The columns that need the least zoom for tiles of the tile size.
    const std::size_t count = last - first;
    std::size_t columns = 1;
    double zoom = HUGE_VAL;
    // Five stations, a 100 by 100 square and 40 by 20 tiles: one column needs zoom 1.0, two need
    // 0.8, three need 1.2, so two win. The width's need only grows with the columns, so once it
    // alone exceeds the best zoom the search can stop.
    for (std::size_t c = 1; c <= count; ++c) {
      const std::size_t rows = (count + c - 1) / c;
      const double needed = std::max(c * tile.Width / width, rows * tile.Height / height);
      if (needed < zoom) {
        zoom = needed;
        columns = c;
      }
      if (c * tile.Width / width > zoom) break;
    }
    zoom = std::max(zoom, 1.0);
    spread.ZoomNeeded = std::max(spread.ZoomNeeded, zoom);
    const std::size_t rows = (count + columns - 1) / columns;
    const double tileWidth = width / static_cast<double>(columns);
    const double tileHeight = height / static_cast<double>(rows);
    for (std::size_t k = 0; k < count; ++k) {
      const double column = static_cast<double>(k % columns), row = static_cast<double>(k / columns);
      // Tiles fill row by row from the north-west; a last row that is not full leaves its right
      // end empty.
      spread.Dots[order[first + k]] = {northWest.X + (column + 0.5) * tileWidth,
                                       northWest.Y + (row + 0.5) * tileHeight};
    }
    first = last;
  }
  return spread;
}
