/*
 * Turns the great-circle distance between two positions into text, rounded to kilometres.
 */
#include "link_distance.hpp"

#include <cstdio>

#include "great_circle.hpp"

std::string Kilometres(GeoPosition from, GeoPosition to) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f km", GreatCircleKm(from, to));
  return text;
}
