/*
 * Finds stations by a number packed from the callsign, adds new ones and chains links to them.
 * Lookup and insertion share one slot search, whose result holds only until the table grows. Slots
 * carry just a key and a pointer, so growing and sorting move slots, never records.
 */
#include "station_index.hpp"

#include "bounded_string.hpp"
#include "key_slots.hpp"

namespace {

// The slot that holds the key, or the free slot where it belongs.
std::size_t FindSlot(const StationIndex& index, CallsignKey key) {
  // A null station marks a free slot; the key cannot, since the empty callsign's key is 0 too.
  return FindKeySlot(
      index.Slots, key, [](const StationIndex::Slot& slot) { return slot.Station == nullptr; },
      [](const StationIndex::Slot& slot) { return slot.Key; });
}

void Grow(StationIndex& index) {
  std::vector<StationIndex::Slot> old(index.Slots.size() * 2);
  // The index now has the empty, doubled table, and the old slots are refiled from here.
  old.swap(index.Slots);
  for (const StationIndex::Slot& slot : old)
    if (slot.Station) index.Slots[FindSlot(index, slot.Key)] = slot;
}

}  // namespace

CallsignKey KeyOf(std::string_view callsign) { return LeadingBytes(callsign.substr(0, kCallsignCapacity)); }

std::string CallsignOfKey(CallsignKey key) {
  std::array<char, kCallsignCapacity> chars{};
  // Copies the characters out before the local array goes.
  return std::string(CallsignOfKey(key, chars));
}

StationRecord& FindOrAddStation(StationIndex& index, std::string_view callsign) {
  const CallsignKey key = KeyOf(callsign);
  std::size_t at = FindSlot(index, key);
  if (index.Slots[at].Station) return *index.Slots[at].Station;
  // Keep at least half the table free, so that probes stay short.
  if (2 * (index.Stations.size() + 1) > index.Slots.size()) {
    // With 1024 slots, the 513th station gets here: 2 * 513 exceeds 1024.
    Grow(index);
    // The slot found earlier belonged to the smaller table.
    at = FindSlot(index, key);
  }
  StationRecord& station = index.Stations.emplace_back();
  station.Callsign.Store(callsign);
  index.Slots[at] = {key, &station};
  return station;
}

void PrefetchStation(const StationIndex& index, std::string_view callsign) {
  __builtin_prefetch(&index.Slots[KeySlot(KeyOf(callsign), index.Slots.size())]);
}

const StationRecord* FindStation(const StationIndex& index, std::string_view callsign) {
  // A free slot's station is null, which serves as "none".
  return index.Slots[FindSlot(index, KeyOf(callsign))].Station;
}

std::vector<const StationRecord*> StationsInOrder(const StationIndex& index) {
  std::vector<StationIndex::Slot> used;
  used.reserve(index.Stations.size());
  for (const StationIndex::Slot& slot : index.Slots)
    if (slot.Station) used.push_back(slot);
  std::sort(used.begin(), used.end(), [](const auto& a, const auto& b) { return a.Key < b.Key; });
  std::vector<const StationRecord*> ordered;
  ordered.reserve(used.size());
  for (const StationIndex::Slot& slot : used) ordered.push_back(slot.Station);
  return ordered;
}

LinkEntry& AppendLink(StationIndex& index, StationRecord& station) {
  // Growing a deque at its end leaves earlier entries in place, so Next pointers stay valid.
  LinkEntry& entry = index.Links.emplace_back();
  if (station.LastLink)
    station.LastLink->Next = &entry;
  else
    station.LinkList = &entry;
  station.LastLink = &entry;
  return entry;
}
