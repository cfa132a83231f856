#pragma once
// The map's projection: equirectangular, longitudes scaled by the cosine of
// the middle latitude, fitted into a box of pixels with a margin.
#include <vector>

#include "locator.hpp"

struct PlanePoint {
  double X = 0;
  double Y = 0;  // downwards, as in the picture
};

// West lies in [-180, 180) or a little west of it; East may lie beyond 180,
// for a map that shows the antimeridian inside it.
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
// A network around the antimeridian (Fiji and Tonga) is shown as one piece:
// the frame leaves out the widest gap between the positions' longitudes.
MapFrame FitFrame(const std::vector<GeoPosition>& positions, double left, double top, double maxWidth,
                  double maxHeight);

// The whole turns, in degrees, that take the longitude into the 360 degrees
// about the frame's middle.
double FrameShift(const MapFrame& frame, double longitude);

// A position on the map, its longitude taken into the frame's turn first.
PlanePoint Project(const MapFrame& frame, GeoPosition position);

// A position with its longitude as given, for lines drawn whole (a ring of
// land, a grid line), which the caller shifts by whole turns where needed.
PlanePoint ProjectUnwrapped(const MapFrame& frame, GeoPosition position);

// The width of the whole world, 360 degrees of longitude, in pixels of the map.
double WorldWidth(const MapFrame& frame);

// A length on the ground as pixels of the map, measured north-south.
double KilometresToPixels(const MapFrame& frame, double kilometres);
