#include "great_circle.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GreatCircleKm, BetweenTheCentresOfSquares) {
  struct Case {
    const char* From;
    const char* To;
    double Kilometres;  // independent reference figures
  };
  const Case cases[] = {
      {"JO31", "JO32", 111.2},      // one degree along a meridian
      {"JJ00", "JI09", 111.2},      // the same, across the equator
      {"JJ00", "JR09", 9896.4},     // 89 degrees along a meridian
      {"JJ00", "AI09", 20015.1},    // antipodes: half the circumference
      {"IO91wm", "JN18eu", 343.5},  // London to Paris
      {"IO91wm", "FN20xr", 5570},   // London to New York
      {"QF56od", "QF22le", 713.4},  // Sydney to Melbourne
  };
  for (const Case& c : cases) {
    const std::string pair = std::string(c.From) + " to " + c.To;
    const double there = GreatCircleKm(*LocatorCentre(c.From), *LocatorCentre(c.To));
    const double back = GreatCircleKm(*LocatorCentre(c.To), *LocatorCentre(c.From));
    EXPECT_NEAR(there, c.Kilometres, c.Kilometres * 0.01) << pair;
    EXPECT_NEAR(back, there, 1e-9) << pair;
  }
  EXPECT_EQ(GreatCircleKm(*LocatorCentre("JO31AB"), *LocatorCentre("jo31ab")), 0);
}

}  // namespace
