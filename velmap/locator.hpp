#pragma once
// Grid locators: 2, 4 or 6 characters, each pair narrowing the square: a field (letters A-R, 20 by 10 degrees), a
// square in it (digits, 2 by 1 degrees) and a subsquare (letters A-X, 5 by 2.5 minutes). Letters may be of either case.
#include <optional>
#include <string_view>

struct GeoPosition {
  double Latitude = 0;   // degrees north
  double Longitude = 0;  // degrees east
};

// The centre of the locator's square; nothing when the text is not a locator.
std::optional<GeoPosition> LocatorCentre(std::string_view locator);
