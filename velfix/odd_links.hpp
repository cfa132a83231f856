#pragma once
// The stations of the sound lines, numbered, and every entry of theirs that
// the link check would report: each judged against its partner's first link
// back, as velcheck judges it.
#include <cstdint>
#include <vector>

#include "link_judgement.hpp"
#include "map_records.hpp"

inline constexpr std::uint32_t kNoStation = UINT32_MAX;

struct MapStations {
  std::vector<CallsignKey> Keys;       // by number, in the order of their first lines
  std::vector<std::size_t> LastLines;  // by number: the line that velcheck reports the station on
  std::vector<std::uint32_t> OfLine;   // one a line: its station, kNoStation for a faulty line
};

struct OddLink {
  std::size_t Line;
  std::uint32_t Entry;  // among MapRecords' entries
  std::uint32_t From;
  std::uint32_t To;     // kNoStation when the partner has no line
  LinkVerdict Verdict;  // OneSided, Mistyped or PartnerHasNoEntry
  char BackType;        // the partner's first link back, when Mistyped
};

// The odd entries in line order and list order; fills `stations`.
std::vector<OddLink> FindOddLinks(const WorkPlan& plan, const MapRecords& records, MapStations& stations);
