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
  const StationRecord* record = nullptr;
  std::optional<GeoPosition> position;  // none: not placed (no line, or no valid locator)
  WrittenNumbers written;               // the frequency and radius as its line writes them
  // For a station without a line: the faulty line of its callsign that was
  // left out (the last one), if any.
  const SkippedLine* skippedLine = nullptr;
};

struct MapLink {
  std::size_t from = 0;  // indices into the stations; for a one-sided link the
  std::size_t to = 0;    // station that lists the other, and the one that does not link back
  LinkVerdict verdict = LinkVerdict::Mutual;
  char fromMark = ' ';
  char toMark = ' ';  // the back link's mark; blank when there is none
};

struct NetworkModel {
  std::vector<MapStation> stations;  // in callsign order
  std::vector<MapLink> links;        // in the order of their first entry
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
  std::size_t placed = 0;
  std::size_t notPlaced = 0;
  std::size_t links = 0;
  std::size_t oneSided = 0;
  std::size_t mistyped = 0;
};

NetworkCounts CountNetwork(const NetworkModel& network);
