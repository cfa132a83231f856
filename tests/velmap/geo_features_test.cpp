/*
 * Pins the exact text of degrees and decimal numbers, and the properties of stations and links.
 * The two property tests parse sound lines into a StationIndex, pass it with LineFacts to
 * BuildNetwork, and compare every resulting station or link as one rendered string, so a changed
 * name, order, form or value fails the match. Skipped lines are put into the facts by hand, which
 * has to happen before BuildNetwork reads them.
 */
#include "geo_features.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sound_lines.hpp"

namespace {

// name=value for each property: a text in quotes, a missing one as "-".
template <std::size_t Count>
std::string Rendered(const std::array<GeoProperty, Count>& properties) {
  std::string text;
  for (const GeoProperty& property : properties) {
    if (!text.empty()) text += ' ';
    text += std::string(property.Name) + "=";
    // The quotes keep a number apart from a text with the same characters, and an empty text ('')
    // apart from a missing one (-).
    switch (property.Form) {
      case GeoProperty::Kind::Missing: text += "-"; break;
      case GeoProperty::Kind::Number: text += property.Value; break;
      case GeoProperty::Kind::Text: text += "'" + property.Value + "'"; break;
    }
  }
  return text;
}

TEST(AppendDegrees, SixDecimalsAtMostNeverMinusZero) {
  // 6 + 1/24 is 6.0416666..., which rounds up in the sixth place, while 51.0625 gets no padding
  // zeros. -0.0000004 rounds to zero and must lose its sign. 0.0000005 must round up, although its
  // nearest double lies just below the half, so plain "%.6f" printing would give zero.
  const std::pair<double, const char*> cases[] = {
      {6 + 1.0 / 24, "6.041667"},
      {51.0625, "51.0625"},
      {-3, "-3"},
      {0, "0"},
      {-0.0, "0"},
      {-0.0000004, "0"},
      {0.0000005, "0.000001"},
      {-179.0 - 23.0 / 24, "-179.958333"},
      {89 + 47.0 / 48, "89.979167"},
      {180, "180"},
  };
  for (const auto& [degrees, text] : cases) {
    // The bracket already in the string shows that the call appends and keeps what was there.
    std::string out = "[";
    AppendDegrees(out, degrees);
    EXPECT_EQ(out, std::string("[") + text) << degrees;
  }
}

// The frequency and radius as the line writes them, not as the record
// rounds them to whole kHz and km.
TEST(StationPropertiesOf, EmptyFieldsAndStationsWithoutALineAreMissing) {
  StationIndex index;
  LineFacts facts;
  ParseSoundLines(index,
                  {
                      "QQ1AA,JO31AA,1,145.2875,12.5,(QQ9ZZ,QQ8YY),Hill \"top\"",
                      "QQ1BB, ,2, , ,(),",
                      "QQ1CC,K\x94ln,3,0.0004,0,(),\x01\x94",
                      "QQ1DD,JO31,2,-1.500,65535,(),",
                  },
                  &facts);
  facts.Skipped = {{"QQ9ZZ", 7, "Invalid Linklist callsign \x01Q\x94"}};
  const NetworkModel network = BuildNetwork(index, facts);
  // The order counts, since stations are compared by index: those with a line first, then the
  // merely listed ones, QQ8YY before QQ9ZZ although the list names them the other way round.
  const std::pair<std::string, std::string> expected[] = {
      {"QQ1AA",
       "feature='station' callsign='QQ1AA' locator='JO31AA' type=1 frequency=145.2875 radius=12.5 "
       "comment='Hill \"top\"' line=1 fault=-"},
      {"QQ1BB", "feature='station' callsign='QQ1BB' locator=- type=2 frequency=- radius=- comment=- line=2 fault=-"},
      // Code page texts become UTF-8, control codes their glyphs; a written 0 is a value.
      {"QQ1CC",
       "feature='station' callsign='QQ1CC' locator='K\xC3\xB6ln' type=3 frequency=0.0004 radius=0 "
       "comment='\xE2\x98\xBA\xC3\xB6' line=3 fault=-"},
      {"QQ1DD",
       "feature='station' callsign='QQ1DD' locator='JO31' type=2 frequency=-1.500 radius=65535 "
       "comment=- line=4 fault=-"},
      {"QQ8YY", "feature='station' callsign='QQ8YY' locator=- type=- frequency=- radius=- comment=- line=- fault=-"},
      // Named in a list, its own line left out: where to look, and why, the line's text in UTF-8.
      {"QQ9ZZ",
       "feature='station' callsign='QQ9ZZ' locator=- type=- frequency=- radius=- comment=- line=7 "
       "fault='Invalid Linklist callsign \xE2\x98\xBAQ\xC3\xB6'"},
  };
  // Stops here on a wrong count, before the loop could index past the expected rows.
  ASSERT_EQ(network.Stations.size(), std::size(expected));
  for (std::size_t i = 0; i < network.Stations.size(); ++i)
    EXPECT_EQ(Rendered(StationPropertiesOf(network.Stations[i])), expected[i].second) << expected[i].first;
}

// Every form of number that a sound line may hold, in a form that JSON
// (which refuses "+1", ".5", "5." and "007") and XML Schema read.
TEST(DecimalNumber, KeepsTheWrittenDigitsInJsonForm) {
  // An exponent after $ is hexadecimal: $A gives 10 and $1f gives 31. Trailing zeros of the
  // fraction stay, and -0 keeps its sign, unlike in AppendDegrees.
  const std::pair<const char*, const char*> cases[] = {
      {"145.2875", "145.2875"},
      {"12.5", "12.5"},
      {"438.125000", "438.125000"},
      {"+3", "3"},
      {"-0", "-0"},
      {".5", "0.5"},
      {"-.5", "-0.5"},
      {"5.", "5"},
      {".", "0"},
      {"007.50", "7.50"},
      {"000", "0"},
      {"1E3", "1e3"},
      {"1.5e+2", "1.5e2"},
      {"2e-03", "2e-3"},
      {"1E$A", "1e10"},
      {"1e-$1f", "1e-31"},
      {"3E-0", "3e0"},
      {"-12.5E$0", "-12.5e0"},
  };
  for (const auto& [written, decimal] : cases) EXPECT_EQ(DecimalNumber(written), decimal) << written;
}

TEST(LinkPropertiesOf, MarksJudgementAndDistanceBetweenPlacedEnds) {
  StationIndex index;
  ParseSoundLines(index, {
                             // The last entry is a mark alone: a station without a callsign.
                             "QQ1AA,JO31AA,1, , ,(QQ1BB#,QQ1CC,QQ1DD$,QQ9ZZ,QQ8YY,%),",
                             "QQ1BB,JO31AB,2, , ,(QQ1AA#),",
                             "QQ1CC,JO32AA,3, , ,(),",
                             "QQ1DD, ,2, , ,(QQ1AA@),",
                         });
  LineFacts facts;
  // Neither QQ8YY nor QQ9ZZ has a parsed line; this entry alone turns the judgement from no-entry
  // into faulty-line.
  facts.Skipped = {{"QQ8YY", 9, "Locator too long"}};
  const NetworkModel network = BuildNetwork(index, facts);
  // A set, so the order of the links is not part of the check.
  std::set<std::string> links;
  for (const MapLink& link : network.Links) links.insert(Rendered(LinkPropertiesOf(network, link)));
  // Stations that list each other share one link, each end with the mark written in its own list.
  // JO31AB lies 2.5 minutes of latitude north of JO31AA, 2.5 / 60 * 111.2 = 4.6 km, and JO32AA a
  // whole degree, 111.2 km. QQ1DD has no locator, hence no distance.
  EXPECT_EQ(links, (std::set<std::string>{
                       "feature='link' from='QQ1AA' to='QQ1BB' from_mark='#' to_mark='#' judgement='mutual' "
                       "distance_km=4.6",
                       "feature='link' from='QQ1AA' to='QQ1CC' from_mark=- to_mark=- judgement='one-sided' "
                       "distance_km=111.2",
                       "feature='link' from='QQ1AA' to='QQ1DD' from_mark='$' to_mark='@' judgement='mistyped' "
                       "distance_km=-",
                       "feature='link' from='QQ1AA' to='QQ9ZZ' from_mark=- to_mark=- judgement='no-entry' "
                       "distance_km=-",
                       "feature='link' from='QQ1AA' to='QQ8YY' from_mark=- to_mark=- judgement='faulty-line' "
                       "distance_km=-",
                       "feature='link' from='QQ1AA' to='' from_mark='%' to_mark=- judgement='no-entry' distance_km=-",
                   }));
}

}  // namespace
