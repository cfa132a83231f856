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
    ParseSoundLines(index_, lines);
    network_ = BuildNetwork(index_);
  }

  std::size_t Station(const std::string& callsign) const {
    for (std::size_t i = 0; i < network_.Stations.size(); ++i)
      if (network_.Stations[i].Record->Callsign.View() == callsign) return i;
    throw std::runtime_error("no station " + callsign);
  }

  const MapLink& Link(const std::string& from) const {
    for (const MapLink& link : network_.Links)
      if (link.From == Station(from)) return link;
    throw std::runtime_error("no link from " + from);
  }

  StationIndex index_;
  NetworkModel network_;
};

// At the opening view the crowded square is a marker or a few, the far
// stations stand alone with their callsigns, and at the largest zoom every
// station stands alone.
TEST_F(CrowdedSquare, ItsStationsShowAsMarkersUntilZoomedIn) {
  const PictureLayout layout = LayOutPicture(network_);
  const int opening = LevelAtZoom(layout, 1);
  EXPECT_EQ(opening, kLevelsBelowOpening);
  std::size_t markersInSquare = 0;
  for (std::uint32_t node = 0; node < layout.Markers.Nodes.size(); ++node) {
    const MarkerNode& marker = layout.Markers.Nodes[node];
    if (marker.Low <= opening && opening <= marker.High && marker.Count > 1) ++markersInSquare;
  }
  EXPECT_GE(markersInSquare, 1u);
  EXPECT_LE(markersInSquare, 4u);
  const std::vector<std::uint32_t> atOpening = NodesAtLevel(layout, opening);
  const std::vector<std::uint32_t> atTop = NodesAtLevel(layout, layout.Markers.Top);
  for (const std::string call : {"FA1", "FB1"}) {
    const StationPlace& place = layout.Places[Station(call)];
    EXPECT_EQ(atOpening[place.Point], place.Point) << call;
    EXPECT_LE(layout.Markers.LabelLevel[place.Point], opening) << call;
  }
  for (const std::string call : {"QA00", "QA30", "QA59"}) {
    const StationPlace& place = layout.Places[Station(call)];
    EXPECT_NE(atOpening[place.Point], place.Point) << call;
    EXPECT_EQ(atTop[place.Point], place.Point) << call;
    EXPECT_LE(layout.Markers.LabelLevel[place.Point], layout.Markers.Top) << call;
  }
}

// The ends of the one-sided link are the places of the markers that hold
// them, at every level, so the faulty link stays in sight.
TEST_F(CrowdedSquare, FaultyLinksEndsStayTheMarkersPlaces) {
  const PictureLayout layout = LayOutPicture(network_);
  const std::uint32_t from = layout.Places[Station("QA02")].Point, to = layout.Places[Station("QA03")].Point;
  for (int level = 0; level <= layout.Markers.Top; ++level)
    for (const std::uint32_t end : {from, to}) {
      const std::uint32_t seed = layout.Markers.Nodes[NodesAtLevel(layout, level)[end]].Seed;
      EXPECT_TRUE(seed == from || seed == to) << "level " << level;
    }
}

TEST_F(CrowdedSquare, AZoomShowsTheLevelBelowIt) {
  const PictureLayout layout = LayOutPicture(network_);
  const int top = layout.Markers.Top;
  const struct {
    double Zoom;
    int Level;
  } cases[] = {
      {1, kLevelsBelowOpening}, {1.99, kLevelsBelowOpening}, {2, kLevelsBelowOpening + 1}, {0.125, 0}, {0.01, 0},
      {layout.MaxZoom, top},    {layout.MaxZoom * 8, top}};
  for (const auto& c : cases) EXPECT_EQ(LevelAtZoom(layout, c.Zoom), c.Level) << c.Zoom;
}

}  // namespace
