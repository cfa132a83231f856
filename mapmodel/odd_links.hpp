#pragma once
// The stations of the sound lines and every entry of theirs that the link
// check would report: each judged against its partner's first link back, as
// velcheck judges it. A station is numbered by its first sound line.
#include <cstdint>
#include <optional>
#include <vector>

#include "link_judgement.hpp"
#include "map_records.hpp"

inline constexpr std::uint32_t kNoStation = UINT32_MAX;

struct MapStations {
  BulkVector<std::uint32_t> OfLine;    // one a line: its station, kNoStation for a faulty line
  BulkVector<std::uint32_t> LastLine;  // by station: the line that velcheck reports it on
  BulkVector<std::uint32_t> NextLine;  // one a line: the station's next sound line, or kNoStation
  BulkVector<std::uint32_t> Partners;  // one an entry of MapRecords: the station it names, or kNoStation
};

struct OddLink {
  std::uint32_t Line;
  std::uint32_t Entry;  // among MapRecords' entries
  std::uint32_t From;
  std::uint32_t To;        // kNoStation when the partner has no line
  LinkVerdict Verdict;     // OneSided, Mistyped or PartnerHasNoEntry
  char BackType;           // the partner's first link back, when Mistyped
  std::uint32_t BackLine;  // the line that holds it
};

// The entry's judgement against its partner's first link back, when it is
// odd; none for a line without a station. `stations` is filled.
std::optional<OddLink> JudgeEntry(const MapRecords& records, const MapStations& stations, std::uint32_t line,
                                  std::uint32_t entry);

// The odd entries in line order and list order; fills `stations`.
std::vector<OddLink> FindOddLinks(const WorkPlan& plan, const MapRecords& records, MapStations& stations);
