#pragma once
// Where the stations' dots go inside their locator squares, and which
// 4-character squares are drawn as one marker with a count at the opening
// view. A locator names a square, not a point: stations of the same square
// share its centre, so each gets a tile of its own in the square, a dot at
// the tile's top and room below for its label. Zoomed in so far that the
// tiles are as large as a label, every callsign of the square fits.
#include <cstddef>
#include <string>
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

struct SquareCluster {
  std::string name;       // the 4-character square, e.g. JO31
  PlanePoint centre;      // of its stations' dots
  std::size_t count = 0;  // stations in it
  double openZoom = 1;    // from this zoom on its stations are shown instead of the marker
};

struct SquareClusters {
  std::vector<SquareCluster> clusters;  // only squares too crowded for the opening view
  std::vector<int> clusterOf;           // of each station: its cluster's index, or -1
};

// The stations' 4-character squares whose dots, `spacing` pixels apart each,
// would not fit into the square at the opening view.
SquareClusters ClusterSquares(const MapFrame& frame, const std::vector<SquareStation>& stations,
                              const std::vector<PlanePoint>& dots, double spacing);
