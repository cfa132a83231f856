#include "meridian_cut.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CutCase {
  const char* Network;
  std::vector<double> Longitudes;
  std::vector<LongitudeLink> Links;
  double Cut;
};

TEST(CutMeridian, IsTheAntimeridianUnlessALinkCrossesItThenTheWidestFreeGap) {
  const CutCase cases[] = {
      {"no station", {}, {}, 180},
      {"one place", {10, 10}, {{10, 10}}, 180},
      {"regional", {5, 7, 9}, {{5, 7}, {7, 9}}, 180},
      {"both sides of the antimeridian, no link over it", {-170, -160, 170}, {{-170, -160}}, 180},
      // Auckland to Tonga: the free gaps are -175..0, 0..10, 10..100, 100..175.
      {"a link over the antimeridian", {175, -175, 0, 10, 100}, {{175, -175}, {0, 10}}, -87.5},
      {"given in either order", {-175, 175}, {{-175, 175}}, 0},
      // A ring round the world crosses every gap once; the antimeridian's gap
      // twice, so the widest of the others (the first of two as wide) is cut.
      {"every gap crossed", {-150, -30, 90, 160}, {{-150, -30}, {-30, 90}, {90, -150}, {160, -150}}, -90},
      {"every gap crossed as often", {-120, 0, 120}, {{-120, 0}, {0, 120}, {120, -120}}, 180},
  };
  for (const CutCase& c : cases) EXPECT_DOUBLE_EQ(CutMeridian(c.Longitudes, c.Links), c.Cut) << c.Network;
}

}  // namespace
