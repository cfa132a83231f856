#pragma once
// Every station that the map file names, each with the link list of its own
// line(s), found by callsign and walked in callsign order.
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "text_arena.hpp"

// A text field with a fixed capacity: storing keeps the first `Capacity`
// characters.
template <std::size_t Capacity>
struct FixedText {
  static_assert(Capacity <= UINT8_MAX, "the length is kept in 8 bits");
  std::uint8_t Length = 0;
  std::array<char, Capacity> Chars{};

  void Store(std::string_view text) {
    Length = static_cast<std::uint8_t>(std::min(text.size(), Capacity));
    std::copy_n(text.data(), Length, Chars.data());
  }
  std::string_view View() const { return {Chars.data(), Length}; }
};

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
  FixedText<kCallsignCapacity> Callsign;
  FixedText<kLocatorCapacity> Locator;
  std::int32_t Frequency = 0;
  std::uint8_t StationType = 0;
  std::uint16_t Radius = 0;
  LinkEntry* LinkList = nullptr;
  LinkEntry* LastLink = nullptr;
  std::string_view Comment;  // at most kCommentCapacity characters, kept in the index's arena
};

// A callsign's first 8 characters as one number (LeadingBytes): callsigns
// hold no zero bytes, so keys compare as the callsigns do.
using CallsignKey = std::uint64_t;

// Records live in a deque, so they never move; an open-addressing table of
// keys finds them. Link entries live in one pool, comments in an arena. All
// go at the end of the run.
struct StationIndex {
  struct Slot {
    CallsignKey Key = 0;
    StationRecord* Station = nullptr;  // none: the slot is free
  };
  std::vector<Slot> Slots = std::vector<Slot>(1024);
  std::deque<StationRecord> Stations;
  std::deque<LinkEntry> Links;
  TextArena Comments;
};

CallsignKey KeyOf(std::string_view callsign);

// The callsign whose key it is (its first 8 characters, as filed): the key's
// bytes up to the first zero, in `chars`. Inline: parsing a line calls it
// once for every entry.
inline std::string_view CallsignOfKey(CallsignKey key, std::array<char, kCallsignCapacity>& chars) {
  std::size_t length = 0;
  while (length < kCallsignCapacity && (key >> (56 - 8 * length) & 0xFF) != 0) {
    chars[length] = static_cast<char>(key >> (56 - 8 * length) & 0xFF);
    ++length;
  }
  return {chars.data(), length};
}
std::string CallsignOfKey(CallsignKey key);

// The record of the callsign's first 8 characters, added when new. The
// callsign holds digits and capital letters only.
StationRecord& FindOrAddStation(StationIndex& index, std::string_view callsign);

// Starts loading the place where the callsign's record is looked up.
void PrefetchStation(const StationIndex& index, std::string_view callsign);

// The record of the callsign's first 8 characters, or none.
const StationRecord* FindStation(const StationIndex& index, std::string_view callsign);

// Every record, in ascending callsign order.
std::vector<const StationRecord*> StationsInOrder(const StationIndex& index);

// A fresh entry at the end of the station's link list.
LinkEntry& AppendLink(StationIndex& index, StationRecord& station);
