#include "map_projection.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>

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

// The narrowest span of longitudes that holds them all, as [west, east] with
// east beyond 180 where the span runs over the antimeridian: the circle's
// widest gap between neighbouring longitudes is what is left out. The gap at
// the antimeridian itself wins a tie, so that a map keeps its usual seam.
std::pair<double, double> LongitudeSpan(std::vector<double> longitudes) {
  std::sort(longitudes.begin(), longitudes.end());
  double west = longitudes.front(), east = longitudes.back();
  double widestGap = west + 360 - east;
  for (std::size_t i = 1; i < longitudes.size(); ++i) {
    if (longitudes[i] - longitudes[i - 1] > widestGap) {
      widestGap = longitudes[i] - longitudes[i - 1];
      west = longitudes[i];
      east = longitudes[i - 1] + 360;
    }
  }
  return {west, east};
}

}  // namespace

MapFrame FitFrame(const std::vector<GeoPosition>& positions, double left, double top, double maxWidth,
                  double maxHeight) {
  MapFrame frame;
  if (!positions.empty()) {
    frame.South = frame.North = positions.front().Latitude;
    std::vector<double> longitudes;
    longitudes.reserve(positions.size());
    for (const GeoPosition& p : positions) {
      frame.South = std::min(frame.South, p.Latitude);
      frame.North = std::max(frame.North, p.Latitude);
      longitudes.push_back(p.Longitude);
    }
    std::tie(frame.West, frame.East) = LongitudeSpan(std::move(longitudes));
  }
  Widen(frame.South, frame.North, kMinimumLatitudeSpan);
  Widen(frame.West, frame.East, kMinimumLongitudeSpan);
  frame.South = std::max(frame.South, -90.0);
  frame.North = std::min(frame.North, 90.0);

  const double middle = (frame.South + frame.North) / 2 * std::numbers::pi / 180.0;
  // Near the poles the cosine would squash the map to a line.
  frame.LongitudeScale = std::max(std::cos(middle), 0.05);
  const double spanX = (frame.East - frame.West) * frame.LongitudeScale;
  const double spanY = frame.North - frame.South;
  frame.PixelsPerDegree = std::min(maxWidth / spanX, maxHeight / spanY);
  frame.Width = spanX * frame.PixelsPerDegree;
  frame.Height = spanY * frame.PixelsPerDegree;
  frame.Left = left;
  frame.Top = top;
  return frame;
}

double FrameShift(const MapFrame& frame, double longitude) {
  const double middle = (frame.West + frame.East) / 2;
  return -360 * std::floor((longitude - middle + 180) / 360);
}

PlanePoint Project(const MapFrame& frame, GeoPosition position) {
  position.Longitude += FrameShift(frame, position.Longitude);
  return ProjectUnwrapped(frame, position);
}

PlanePoint ProjectUnwrapped(const MapFrame& frame, GeoPosition position) {
  return {frame.Left + (position.Longitude - frame.West) * frame.LongitudeScale * frame.PixelsPerDegree,
          frame.Top + (frame.North - position.Latitude) * frame.PixelsPerDegree};
}

double WorldWidth(const MapFrame& frame) { return 360 * frame.LongitudeScale * frame.PixelsPerDegree; }

double KilometresToPixels(const MapFrame& frame, double kilometres) {
  const double kilometresPerDegree = kEarthRadiusKm * std::numbers::pi / 180.0;
  return kilometres / kilometresPerDegree * frame.PixelsPerDegree;
}
