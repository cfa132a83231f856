#include "base_map.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Even-odd over every ring: inside land, outside its lakes.
bool OnLand(const BaseMapScale& scale, GeoPosition at) {
  bool inside = false;
  for (const BaseMapLine& line : scale.Land)
    for (std::size_t i = 0, j = line.Points.size() - 1; i < line.Points.size(); j = i++) {
      const std::vector<GeoPosition>& ring = line.Points;
      const GeoPosition a = ring[i], b = ring[j];
      if ((a.Latitude > at.Latitude) != (b.Latitude > at.Latitude) &&
          at.Longitude <
              (b.Longitude - a.Longitude) * (at.Latitude - a.Latitude) / (b.Latitude - a.Latitude) + a.Longitude)
        inside = !inside;
    }
  return inside;
}

// Both scales hold land where land is and sea where sea is, at places
// clear of any coast by more than either scale's detail.
TEST(NaturalEarth, BothScalesTellLandFromSea) {
  const std::vector<BaseMapScale>& scales = NaturalEarth();
  ASSERT_EQ(scales.size(), 2u);
  EXPECT_EQ(scales[0].Scale, 110);
  EXPECT_EQ(scales[1].Scale, 50);
  const struct {
    std::string Name;
    GeoPosition At;
    bool Land;
  } places[] = {
      {"Munich", {48.14, 11.58}, true},
      {"Nairobi", {-1.29, 36.82}, true},
      {"inland Australia", {-25, 134}, true},
      {"Kansas", {38.5, -98}, true},
      {"Siberia, east of 180", {66, -175}, true},
      {"Fiji's Vanua Levu, west of 180", {-16.6, 179.2}, true},
      {"the Atlantic", {35, -40}, false},
      {"the Pacific", {-30, -120}, false},
      {"the Indian Ocean", {-10, 80}, false},
      {"the Caspian Sea", {42, 50.5}, false},
      {"the South Pacific by 180", {-25, 180}, false},
      {"the Atlantic at Fiji's latitude", {-16.3, -5}, false},
  };
  for (const BaseMapScale& scale : scales) {
    EXPECT_GT(scale.Borders.size(), 100u) << scale.Scale;
    for (const auto& place : places)
      EXPECT_EQ(OnLand(scale, place.At), place.Land) << place.Name << " at 1:" << scale.Scale << "m";
  }
}

// For a European frame: the coarse scale up to a web-map zoom of about 4.5,
// the fine one from there, and nothing drawn beyond the frame widened by its
// size on each side.
TEST(LayOutBaseMap, EachScaleOverItsZoomsInsideTheWidenedFrame) {
  const MapFrame frame = FitFrame({{40, -20}, {70, 40}}, 20, 60, 960, 720);
  const std::vector<BaseMapLevel> levels = LayOutBaseMap(frame, {});
  ASSERT_EQ(levels.size(), 2u);
  const double switchZoom = 256 * std::exp2(4.5) / WorldWidth(frame);
  EXPECT_DOUBLE_EQ(levels[0].ToZoom, switchZoom);
  EXPECT_DOUBLE_EQ(levels[1].FromZoom, switchZoom);
  EXPECT_TRUE(std::isinf(levels[1].ToZoom));
  for (const BaseMapLevel& level : levels) {
    EXPECT_FALSE(level.Land.empty());
    EXPECT_FALSE(level.Borders.empty());
    for (const auto* lines : {&level.Land, &level.Borders})
      for (const auto& line : *lines)
        for (const PlanePoint& p : line) {
          ASSERT_GE(p.X, frame.Left - frame.Width - 1e-9);
          ASSERT_LE(p.X, frame.Left + 2 * frame.Width + 1e-9);
          ASSERT_GE(p.Y, frame.Top - frame.Height - 1e-9);
          ASSERT_LE(p.Y, frame.Top + 2 * frame.Height + 1e-9);
        }
  }
  EXPECT_GT(levels[1].Land.size(), levels[0].Land.size()) << "the fine scale has more islands";
}

}  // namespace
