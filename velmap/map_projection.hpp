#pragma once
// The map's projection: equirectangular, longitudes scaled by the cosine of
// the middle latitude, fitted into a box of pixels with a margin.
#include <vector>

#include "locator.hpp"

struct PlanePoint {
  double x = 0;
  double y = 0;  // downwards, as in the picture
};

struct MapFrame {
  double west = 0, east = 0, south = 0, north = 0;  // the degrees shown
  double longitudeScale = 1;                        // the cosine of the middle latitude
  double pixelsPerDegree = 1;                       // of latitude
  double left = 0, top = 0;                         // the picture's pixel of west and north
  double width = 0, height = 0;
};

// The frame that shows every position with a margin, as large as fits into
// maxWidth by maxHeight pixels placed at (left, top). Positions closer
// together than one 4-character square are shown over at least that square.
MapFrame FitFrame(const std::vector<GeoPosition>& positions, double left, double top, double maxWidth,
                  double maxHeight);

PlanePoint Project(const MapFrame& frame, GeoPosition position);

// The width of the whole world, 360 degrees of longitude, in pixels of the map.
double WorldWidth(const MapFrame& frame);

// A length on the ground as pixels of the map, measured north-south.
double KilometresToPixels(const MapFrame& frame, double kilometres);
