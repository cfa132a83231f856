/*
 * Works on a sphere, from positions in degrees.
 */
#include "great_circle.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

double GreatCircleKm(GeoPosition from, GeoPosition to) {
  // The haversine form stays accurate for the short distances of a network.
  const double latitudeHalf = std::sin(Radians(to.Latitude - from.Latitude) / 2);
  const double longitudeHalf = std::sin(Radians(to.Longitude - from.Longitude) / 2);
  const double h = latitudeHalf * latitudeHalf +
                   std::cos(Radians(from.Latitude)) * std::cos(Radians(to.Latitude)) * longitudeHalf * longitudeHalf;
  // Rounding can lift h just above 1 for opposite points, where asin would give NaN.
  return 2 * kEarthRadiusKm * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0)));
}

bool ShortWayCrossesAntimeridian(double fromLongitude, double toLongitude) {
  // For longitudes within -180 to 180: 170 and -170 differ by 340, so true; -90 and 90 by 180, so
  // false.
  return std::fabs(toLongitude - fromLongitude) > 180;
}
