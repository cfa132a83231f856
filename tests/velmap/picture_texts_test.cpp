#include "picture_texts.hpp"

#include <gtest/gtest.h>

#include "sound_lines.hpp"

namespace {

class PictureTextsTest : public testing::Test {
 protected:
  // The network of sound record lines, numbered from 1, with the numbers
  // as they are written when `written`.
  const NetworkModel& Network(const std::vector<std::string>& lines, bool written = true) {
    facts_ = {};
    ParseSoundLines(index_, lines, written ? &facts_ : nullptr);
    network_ = BuildNetwork(index_, facts_);
    return network_;
  }

  const MapStation& Station(const std::string& callsign) const {
    for (const MapStation& station : network_.Stations)
      if (station.Record->Callsign.View() == callsign) return station;
    throw std::runtime_error("no station " + callsign);
  }

  StationIndex index_;
  LineFacts facts_;
  NetworkModel network_;
};

// The frequency and radius as the line writes them, which the record keeps
// rounded to its units (145.2875 to 145.287 MHz, 12.5 to 12 km).
TEST_F(PictureTextsTest, AStationsFieldsAsItsHoverText) {
  Network({
      "QQ1AA,JO31AA,2,438.125,25,(QQ9ZZ),Relay north",
      "QQ1BB,JO31YZ,1,-0.5, ,(),",
      "QQ1CC, ,3,1297.0025,65535,(),K\x94ln",
      "QQ1DD,JO31AA,1,145.2875,12.5,(),",
  });
  EXPECT_EQ(DescribeStation(Station("QQ1AA")),
            "QQ1AA\nlocator JO31AA\ntype 2\n438.125 MHz\nradius 25 km\nRelay north\nline 1");
  EXPECT_EQ(DescribeStation(Station("QQ1BB")),
            "QQ1BB\nlocator JO31YZ (not a valid locator)\ntype 1\n-0.5 MHz\nno coverage radius\nline 2");
  EXPECT_EQ(DescribeStation(Station("QQ1CC")),
            "QQ1CC\nno locator\ntype 3\n1297.0025 MHz\nradius 65535 km\nK\xC3\xB6ln\nline 3");
  EXPECT_EQ(DescribeStation(Station("QQ1DD")), "QQ1DD\nlocator JO31AA\ntype 1\n145.2875 MHz\nradius 12.5 km\nline 4");
  EXPECT_EQ(DescribeStation(Station("QQ9ZZ")), "QQ9ZZ\nno entry: named in link lists only");
}

// A network built without the lines' texts has the record's numbers.
TEST_F(PictureTextsTest, WithoutTheWrittenNumbersTheRecordsAreShown) {
  Network({"QQ1DD,JO31AA,1,145.2875,12.5,(),"}, false);
  EXPECT_EQ(DescribeStation(Station("QQ1DD")), "QQ1DD\nlocator JO31AA\ntype 1\n145.287 MHz\nradius 12 km\nline 1");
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
