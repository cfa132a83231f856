#include "network_model.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "sound_lines.hpp"

namespace {

using LinkSeen = std::tuple<std::string, std::string, LinkVerdict, char, char>;

std::set<LinkSeen> LinksOf(const NetworkModel& network) {
  std::set<LinkSeen> seen;
  for (const MapLink& link : network.Links)
    seen.emplace(network.Stations[link.From].Record->Callsign.View(), network.Stations[link.To].Record->Callsign.View(),
                 link.Verdict, link.FromMark, link.ToMark);
  return seen;
}

TEST(BuildNetwork, OneLinkPerPairJudgedLikeTheLinkCheck) {
  StationIndex index;
  ParseSoundLines(index, {
                             "QQ1AA,JO31AA,1, , ,(QQ1BB#,QQ1CC,QQ1DD$,QQ9ZZ,QQ1AA),",
                             "QQ1BB,JO31AB,2, , ,(QQ1AA#),",
                             "QQ1CC,JO32AA,3, , ,(),",
                             "QQ1DD,JO41AA,2, , ,(QQ1AA@),",
                             // Listed twice: the entry of another type makes the pair mistyped.
                             "QQ1EE, ,1, , ,(QQ1FF!,QQ1FF%),",
                             "QQ1FF,XX99,1, , ,(QQ1EE!),",
                         });
  const NetworkModel network = BuildNetwork(index);
  const std::set<LinkSeen> expected = {
      {"QQ1AA", "QQ1BB", LinkVerdict::Mutual, '#', '#'},   {"QQ1AA", "QQ1CC", LinkVerdict::OneSided, ' ', ' '},
      {"QQ1AA", "QQ1DD", LinkVerdict::Mistyped, '$', '@'}, {"QQ1AA", "QQ9ZZ", LinkVerdict::PartnerHasNoEntry, ' ', ' '},
      {"QQ1EE", "QQ1FF", LinkVerdict::Mistyped, '%', '!'},
  };
  EXPECT_EQ(LinksOf(network), expected);
  EXPECT_EQ(network.Links.size(), expected.size());

  std::vector<std::string> placed, notPlaced;
  for (const MapStation& station : network.Stations)
    (station.Position ? placed : notPlaced).emplace_back(station.Record->Callsign.View());
  EXPECT_EQ(placed, (std::vector<std::string>{"QQ1AA", "QQ1BB", "QQ1CC", "QQ1DD"}));
  EXPECT_EQ(notPlaced, (std::vector<std::string>{"QQ1EE", "QQ1FF", "QQ9ZZ"}));

  const NetworkCounts counts = CountNetwork(network);
  EXPECT_EQ(counts.Placed, 4u);
  EXPECT_EQ(counts.NotPlaced, 3u);
  EXPECT_EQ(counts.Links, 5u);
  EXPECT_EQ(counts.OneSided, 1u);
  EXPECT_EQ(counts.Mistyped, 2u);
}

// A one-sided link points from the station that lists the other, whichever
// of the two comes first in callsign order.
TEST(BuildNetwork, AOneSidedLinkRunsFromTheStationThatListsTheOther) {
  StationIndex index;
  ParseSoundLines(index, {"QQ1BB,JO31AB,2, , ,(QQ1AA&),", "QQ1AA,JO31AA,1, , ,(),"});
  const NetworkModel network = BuildNetwork(index);
  EXPECT_EQ(LinksOf(network), (std::set<LinkSeen>{{"QQ1BB", "QQ1AA", LinkVerdict::OneSided, '&', ' '}}));
}

// Only a station without any line takes the skipped line of its callsign:
// one whose later line is sound has an entry, and a station that nobody
// names is not on the map at all.
TEST(BuildNetwork, AStationWithoutALineKnowsItsSkippedLine) {
  StationIndex index;
  LineFacts facts;
  ParseSoundLines(index, {"QQ1AA,JO31AA,1, , ,(QQ9ZZ,QQ1BB,QQ8YY),", "QQ1BB,JO31AB,2, , ,(QQ1AA),"}, &facts);
  facts.Skipped = {
      {"QQ9ZZ", 3, "Invalid Linklist callsign \x94"}, {"QQ1BB", 4, "',' missing"}, {"QQ7XX", 5, "Type value error"}};
  const NetworkModel network = BuildNetwork(index, facts);

  std::set<std::string> withSkippedLine;
  for (const MapStation& station : network.Stations)
    if (station.Skipped != nullptr)
      withSkippedLine.insert(std::string(station.Record->Callsign.View()) + ": " +
                             DescribeSkippedLine(*station.Skipped));
  EXPECT_EQ(withSkippedLine, (std::set<std::string>{"QQ9ZZ: line 3 left out: Invalid Linklist callsign \xC3\xB6"}));

  std::set<std::string> toFaultyLine;
  for (const MapLink& link : network.Links)
    if (ToFaultyLine(network, link)) toFaultyLine.emplace(network.Stations[link.To].Record->Callsign.View());
  EXPECT_EQ(toFaultyLine, (std::set<std::string>{"QQ9ZZ"}));  // not QQ8YY, which has no line at all
}

}  // namespace
