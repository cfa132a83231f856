#pragma once
// Every station that the map file names, in callsign order, each with the
// link list of its own line(s).
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

inline constexpr std::size_t kCallsignCapacity = 8;
inline constexpr std::size_t kLocatorCapacity = 6;
inline constexpr std::size_t kCommentCapacity = 70;

struct StationRecord;

struct LinkEntry {
  StationRecord* Station = nullptr;  // none only after a rejected callsign
  char LinkType = ' ';
  LinkEntry* Next = nullptr;
};

struct StationRecord {
  std::int32_t LineNo = 0;  // 0 while the station has no line of its own
  std::string Callsign;
  std::string Locator;
  std::int32_t Frequency = 0;
  std::uint8_t StationType = 0;
  std::uint16_t Radius = 0;
  LinkEntry* LinkList = nullptr;
  LinkEntry* LastLink = nullptr;
  std::string Comment;
};

// The ordered map keeps the records in ascending callsign order (byte-wise,
// a prefix first) and never moves one, so links may point at them for the
// whole run. The link entries live in one pool; both go at the end of the run.
struct StationIndex {
  std::map<std::string, StationRecord, std::less<>> stations;
  std::deque<LinkEntry> links;
};

// The record of the callsign's first 8 characters, added when new.
StationRecord& FindOrAddStation(StationIndex& index, std::string_view callsign);

// A fresh entry at the end of the station's link list.
LinkEntry& AppendLink(StationIndex& index, StationRecord& station);
