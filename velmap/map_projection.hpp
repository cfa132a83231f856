#pragma once
// The map's projection: equirectangular, longitudes scaled by the cosine of
// the middle latitude, fitted into a box of pixels with a margin.
#include <vector>

#include "locator.hpp"

struct PlanePoint {
  double X = 0;
  double Y = 0;  // downwards, as in the picture
};

struct MapFrame {
  double West = 0, East = 0, South = 0, North = 0;  // the degrees shown
  double LongitudeScale = 1;                        // the cosine of the middle latitude
  double PixelsPerDegree = 1;                       // of latitude
  double Left = 0, Top = 0;                         // the picture's pixel of west and north
  double Width = 0, Height = 0;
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
