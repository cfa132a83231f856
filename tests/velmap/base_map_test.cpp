#include "base_map.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Whether the ring holds the place (even-odd).
bool Holds(const std::vector<GeoPosition>& ring, GeoPosition at) {
  bool inside = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const GeoPosition a = ring[i], b = ring[j];
    if ((a.Latitude > at.Latitude) != (b.Latitude > at.Latitude) &&
        at.Longitude <
            (b.Longitude - a.Longitude) * (at.Latitude - a.Latitude) / (b.Latitude - a.Latitude) + a.Longitude)
      inside = !inside;
  }
  return inside;
}

// As the picture draws them: inside a ring of land and outside every lake,
// which is drawn over the land as water.
bool OnLand(const BaseMapScale& scale, GeoPosition at) {
  const auto holds = [&](const BaseMapLine& line) { return Holds(line.Points, at); };
  return std::any_of(scale.Land.begin(), scale.Land.end(), holds) &&
         std::none_of(scale.Lakes.begin(), scale.Lakes.end(), holds);
}

bool RingHolds(const std::vector<PlanePoint>& ring, PlanePoint at) {
  bool inside = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const PlanePoint a = ring[i], b = ring[j];
    if ((a.Y > at.Y) != (b.Y > at.Y) && at.X < (b.X - a.X) * (at.Y - a.Y) / (b.Y - a.Y) + a.X) inside = !inside;
  }
  return inside;
}

// The same over the levels shown at `zoom`.
bool OnLandAtZoom(const std::vector<BaseMapLevel>& levels, double zoom, PlanePoint at) {
  bool land = false, lake = false;
  const auto holds = [&](const std::vector<PlanePoint>& ring) { return RingHolds(ring, at); };
  for (const BaseMapLevel& level : levels) {
    if (zoom < level.FromZoom || zoom >= level.ToZoom) continue;
    for (const auto* rings : {&level.Land, &level.LandParts})
      land = land || std::any_of(rings->begin(), rings->end(), holds);
    for (const auto* rings : {&level.Lakes, &level.LakeParts})
      lake = lake || std::any_of(rings->begin(), rings->end(), holds);
  }
  return land && !lake;
}

