#pragma once
// Distances on the earth, taken as a sphere of the mean radius.
#include "locator.hpp"

inline constexpr double kEarthRadiusKm = 6371.0;

// The great-circle distance between two positions, in kilometres.
double GreatCircleKm(GeoPosition from, GeoPosition to);

// Whether the shorter way between two longitudes crosses the antimeridian
// (at exactly half the world apart it goes the other way).
bool ShortWayCrossesAntimeridian(double fromLongitude, double toLongitude);
