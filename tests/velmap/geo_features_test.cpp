#include "geo_features.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sound_lines.hpp"

namespace {

// name=value for each property: a text in quotes, a missing one as "-".
template <std::size_t count>
std::string Rendered(const std::array<GeoProperty, count>& properties) {
  std::string text;
  for (const GeoProperty& property : properties) {
    if (!text.empty()) text += ' ';
    text += std::string(property.name) + "=";
    switch (property.kind) {
      case GeoProperty::Kind::Missing: text += "-"; break;
      case GeoProperty::Kind::Number: text += property.value; break;
      case GeoProperty::Kind::Text: text += "'" + property.value + "'"; break;
    }
  }
  return text;
}

TEST(AppendDegrees, SixDecimalsAtMostNeverMinusZero) {
  const std::pair<double, const char*> cases[] = {
      {6 + 1.0 / 24, "6.041667"},   {51.0625, "51.0625"},   {-3, "-3"},
      {0, "0"},                     {-0.0, "0"},            {-0.0000004, "0"},
      {0.0000005, "0.000001"},      {-179.0 - 23.0 / 24, "-179.958333"},
      {89 + 47.0 / 48, "89.979167"}, {180, "180"},
  };
  for (const auto& [degrees, text] : cases) {
    std::string out = "[";
    AppendDegrees(out, degrees);
    EXPECT_EQ(out, std::string("[") + text) << degrees;
  }
}

TEST(StationPropertiesOf, EmptyFieldsAndStationsWithoutALineAreMissing) {
  StationIndex index;
  ParseSoundLines(index, {
                             "QQ1AA,JO31AA,1,145.500,20,(QQ9ZZ),Hill \"top\"",
                             "QQ1BB, ,2, , ,(),",
                             "QQ1CC,K\x94ln,3,0.025,0,(),\x01\x94",
                             "QQ1DD,JO31,2,-1.5,65535,(),",
                         });
  const NetworkModel network = BuildNetwork(index);
  const std::pair<std::string, std::string> expected[] = {
      {"QQ1AA", "feature='station' callsign='QQ1AA' locator='JO31AA' type=1 frequency=145.500 radius=20 "
                "comment='Hill \"top\"' line=1"},
      {"QQ1BB", "feature='station' callsign='QQ1BB' locator=- type=2 frequency=- radius=- comment=- line=2"},
      // Code page texts become UTF-8, control codes their glyphs; a radius of 0 reads as none.
      {"QQ1CC", "feature='station' callsign='QQ1CC' locator='K\xC3\xB6ln' type=3 frequency=0.025 radius=- "
                "comment='\xE2\x98\xBA\xC3\xB6' line=3"},
      {"QQ1DD", "feature='station' callsign='QQ1DD' locator='JO31' type=2 frequency=-1.500 radius=65535 "
                "comment=- line=4"},
      {"QQ9ZZ", "feature='station' callsign='QQ9ZZ' locator=- type=- frequency=- radius=- comment=- line=-"},
  };
  ASSERT_EQ(network.stations.size(), std::size(expected));
  for (std::size_t i = 0; i < network.stations.size(); ++i)
    EXPECT_EQ(Rendered(StationPropertiesOf(network.stations[i])), expected[i].second) << expected[i].first;
}

TEST(LinkPropertiesOf, MarksJudgementAndDistanceBetweenPlacedEnds) {
  StationIndex index;
  ParseSoundLines(index, {
                             "QQ1AA,JO31AA,1, , ,(QQ1BB#,QQ1CC,QQ1DD$,QQ9ZZ),",
                             "QQ1BB,JO31AB,2, , ,(QQ1AA#),",
                             "QQ1CC,JO32AA,3, , ,(),",
                             "QQ1DD, ,2, , ,(QQ1AA@),",
                         });
  const NetworkModel network = BuildNetwork(index);
  std::set<std::string> links;
  for (const MapLink& link : network.links) links.insert(Rendered(LinkPropertiesOf(network, link)));
  EXPECT_EQ(links, (std::set<std::string>{
                       "feature='link' from='QQ1AA' to='QQ1BB' from_mark='#' to_mark='#' judgement='mutual' "
                       "distance_km=4.6",
                       "feature='link' from='QQ1AA' to='QQ1CC' from_mark=- to_mark=- judgement='one-sided' "
                       "distance_km=111.2",
                       "feature='link' from='QQ1AA' to='QQ1DD' from_mark='$' to_mark='@' judgement='mistyped' "
                       "distance_km=-",
                       "feature='link' from='QQ1AA' to='QQ9ZZ' from_mark=- to_mark=- judgement='no-entry' "
                       "distance_km=-",
                   }));
}

}  // namespace