// Every scale holds land where land is and sea where sea is, at places
// clear of any coast by more than the scale's detail.
TEST(NaturalEarth, EveryScaleTellsLandFromSea) {
  const std::vector<BaseMapScale>& scales = NaturalEarth();
  ASSERT_EQ(scales.size(), 3u);
  EXPECT_EQ(scales[0].Scale, 110);
  EXPECT_EQ(scales[1].Scale, 50);
  EXPECT_EQ(scales[2].Scale, 10);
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

// What 1:10m is for: stations on land that 1:50m puts in the sea, each
// on an island that is a ring of its own at 1:10m.
TEST(NaturalEarth, TheFineScaleHoldsIslandsThatTheMediumOnePutsInTheSea) {
  const std::vector<BaseMapScale>& scales = NaturalEarth();
  ASSERT_EQ(scales.size(), 3u);
  const struct {
    std::string Name;
    GeoPosition At;
  } places[] = {
      {"Midtown Manhattan", {40.7484, -73.9857}},
      {"Lower Manhattan", {40.7075, -74.0113}},
      {"Moja, in the Stockholm archipelago", {59.42, 18.89}},
      {"Ingaro, in the Stockholm archipelago", {59.26, 18.45}},
  };
  for (const auto& place : places) {
    EXPECT_FALSE(OnLand(scales[1], place.At)) << place.Name << " at 1:50m";
    EXPECT_TRUE(OnLand(scales[2], place.At)) << place.Name << " at 1:10m";
    std::size_t islands = 0;
    for (const BaseMapLine& line : scales[2].Land)
      if (Holds(line.Points, place.At) && line.Bounds.North - line.Bounds.South < 0.3 &&
          line.Bounds.East - line.Bounds.West < 0.3)
        ++islands;
    EXPECT_EQ(islands, 1u) << place.Name << ": an island of its own at 1:10m";
  }
}

// A network's frame as the picture fits it, and its stations placed there.
struct Network {
  MapFrame Frame;
  std::vector<StationPlace> Places;
};

Network NetworkAt(const std::vector<GeoPosition>& stations) {
  Network network{FitFrame(stations, 20, 60, 960, 720), {}};
  for (const GeoPosition& at : stations) {
    StationPlace& place = network.Places.emplace_back();
    place.OnMap = true;
    place.Dot = Project(network.Frame, at);
  }
  return network;
}

const BaseMapLevel* LevelOf(const std::vector<BaseMapLevel>& levels, int scale) {
  for (const BaseMapLevel& level : levels)
    if (level.Scale == scale) return &level;
  return nullptr;
}

// Without a station on the map there is no area for 1:10m: for a European
// frame, the coarse scale up to a web-map zoom of about 4.5, the medium one
// from there on, and nothing drawn beyond the frame widened by its size on
// each side.
TEST(LayOutBaseMap, WithoutStationsEachWorldScaleOverItsZoomsInsideTheWidenedFrame) {
  const MapFrame frame = FitFrame({{40, -20}, {70, 40}}, 20, 60, 960, 720);
  const std::vector<BaseMapLevel> levels = LayOutBaseMap(frame, {});
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0].Scale, 110);
  EXPECT_EQ(levels[1].Scale, 50);
  const double switchZoom = 256 * std::exp2(4.5) / WorldWidth(frame);
  EXPECT_DOUBLE_EQ(levels[0].ToZoom, switchZoom);
  EXPECT_DOUBLE_EQ(levels[1].FromZoom, switchZoom);
  EXPECT_TRUE(std::isinf(levels[1].ToZoom));
  for (const BaseMapLevel& level : levels) {
    EXPECT_FALSE(level.Land.empty());
    EXPECT_FALSE(level.Borders.empty());
    for (const auto* lines : {&level.Land, &level.LandParts, &level.Borders})
      for (const auto& line : *lines)
        for (const PlanePoint& p : line) {
          ASSERT_GE(p.X, frame.Left - frame.Width - 1e-9);
          ASSERT_LE(p.X, frame.Left + 2 * frame.Width + 1e-9);
          ASSERT_GE(p.Y, frame.Top - frame.Height - 1e-9);
          ASSERT_LE(p.Y, frame.Top + 2 * frame.Height + 1e-9);
        }
  }
  EXPECT_GT(levels[1].Land.size(), levels[0].Land.size()) << "the medium scale has more islands";
}

// With stations, 1:10m takes over from 1:50m at one zoom, where a degree of
// latitude spans 64 pixels: in the stations' area 1:10m alone, beyond it
// 1:50m, cut where the area ends.
TEST(LayOutBaseMap, TheFineScaleTakesOverInTheStationsAreaAtOneZoom) {
  const Network network = NetworkAt({{55.6, 13.0}, {59.33, 18.07}, {63.8, 20.3}, {67.85, 20.2}});
  const std::vector<BaseMapLevel> levels = LayOutBaseMap(network.Frame, network.Places);
  ASSERT_EQ(levels.size(), 4u);
  const double fineZoom = 64 / network.Frame.PixelsPerDegree;
  EXPECT_GT(fineZoom, 1) << "the opening view shows 1:50m";
  EXPECT_EQ(levels[1].Scale, 50);
  EXPECT_DOUBLE_EQ(levels[1].ToZoom, fineZoom);
  for (const BaseMapLevel* level : {&levels[2], &levels[3]}) {
    EXPECT_DOUBLE_EQ(level->FromZoom, fineZoom);
    EXPECT_TRUE(std::isinf(level->ToZoom));
  }
  EXPECT_EQ(levels[2].Scale, 50);
  EXPECT_EQ(levels[3].Scale, 10);
  // Stockholm's archipelago: sea at 1:50m's zooms, land from 1:10m's on.
  const PlanePoint moja = Project(network.Frame, {59.42, 18.89});
  EXPECT_FALSE(OnLandAtZoom(levels, fineZoom * 0.99, moja));
  EXPECT_TRUE(OnLandAtZoom(levels, fineZoom, moja));
}

struct AreaCase {
  std::string Network;
  std::vector<GeoPosition> Stations;
  double West, East;                    // the stations' extent the short way, east past 180 across it
  std::vector<GeoPosition> OnFineLand;  // land at every zoom from 1:10m's
  GeoBounds FarLand;                    // land that the frame reaches but the area does not
};

