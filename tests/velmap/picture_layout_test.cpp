#include "picture_layout.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "label_zoom.hpp"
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

TEST_F(CrowdedSquare, ItsStationsOpenFromItsZoomWithTheirLabels) {
  const PictureLayout layout = LayOutPicture(network);
  ASSERT_EQ(layout.clusters.size(), 1u);
  const SquareCluster& cluster = layout.clusters[0];
  EXPECT_EQ(cluster.name, "JO31");
  EXPECT_EQ(cluster.count, 60u);
  EXPECT_GT(cluster.openZoom, 1);
  EXPECT_GE(layout.maxZoom, cluster.openZoom);
  for (const std::string call : {"QA00", "QA30", "QA59"}) {
    const StationPlace& place = layout.places[Station(call)];
    EXPECT_TRUE(place.drawn) << call;
    EXPECT_EQ(place.cluster, 0) << call;
    EXPECT_GE(place.labelZoom, cluster.openZoom) << call;
    EXPECT_LE(place.labelZoom, layout.maxZoom) << call;
  }
  EXPECT_EQ(layout.places[Station("FA1")].cluster, -1);
  EXPECT_EQ(layout.places[Station("FA1")].labelZoom, 1);
  EXPECT_EQ(LinkOpenZoom(layout, Link("QA00")), cluster.openZoom);
  EXPECT_EQ(LinkOpenZoom(layout, Link("QA02")), 1) << "a faulty link shows at every zoom";
  EXPECT_EQ(AggregationNote(network, layout), "");
}

// Past the limit the crowded square's stations are only counted, except the
// ends of a faulty link, and so are the sound links that end in it.
TEST_F(CrowdedSquare, PastTheLimitOnlyItsCountShowsButFaultyLinksStay) {
  const PictureLayout layout = LayOutPicture(network, 10);
  ASSERT_EQ(layout.clusters.size(), 1u);
  EXPECT_EQ(layout.clusters[0].openZoom, kNeverShown);
  EXPECT_FALSE(layout.places[Station("QA00")].drawn);
  EXPECT_TRUE(layout.places[Station("QA02")].drawn);
  EXPECT_TRUE(layout.places[Station("QA03")].drawn);
  EXPECT_TRUE(layout.places[Station("FA1")].drawn);
  EXPECT_FALSE(LinkDrawn(layout, Link("QA00")));
  EXPECT_FALSE(LinkDrawn(layout, Link("FA1")));
  EXPECT_TRUE(LinkDrawn(layout, Link("QA02")));
  EXPECT_EQ(layout.stationsNotDrawn, 58u);
  EXPECT_EQ(AggregationNote(network, layout), "; 58 stations and 2 links shown only as square counts");
}

}  // namespace
