#pragma once
// Where the stations' dots go inside their locator squares. A locator names
// a square, not a point: stations of the same square share its centre, so
// each gets a tile of its own, the tiles spread evenly about the centre and a
// dot in the middle of each (a station alone in its square sits at its
// centre). Zoomed in so far that the tiles are as large as a label with its
// dot, every callsign of the square fits.
#include <cstddef>
#include <vector>

#include "map_projection.hpp"

struct SquareStation {
  GeoPosition Centre;             // of its locator's square
  std::size_t LocatorLength = 6;  // 2, 4 or 6: the square's size
};

struct TileSize {
  double Width = 0, Height = 0;  // in screen pixels: a label's box with its dot above
};

struct SpreadDots {
  std::vector<PlanePoint> Dots;  // one per station, at the opening zoom
  double ZoomNeeded = 1;         // at which every square's tiles are of the tile size
};

SpreadDots SpreadInSquares(const MapFrame& frame, const std::vector<SquareStation>& stations, TileSize tile);
