#include "map_projection.hpp"

#include <gtest/gtest.h>

namespace {

TEST(FitFrame, ShowsEveryPositionInsideTheBoxWithNorthUp) {
  const std::vector<GeoPosition> positions = {{51.0, 6.0}, {53.5, 11.0}, {52.0, 8.0}};
  const MapFrame frame = FitFrame(positions, 20, 60, 960, 720);
  EXPECT_LE(frame.Width, 960 + 1e-9);
  EXPECT_LE(frame.Height, 720 + 1e-9);
  // One side has to fill its limit, so a frame that is merely small enough fails.
  EXPECT_TRUE(std::abs(frame.Width - 960) < 1e-9 || std::abs(frame.Height - 720) < 1e-9);
  for (const GeoPosition& position : positions) {
    const PlanePoint point = Project(frame, position);
    EXPECT_GT(point.X, frame.Left);
    EXPECT_LT(point.X, frame.Left + frame.Width);
    EXPECT_GT(point.Y, frame.Top);
    EXPECT_LT(point.Y, frame.Top + frame.Height);
  }
  EXPECT_LT(Project(frame, {53.5, 8}).Y, Project(frame, {51.0, 8}).Y);
  EXPECT_LT(Project(frame, {52, 6}).X, Project(frame, {52, 11}).X);
}

// At 60 degrees north a degree of longitude is half a degree of latitude long.
TEST(FitFrame, ScalesLongitudeByTheCosineOfTheMiddleLatitude) {
  const MapFrame frame = FitFrame({{59.5, 10}, {60.5, 12}}, 0, 0, 1000, 1000);
  const PlanePoint west = Project(frame, {60, 10});
  const PlanePoint east = Project(frame, {60, 12});
  const PlanePoint south = Project(frame, {59.5, 10});
  const PlanePoint north = Project(frame, {60.5, 10});
  // Two degrees of longitude at cosine 0.5 are as long as the one degree of latitude, hence the
  // ratio 1.
  EXPECT_NEAR((east.X - west.X) / (south.Y - north.Y), 1.0, 1e-9);
  // 111.195 km is about one degree of latitude.
  EXPECT_NEAR(KilometresToPixels(frame, 111.195), frame.PixelsPerDegree, frame.PixelsPerDegree * 1e-4);
}

// One station, or none, still gets a map of at least one 4-character square.
TEST(FitFrame, AtLeastOneSquareAroundASingleStation) {
  for (const std::vector<GeoPosition>& positions : {std::vector<GeoPosition>{{51.5, 7}}, std::vector<GeoPosition>{}}) {
    const MapFrame frame = FitFrame(positions, 0, 0, 800, 600);
    EXPECT_GE(frame.North - frame.South, 1.0);
    EXPECT_GE(frame.East - frame.West, 2.0);
    EXPECT_GT(frame.Width, 0);
    EXPECT_GT(frame.Height, 0);
  }
}

// A network around the antimeridian is framed as one piece, its east beyond
// 180, and every position projects inside the frame: Fiji and Tonga some 10
// degrees apart, not the 350 between them the other way round.
TEST(FitFrame, LeavesOutTheWidestGapBetweenTheLongitudes) {
  struct Case {
    std::vector<GeoPosition> Positions;
    double MostDegrees;
  };
  const Case cases[] = {
      {{{-18.1, 178.4}, {-21.1, -175.2}, {-17.8, 177.4}}, 12},  // Fiji and Tonga
      {{{-21.1, -175.2}, {-18.1, 178.4}}, 12},                  // in either order
      {{{51.0, 6.0}, {53.5, 11.0}}, 6},                         // no antimeridian
      {{{64.0, -170.0}, {60.0, 170.0}, {62.0, -179.9}}, 24},    // Bering Sea
  };
  for (const Case& c : cases) {
    const MapFrame frame = FitFrame(c.Positions, 0, 0, 800, 600);
    EXPECT_LT(frame.East - frame.West, c.MostDegrees) << frame.West << " to " << frame.East;
    for (const GeoPosition& position : c.Positions) {
      const PlanePoint point = Project(frame, position);
      EXPECT_GT(point.X, frame.Left) << position.Longitude;
      EXPECT_LT(point.X, frame.Left + frame.Width) << position.Longitude;
    }
  }
}

}  // namespace