// Within the stations' extent widened by half of a 1000-pixel view at the
// zoom from which 1:10m shows (never less than the opening view's).
bool InArea(const MapFrame& frame, const AreaCase& area, PlanePoint p) {
  double south = 90, north = -90;
  for (const GeoPosition& at : area.Stations) {
    south = std::min(south, at.Latitude);
    north = std::max(north, at.Latitude);
  }
  const double margin = 500 / std::max(64.0, frame.PixelsPerDegree) + 1e-9;
  const double latitude = frame.North - (p.Y - frame.Top) / frame.PixelsPerDegree;
  const double longitude = frame.West + (p.X - frame.Left) / (frame.LongitudeScale * frame.PixelsPerDegree);
  const double lonMargin = margin / frame.LongitudeScale;
  const auto between = [&](double lon) { return lon >= area.West - lonMargin && lon <= area.East + lonMargin; };
  return latitude >= south - margin && latitude <= north + margin &&
         (between(longitude) || between(longitude + 360) || between(longitude - 360));
}

// 1:10m covers the land about the stations, the short way round the world,
// and only there: rings cut at the area's edge are closed, turn one way and
// stay inside it.
TEST(LayOutBaseMap, TheFineScaleCoversOnlyTheStationsArea) {
  const AreaCase cases[] = {
      {"New York",
       {{40.7484, -73.9857}, {40.65, -73.95}, {40.85, -73.85}},
       -73.9857,
       -73.85,
       {{40.7484, -73.9857}, {40.7075, -74.0113}},
       {39.1, -75.0, 39.7, -74.6}},  // inland New Jersey, in the frame's widened edge
      {"the Stockholm archipelago",
       {{59.33, 18.07}, {59.42, 18.89}, {59.26, 18.45}},
       18.07,
       18.89,
       {{59.42, 18.89}, {59.26, 18.45}},
       {59.5, 15.1, 59.9, 16.0}},  // inland, west of Lake Malaren
      // Across the antimeridian: Fiji and Tonga, with Erromango (Vanuatu) in
      // the frame's widened edge but far from both.
      {"Fiji and Tonga",
       {{-17.75, 178.0}, {-16.6, 179.2}, {-21.2, -175.2}, {-18.65, -173.98}},
       178.0,
       186.02,
       {{-16.6, 179.2}, {-21.2, -175.2}},
       {-18.95, 169.0, -18.65, 169.3}},
  };
  for (const AreaCase& c : cases) {
    const Network network = NetworkAt(c.Stations);
    const std::vector<BaseMapLevel> levels = LayOutBaseMap(network.Frame, network.Places);
    const BaseMapLevel* fine = LevelOf(levels, 10);
    ASSERT_NE(fine, nullptr) << c.Network;
    for (const GeoPosition& at : c.OnFineLand)
      for (const double zoom : {fine->FromZoom, fine->FromZoom * 64})
        EXPECT_TRUE(OnLandAtZoom(levels, zoom, Project(network.Frame, at)))
            << c.Network << ": " << at.Latitude << ", " << at.Longitude << " at zoom " << zoom;
    const PlanePoint farNorthWest = Project(network.Frame, {c.FarLand.North, c.FarLand.West});
    const PlanePoint farSouthEast = Project(network.Frame, {c.FarLand.South, c.FarLand.East});
    const auto inFarLand = [&](PlanePoint p) {
      return p.X >= farNorthWest.X && p.X <= farSouthEast.X && p.Y >= farNorthWest.Y && p.Y <= farSouthEast.Y;
    };
    const PlanePoint farMiddle{(farNorthWest.X + farSouthEast.X) / 2, (farNorthWest.Y + farSouthEast.Y) / 2};
    EXPECT_TRUE(OnLandAtZoom(levels, fine->FromZoom, farMiddle)) << c.Network << ": 1:50m draws the far land";
    for (const auto* lines : {&fine->Land, &fine->LandParts, &fine->Borders})
      for (const auto& line : *lines)
        for (const PlanePoint& p : line) {
          EXPECT_TRUE(InArea(network.Frame, c, p)) << c.Network << ": " << p.X << ", " << p.Y;
          EXPECT_FALSE(inFarLand(p)) << c.Network << ": 1:10m far from the stations";
        }
    for (const auto* rings : {&fine->Land, &fine->LandParts})
      for (const auto& ring : *rings) {
        ASSERT_GE(ring.size(), 3u) << c.Network;
        double twiceArea = 0;
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
          twiceArea += ring[j].X * ring[i].Y - ring[i].X * ring[j].Y;
        // Natural Earth's outer rings of land turn one way (its holes, as the
        // Caspian, the other; none lies in these areas), and so do their pieces.
        EXPECT_GT(twiceArea, 0) << c.Network;
      }
  }
}

