#include "locator.hpp"

namespace {

// The index of a letter from 'A' up to `last` in either case, or -1.
int LetterIndex(char c, char last) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return c >= 'A' && c <= last ? c - 'A' : -1;
}

int DigitIndex(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

}  // namespace

std::optional<GeoPosition> LocatorCentre(std::string_view locator) {
  if (locator.size() != 2 && locator.size() != 4 && locator.size() != 6) return std::nullopt;
  // Each pair: its characters' indices and the size in degrees of one step.
  struct Pair {
    int Longitude;
    int Latitude;
    double LongitudeStep;
    double LatitudeStep;
  };
  Pair pairs[3] = {
      {LetterIndex(locator[0], 'R'), LetterIndex(locator[1], 'R'), 20.0, 10.0},
      {0, 0, 2.0, 1.0},
      {0, 0, 5.0 / 60.0, 2.5 / 60.0},
  };
  const std::size_t pairCount = locator.size() / 2;
  if (pairCount >= 2) pairs[1] = {DigitIndex(locator[2]), DigitIndex(locator[3]), 2.0, 1.0};
  if (pairCount == 3) pairs[2] = {LetterIndex(locator[4], 'X'), LetterIndex(locator[5], 'X'), 5.0 / 60.0, 2.5 / 60.0};

  GeoPosition position{-90.0, -180.0};
  for (std::size_t i = 0; i < pairCount; ++i) {
    if (pairs[i].Longitude < 0 || pairs[i].Latitude < 0) return std::nullopt;
    position.Longitude += pairs[i].Longitude * pairs[i].LongitudeStep;
    position.Latitude += pairs[i].Latitude * pairs[i].LatitudeStep;
  }
  position.Longitude += pairs[pairCount - 1].LongitudeStep / 2;
  position.Latitude += pairs[pairCount - 1].LatitudeStep / 2;
  return position;
}
