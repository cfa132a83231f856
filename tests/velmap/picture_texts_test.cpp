/*
 * Checks the hover texts of stations and links, from record lines to finished text. A test first
 * calls Network, which parses the lines and builds the model; Station and the describing functions
 * then read from that model.
 */
#include "picture_texts.hpp"

#include <gtest/gtest.h>

#include "sound_lines.hpp"

namespace {

class PictureTextsTest : public testing::Test {
 protected:
  // The network of sound record lines, numbered from 1.
  const NetworkModel& Network(const std::vector<std::string>& lines) {
    // Adds to the fixture's one index while numbering from 1 again, so a test calls this once.
    ParseSoundLines(index_, lines);
    network_ = BuildNetwork(index_);
    return network_;
  }

  const MapStation& Station(const std::string& callsign) const {
    for (const MapStation& station : network_.Stations)
      if (station.Record->Callsign.View() == callsign) return station;
    throw std::runtime_error("no station " + callsign);
  }

  // Declared before the network built from it, and so destroyed after it.
  StationIndex index_;
  NetworkModel network_;
};

TEST_F(PictureTextsTest, AStationsFieldsAsItsHoverText) {
  Network({
      "QQ1AA,JO31AA,2,438.125,25,(QQ9ZZ),Relay north",
      "QQ1BB,JO31YZ,1,-0.5, ,(),",
      "QQ1CC, ,3,1297.0025,65535,(),K\x94ln",
  });
  EXPECT_EQ(DescribeStation(Station("QQ1AA")),
            "QQ1AA\nlocator JO31AA\ntype 2\n438.125 MHz\nradius 25 km\nRelay north\nline 1");
  // Subsquare letters end at X, so YZ is refused, yet the locator is still shown as written.
  EXPECT_EQ(DescribeStation(Station("QQ1BB")),
            "QQ1BB\nlocator JO31YZ (not a valid locator)\ntype 1\n-0.500 MHz\nno coverage radius\nline 2");
  // The single byte 94 comes out as the two UTF-8 bytes of ö.
  EXPECT_EQ(DescribeStation(Station("QQ1CC")),
            "QQ1CC\nno locator\ntype 3\n1297.002 MHz\nradius 65535 km\nK\xC3\xB6ln\nline 3");
  EXPECT_EQ(DescribeStation(Station("QQ9ZZ")), "QQ9ZZ\nno entry: named in link lists only");
}

TEST_F(PictureTextsTest, ALinksEndsMarksJudgementAndDistance) {
  Network({
      "QQ1AA,JO31AA,1, , ,(QQ1BB#,QQ1CC),",
      "QQ1BB,JO32AA,1, , ,(QQ1AA#),",
      "QQ1CC, ,1, , ,(),",
  });
  ASSERT_EQ(network_.Links.size(), 2u);
  // JO31AA and JO32AA lie one degree of latitude apart, about 111 km.
  EXPECT_EQ(DescribeLink(network_, network_.Links[0]), "QQ1AA – QQ1BB\nQQ1AA: mark #, QQ1BB: mark #\nmutual\n111 km");
  EXPECT_EQ(DescribeLink(network_, network_.Links[1]),
            "QQ1AA → QQ1CC\nQQ1AA: no mark\none-sided: QQ1CC does not link back\ndistance unknown");
}

}  // namespace
