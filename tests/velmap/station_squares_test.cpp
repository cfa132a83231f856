#include "station_squares.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "locator.hpp"

namespace {

constexpr TileSize kTile{60, 26};

MapFrame EuropeFrame() { return FitFrame({{40, -20}, {70, 40}}, 20, 60, 960, 720); }

SquareStation At(const char* locator) { return {*LocatorCentre(locator), std::string_view(locator).size()}; }

// However many stations share a square, each gets a dot of its own inside
// the square, and at the zoom needed any two are a tile apart.
TEST(SpreadInSquares, StationsOfOneSquareGetTilesApartInsideIt) {
  const MapFrame frame = EuropeFrame();
  for (const std::size_t count : {1u, 2u, 7u, 40u}) {
    std::vector<SquareStation> stations(count, At("JO31AB"));
    stations.push_back(At("JO31AC"));  // the square north of it keeps its own
    const SpreadDots spread = SpreadInSquares(frame, stations, kTile);
    ASSERT_EQ(spread.dots.size(), count + 1);
    // JO31AB spans 51 1/24 to 51 2/24 degrees north, 6 to 6 1/12 east.
    const PlanePoint corner = Project(frame, {51 + 2.0 / 24, 6});
    const PlanePoint opposite = Project(frame, {51 + 1.0 / 24, 6 + 1.0 / 12});
    for (std::size_t i = 0; i < count; ++i) {
      const PlanePoint dot = spread.dots[i];
      EXPECT_GT(dot.x, corner.x) << count;
      EXPECT_LT(dot.x, opposite.x) << count;
      EXPECT_GT(dot.y, corner.y) << count;
      EXPECT_LT(dot.y, opposite.y) << count;
      for (std::size_t j = 0; j < i; ++j) {
        const double dx = std::abs(dot.x - spread.dots[j].x) * spread.zoomNeeded;
        const double dy = std::abs(dot.y - spread.dots[j].y) * spread.zoomNeeded;
        EXPECT_TRUE(dx >= kTile.width - 1e-6 || dy >= kTile.height - 1e-6) << count << ": " << i << ", " << j;
      }
    }
    EXPECT_LT(spread.dots[count].y, corner.y) << "JO31AC lies north of JO31AB";
  }
}

// A station alone in its field, square or subsquare sits at its centre, as
// the GIS outputs place it; stations sharing one are spread about the centre.
TEST(SpreadInSquares, StationsSitAboutTheirAreasCentre) {
  const MapFrame frame = EuropeFrame();
  for (const char* locator : {"JO", "JO62", "JO62AB"})
    for (const std::size_t count : {1u, 4u}) {
      const std::vector<SquareStation> stations(count, At(locator));
      const SpreadDots spread = SpreadInSquares(frame, stations, kTile);
      PlanePoint mean;
      for (const PlanePoint& dot : spread.dots) {
        mean.x += dot.x / static_cast<double>(count);
        mean.y += dot.y / static_cast<double>(count);
      }
      const PlanePoint centre = Project(frame, *LocatorCentre(locator));
      EXPECT_NEAR(mean.x, centre.x, 1e-6) << locator << " x" << count;
      EXPECT_NEAR(mean.y, centre.y, 1e-6) << locator << " x" << count;
    }
}

}  // namespace
