#pragma once
// Distances on the earth, taken as a sphere of the mean radius.
#include "locator.hpp"

inline constexpr double kEarthRadiusKm = 6371.0;

// The great-circle distance between two positions, in kilometres.
double GreatCircleKm(GeoPosition from, GeoPosition to);
