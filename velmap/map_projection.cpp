#include "map_projection.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "great_circle.hpp"

namespace {

constexpr double kMarginShare = 0.08;       // of the stations' extent, on each side
constexpr double kMinimumLatitudeSpan = 1;  // one 4-character square
constexpr double kMinimumLongitudeSpan = 2;

// Widens [low, high] about its middle to at least `span`, then by the margin.
void Widen(double& low, double& high, double span) {
  const double middle = (low + high) / 2;
  const double shown = std::max(high - low, span) * (1 + 2 * kMarginShare);
  low = middle - shown / 2;
  high = middle + shown / 2;
}

}  // namespace

MapFrame FitFrame(const std::vector<GeoPosition>& positions, double left, double top, double maxWidth,
                  double maxHeight) {
  MapFrame frame;
  if (!positions.empty()) {
    frame.south = frame.north = positions.front().latitude;
    frame.west = frame.east = positions.front().longitude;
    for (const GeoPosition& p : positions) {
      frame.south = std::min(frame.south, p.latitude);
      frame.north = std::max(frame.north, p.latitude);
      frame.west = std::min(frame.west, p.longitude);
      frame.east = std::max(frame.east, p.longitude);
    }
  }
  Widen(frame.south, frame.north, kMinimumLatitudeSpan);
  Widen(frame.west, frame.east, kMinimumLongitudeSpan);
  frame.south = std::max(frame.south, -90.0);
  frame.north = std::min(frame.north, 90.0);

  const double middle = (frame.south + frame.north) / 2 * std::numbers::pi / 180.0;
  // Near the poles the cosine would squash the map to a line.
  frame.longitudeScale = std::max(std::cos(middle), 0.05);
  const double spanX = (frame.east - frame.west) * frame.longitudeScale;
  const double spanY = frame.north - frame.south;
  frame.pixelsPerDegree = std::min(maxWidth / spanX, maxHeight / spanY);
  frame.width = spanX * frame.pixelsPerDegree;
  frame.height = spanY * frame.pixelsPerDegree;
  frame.left = left;
  frame.top = top;
  return frame;
}

PlanePoint Project(const MapFrame& frame, GeoPosition position) {
  return {frame.left + (position.longitude - frame.west) * frame.longitudeScale * frame.pixelsPerDegree,
          frame.top + (frame.north - position.latitude) * frame.pixelsPerDegree};
}

double WorldWidth(const MapFrame& frame) { return 360 * frame.longitudeScale * frame.pixelsPerDegree; }

double KilometresToPixels(const MapFrame& frame, double kilometres) {
  const double kilometresPerDegree = kEarthRadiusKm * std::numbers::pi / 180.0;
  return kilometres / kilometresPerDegree * frame.pixelsPerDegree;
}