// A shore never runs along a cut, which would show as a straight coast
// through the land: not along the 180 degree meridian, at which the data
// splits Vanua Levu and Taveuni, nor along the edge of 1:10m's area, where
// the land goes on at 1:50m.
TEST(LayOutBaseMap, NoCoastRunsAlongACut) {
  const auto along = [](const std::vector<std::vector<PlanePoint>>& lines, bool closed, const std::vector<double>& xs,
                        const std::vector<double>& ys) {
    const auto at = [](const std::vector<double>& cuts, double a, double b) {
      return std::any_of(cuts.begin(), cuts.end(),
                         [&](double cut) { return std::abs(a - cut) < 1e-6 && std::abs(b - cut) < 1e-6; });
    };
    std::size_t count = 0;
    for (const auto& line : lines)
      for (std::size_t i = closed ? 0 : 1; i < line.size(); ++i) {
        const PlanePoint a = line[i], b = line[i == 0 ? line.size() - 1 : i - 1];
        if (at(xs, a.X, b.X) || at(ys, a.Y, b.Y)) ++count;
      }
    return count;
  };
  const struct {
    std::string Network;
    std::vector<GeoPosition> Stations;
    bool OverTheAntimeridian;
  } cases[] = {
      {"Fiji and Tonga", {{-17.75, 178.0}, {-16.6, 179.2}, {-21.2, -175.2}, {-18.65, -173.98}}, true},
      {"the Stockholm archipelago", {{59.33, 18.07}, {59.42, 18.89}, {59.26, 18.45}}, false},
  };
  for (const auto& c : cases) {
    const Network network = NetworkAt(c.Stations);
    const std::vector<BaseMapLevel> levels = LayOutBaseMap(network.Frame, network.Places);
    const BaseMapLevel* fine = LevelOf(levels, 10);
    ASSERT_NE(fine, nullptr) << c.Network;
    std::vector<double> xs, ys;
    if (c.OverTheAntimeridian) xs.push_back(Project(network.Frame, {0, 180}).X);
    // The area: the stations' dots widened by half of a 1000-pixel view at
    // the zoom from which 1:10m shows.
    const MapFrame& frame = network.Frame;
    const double margin = 500 / std::max(64 / frame.PixelsPerDegree, 1.0);
    double left = HUGE_VAL, right = -HUGE_VAL, top = HUGE_VAL, bottom = -HUGE_VAL;
    for (const StationPlace& place : network.Places) {
      left = std::min(left, place.Dot.X - margin), right = std::max(right, place.Dot.X + margin);
      top = std::min(top, place.Dot.Y - margin), bottom = std::max(bottom, place.Dot.Y + margin);
    }
    xs.insert(xs.end(), {left, right});
    ys.insert(ys.end(), {std::max(top, frame.Top - frame.Height), std::min(bottom, frame.Top + 2 * frame.Height)});
    std::size_t landAlong = 0;
    for (const BaseMapLevel& level : levels) {
      // The rings drawn with their outline as shore, and the shores of the others.
      landAlong += along(level.LandParts, true, xs, ys);
      EXPECT_EQ(along(level.Land, true, xs, ys), 0u) << c.Network << " at 1:" << level.Scale << "m";
      EXPECT_EQ(along(level.Coasts, false, xs, ys), 0u) << c.Network << " at 1:" << level.Scale << "m";
      EXPECT_FALSE(level.Coasts.empty()) << c.Network << " at 1:" << level.Scale << "m";
    }
    EXPECT_GT(landAlong, 0u) << c.Network << ": no ring runs along a cut, so nothing was tried";
  }
}

}  // namespace
