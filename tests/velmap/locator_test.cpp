/*
 * Checks LocatorCentre against known centres of two-, four- and six-character locators in either
 * letter case, and expects no value for malformed text.
 */
#include "locator.hpp"

#include <gtest/gtest.h>

namespace {

TEST(LocatorCentre, KnownSquares) {
  struct Case {
    const char* Locator;
    double Latitude;
    double Longitude;
  };
  // For JO31, J is 9 steps of 20 degrees from -180, so 0; digit 3 adds 6 and half a square 1,
  // giving longitude 7. Latitude is 14 * 10 - 90 + 1 + 0.5 = 51.5.
  const Case cases[] = {
      {"JO", 55, 10},
      {"jo", 55, 10},
      {"AA", -85, -170},
      {"RR", 85, 170},
      {"JO31", 51.5, 7},
      {"jo31", 51.5, 7},
      {"AA00", -89.5, -179},
      {"RR99", 89.5, 179},
      {"JO31AB", 51.0625, 6.0416667},
      {"jo31ab", 51.0625, 6.0416667},
      {"Jo31aB", 51.0625, 6.0416667},
      {"FN31pr", 41.7291667, -72.7083333},
      {"IO91WM", 51.5208333, -0.125},
      {"QF56od", -33.8541667, 151.2083333},
      {"RR99XX", 89.9791667, 179.9583333},
  };
  for (const Case& c : cases) {
    const std::optional<GeoPosition> centre = LocatorCentre(c.Locator);
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(centre) << c.Locator;
    // The tolerance covers table figures rounded to seven decimals.
    EXPECT_NEAR(centre->Latitude, c.Latitude, 1e-6) << c.Locator;
    EXPECT_NEAR(centre->Longitude, c.Longitude, 1e-6) << c.Locator;
  }
}

TEST(LocatorCentre, RejectsWhatIsNoLocator) {
  const char* const cases[] = {
      "",       "J",      "JO3",   "JO31A", "JO31ABC", "JO31AB12",  // odd or wrong lengths
      "SO31",   "JS31",   "SS",                                     // field letters beyond R
      "JO31YA", "JO31AY",                                           // subsquare letters beyond X
      "J031",   "0J31",   "JOA1",  "JO3A",  "31JO",                 // digits where letters go and back
      "JO31A1", "JO311A", " JO31", "JO 31", "JO31\tA", "J-31",      // other characters
  };
  // The quotes make empty text and spaces visible in a failure message.
  for (const char* locator : cases) EXPECT_FALSE(LocatorCentre(locator)) << '"' << locator << '"';
}

}  // namespace
