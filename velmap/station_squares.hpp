#pragma once
// Where the stations' dots go inside their locator squares. A locator names
// a square, not a point: stations of the same square share its centre, so
// each gets a tile of its own in the square, a dot at the tile's top and room
// below for its label. Zoomed in so far that the
// tiles are as large as a label, every callsign of the square fits.
#include <cstddef>
#include <vector>

#include "map_projection.hpp"

struct SquareStation {
  GeoPosition centre;          // of its locator's square
  std::size_t locatorLength = 6;  // 2, 4 or 6: the square's size
};

struct TileSize {
  double width = 0, height = 0;  // in screen pixels: a label's box with its dot above
  double dotOffset = 0;          // from the tile's top to the dot, in screen pixels
};

struct SpreadDots {
  std::vector<PlanePoint> dots;  // one per station, at the opening zoom
  double zoomNeeded = 1;         // at which every square's tiles are of the tile size
};

SpreadDots SpreadInSquares(const MapFrame& frame, const std::vector<SquareStation>& stations, TileSize tile);
