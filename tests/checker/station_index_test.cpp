/*
 * Exercises the index that holds one record for each callsign. FindOrAddStation creates a missing
 * record, FindStation just looks, AppendLink extends the chain of a station, and StationsInOrder
 * lists the records by callsign. Records and links refer to one another by pointer, so the tests
 * compare addresses as well as contents.
 */
#include "station_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<std::string> IndexOrder(const StationIndex& index) {
  std::vector<std::string> callsigns;
  for (const StationRecord* station : StationsInOrder(index)) callsigns.emplace_back(station->Callsign.View());
  return callsigns;
}

TEST(StationIndex, FindOrAddKeepsCallsignOrder) {
  StationIndex index;
  StationRecord& first = FindOrAddStation(index, "QQ1AB");
  EXPECT_EQ(&FindOrAddStation(index, "QQ1AB"), &first);
  FindOrAddStation(index, "QQ1A");
  FindOrAddStation(index, "ZZ9");
  FindOrAddStation(index, "9ZZ");
  FindOrAddStation(index, "A");
  FindOrAddStation(index, "");
  // The order is that of the character codes: the empty callsign first, digits before letters, and
  // a callsign before a longer one that begins with it.
  EXPECT_EQ(IndexOrder(index), (std::vector<std::string>{"", "9ZZ", "A", "QQ1A", "QQ1AB", "ZZ9"}));
  EXPECT_EQ(FindStation(index, "QQ1AB"), &first);
  EXPECT_EQ(FindStation(index, "QQ1ABC"), nullptr);
  EXPECT_TRUE(StationsInOrder(StationIndex{}).empty());
}

TEST(StationIndex, TheFirstEightCharactersAreTheKey) {
  StationIndex index;
  StationRecord& station = FindOrAddStation(index, "QQ1ABCDEX");
  EXPECT_EQ(station.Callsign.View(), "QQ1ABCDE");
  // Cut to eight characters, the spellings with X, with Y and with neither are one key, so a
  // single record serves them.
  EXPECT_EQ(&FindOrAddStation(index, "QQ1ABCDEY"), &station);
  EXPECT_EQ(&FindOrAddStation(index, "QQ1ABCDE"), &station);
  EXPECT_EQ(index.Stations.size(), 1u);
}

TEST(StationIndex, NewRecordsStartFreshAndNeverMove) {
  StationIndex index;
  StationRecord& station = FindOrAddStation(index, "QQ5MM");
  EXPECT_EQ(station.LineNo, 0);
  EXPECT_EQ(station.Locator.View(), "");
  EXPECT_EQ(station.Frequency, 0);
  EXPECT_EQ(station.StationType, 0);
  EXPECT_EQ(station.Radius, 0);
  EXPECT_EQ(station.LinkList, nullptr);
  EXPECT_EQ(station.Comment, "");
  LinkEntry& link = AppendLink(index, station);
  link.Station = &station;
  // QQ0 to QQ19999 fit into eight characters and differ from QQ5MM, which makes 20001 records. The
  // pointers taken before this growth must still hold after it.
  for (int i = 0; i < 20000; ++i) AppendLink(index, FindOrAddStation(index, "QQ" + std::to_string(i)));
  EXPECT_EQ(&FindOrAddStation(index, "QQ5MM"), &station);
  const std::vector<const StationRecord*> ordered = StationsInOrder(index);
  ASSERT_EQ(ordered.size(), 20001u);
  EXPECT_TRUE(std::is_sorted(ordered.begin(), ordered.end(),
                             [](auto* a, auto* b) { return a->Callsign.View() < b->Callsign.View(); }));
  EXPECT_EQ(station.LinkList, &link);
  EXPECT_EQ(link.Station, &station);
  EXPECT_EQ(link.LinkType, ' ');
}

TEST(StationIndex, LinksAreAppendedInOrder) {
  StationIndex index;
  StationRecord& station = FindOrAddStation(index, "QQ1AB");
  LinkEntry* appended[3];
  // The loop variable is a reference to the array slot, so the address of each new entry is kept
  // for the checks below.
  for (LinkEntry*& entry : appended) entry = &AppendLink(index, station);
  EXPECT_EQ(station.LinkList, appended[0]);
  EXPECT_EQ(appended[0]->Next, appended[1]);
  EXPECT_EQ(appended[1]->Next, appended[2]);
  EXPECT_EQ(appended[2]->Next, nullptr);
}

}  // namespace
