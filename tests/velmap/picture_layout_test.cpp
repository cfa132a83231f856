#include "picture_layout.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sound_lines.hpp"

namespace {

// 60 stations in the square JO31, QA00-QA01 linked both ways, QA02 to QA03
// one way, and two stations far away so that the map is large and JO31 crowded.
class CrowdedSquare : public testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> lines;
    lines.push_back("FA1,IO70AA,1, , ,(QA05),");
    lines.push_back("FB1,KP59XX,1, , ,(),");
    for (int i = 0; i < 60; ++i) {
      char line[80];
      const char* links = i == 0 ? "QA01" : i == 1 ? "QA00" : i == 2 ? "QA03" : i == 5 ? "FA1" : "";
      std::snprintf(line, sizeof line, "QA%02d,JO31%c%c,2, , ,(%s),", i, 'A' + i % 24, 'A' + i / 24, links);
      lines.push_back(line);
    }
    ParseSoundLines(index, lines);
    network = BuildNetwork(index);
  }

  std::size_t Station(const std::string& callsign) const {
    for (std::size_t i = 0; i < network.stations.size(); ++i)
      if (network.stations[i].record->Callsign.View() == callsign) return i;
    throw std::runtime_error("no station " + callsign);
  }

  const MapLink& Link(const std::string& from) const {
    for (const MapLink& link : network.links)
      if (link.from == Station(from)) return link;
    throw std::runtime_error("no link from " + from);
  }

  StationIndex index;
  NetworkModel network;
};

// At the opening view the crowded square is a marker or a few, the far
// stations stand alone with their callsigns, and at the largest zoom every
// station stands alone.
TEST_F(CrowdedSquare, ItsStationsShowAsMarkersUntilZoomedIn) {
  const PictureLayout layout = LayOutPicture(network);
  const int opening = LevelAtZoom(layout, 1);
  EXPECT_EQ(opening, kLevelsBelowOpening);
  std::size_t markersInSquare = 0;
  for (std::uint32_t node = 0; node < layout.markers.nodes.size(); ++node) {
    const MarkerNode& marker = layout.markers.nodes[node];
    if (marker.low <= opening && opening <= marker.high && marker.count > 1) ++markersInSquare;
  }
  EXPECT_GE(markersInSquare, 1u);
  EXPECT_LE(markersInSquare, 4u);
  const std::vector<std::uint32_t> atOpening = NodesAtLevel(layout, opening);
  const std::vector<std::uint32_t> atTop = NodesAtLevel(layout, layout.markers.top);
  for (const std::string call : {"FA1", "FB1"}) {
    const StationPlace& place = layout.places[Station(call)];
    EXPECT_EQ(atOpening[place.point], place.point) << call;
    EXPECT_LE(layout.markers.labelLevel[place.point], opening) << call;
  }
  for (const std::string call : {"QA00", "QA30", "QA59"}) {
    const StationPlace& place = layout.places[Station(call)];
    EXPECT_NE(atOpening[place.point], place.point) << call;
    EXPECT_EQ(atTop[place.point], place.point) << call;
    EXPECT_LE(layout.markers.labelLevel[place.point], layout.markers.top) << call;
  }
}

// The ends of the one-sided link are the places of the markers that hold
// them, at every level, so the faulty link stays in sight.
TEST_F(CrowdedSquare, FaultyLinksEndsStayTheMarkersPlaces) {
  const PictureLayout layout = LayOutPicture(network);
  const std::uint32_t from = layout.places[Station("QA02")].point, to = layout.places[Station("QA03")].point;
  for (int level = 0; level <= layout.markers.top; ++level)
    for (const std::uint32_t end : {from, to}) {
      const std::uint32_t seed = layout.markers.nodes[NodesAtLevel(layout, level)[end]].seed;
      EXPECT_TRUE(seed == from || seed == to) << "level " << level;
    }
}

TEST_F(CrowdedSquare, AZoomShowsTheLevelBelowIt) {
  const PictureLayout layout = LayOutPicture(network);
  const int top = layout.markers.top;
  const struct {
    double zoom;
    int level;
  } cases[] = {
      {1, kLevelsBelowOpening}, {1.99, kLevelsBelowOpening}, {2, kLevelsBelowOpening + 1}, {0.125, 0}, {0.01, 0},
      {layout.maxZoom, top},    {layout.maxZoom * 8, top}};
  for (const auto& c : cases) EXPECT_EQ(LevelAtZoom(layout, c.zoom), c.level) << c.zoom;
}

}  // namespace
