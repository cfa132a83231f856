#pragma once
// The network as the picture shows it: every station of the index, placed by
// its locator or not, and one link per pair of stations, judged as the link
// check judges it.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "line_facts.hpp"
#include "link_judgement.hpp"
#include "locator.hpp"
#include "station_index.hpp"

struct MapStation {
  const StationRecord* Record = nullptr;
  std::optional<GeoPosition> Position;  // none: not placed (no line, or no valid locator)
  WrittenNumbers Written;               // the frequency and radius as its line writes them
  // For a station without a line: the faulty line of its callsign that was
  // left out (the last one), if any.
  const SkippedLine* Skipped = nullptr;
};

struct MapLink {
  std::size_t From = 0;  // indices into the stations; for a one-sided link the
  std::size_t To = 0;    // station that lists the other, and the one that does not link back
  LinkVerdict Verdict = LinkVerdict::Mutual;
  char FromMark = ' ';
  char ToMark = ' ';  // the back link's mark; blank when there is none
};

struct NetworkModel {
  std::vector<MapStation> Stations;  // in callsign order
  std::vector<MapLink> Links;        // in the order of their first entry
};

bool HasEntry(const MapStation& station);

// A station's links to itself are left out: they are always in order. The
// stations refer to the index's records and to the facts, which must outlive
// the model.
NetworkModel BuildNetwork(const StationIndex& index, const LineFacts& facts = {});

// A link to a station whose only line was left out as faulty: the partner
// has a line, but a faulty one, which wants mending rather than a new line.
bool ToFaultyLine(const NetworkModel& network, const MapLink& link);

// "line 9 left out: Locator too long", for the station's hover text, in
// UTF-8 (a fault may name the line's own code-page text).
std::string DescribeSkippedLine(const SkippedLine& skipped);

struct NetworkCounts {
  std::size_t Placed = 0;
  std::size_t NotPlaced = 0;
  std::size_t Links = 0;
  std::size_t OneSided = 0;
  std::size_t Mistyped = 0;
};

NetworkCounts CountNetwork(const NetworkModel& network);
