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
    ASSERT_EQ(spread.Dots.size(), count + 1);
    // JO31AB spans 51 1/24 to 51 2/24 degrees north, 6 to 6 1/12 east.
    const PlanePoint corner = Project(frame, {51 + 2.0 / 24, 6});
    const PlanePoint opposite = Project(frame, {51 + 1.0 / 24, 6 + 1.0 / 12});
    for (std::size_t i = 0; i < count; ++i) {
      const PlanePoint dot = spread.Dots[i];
      EXPECT_GT(dot.X, corner.X) << count;
      EXPECT_LT(dot.X, opposite.X) << count;
      EXPECT_GT(dot.Y, corner.Y) << count;
      EXPECT_LT(dot.Y, opposite.Y) << count;
      for (std::size_t j = 0; j < i; ++j) {
        const double dx = std::abs(dot.X - spread.Dots[j].X) * spread.ZoomNeeded;
        const double dy = std::abs(dot.Y - spread.Dots[j].Y) * spread.ZoomNeeded;
        EXPECT_TRUE(dx >= kTile.Width - 1e-6 || dy >= kTile.Height - 1e-6) << count << ": " << i << ", " << j;
      }
    }
    EXPECT_LT(spread.Dots[count].Y, corner.Y) << "JO31AC lies north of JO31AB";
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
      for (const PlanePoint& dot : spread.Dots) {
        mean.X += dot.X / static_cast<double>(count);
        mean.Y += dot.Y / static_cast<double>(count);
      }
      const PlanePoint centre = Project(frame, *LocatorCentre(locator));
      EXPECT_NEAR(mean.X, centre.X, 1e-6) << locator << " x" << count;
      EXPECT_NEAR(mean.Y, centre.Y, 1e-6) << locator << " x" << count;
    }
}

}  // namespace
