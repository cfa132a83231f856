#include "station_index.hpp"

#include "bounded_string.hpp"
#include "key_slots.hpp"

namespace {

// The slot that holds the key, or the free slot where it belongs.
std::size_t FindSlot(const StationIndex& index, CallsignKey key) {
  return FindKeySlot(index.slots, key, [](const StationIndex::Slot& slot) { return slot.station ? slot.key : 0; });
}

void Grow(StationIndex& index) {
  std::vector<StationIndex::Slot> old(index.slots.size() * 2);
  old.swap(index.slots);
  for (const StationIndex::Slot& slot : old)
    if (slot.station) index.slots[FindSlot(index, slot.key)] = slot;
}

}  // namespace

CallsignKey KeyOf(std::string_view callsign) { return LeadingBytes(callsign.substr(0, kCallsignCapacity)); }

std::string CallsignOfKey(CallsignKey key) {
  std::array<char, kCallsignCapacity> chars{};
  return std::string(CallsignOfKey(key, chars));
}

StationRecord& FindOrAddStation(StationIndex& index, std::string_view callsign) {
  const CallsignKey key = KeyOf(callsign);
  std::size_t at = FindSlot(index, key);
  if (index.slots[at].station) return *index.slots[at].station;
  // Keep at least half the table free, so that probes stay short.
  if (2 * (index.stations.size() + 1) > index.slots.size()) {
    Grow(index);
    at = FindSlot(index, key);
  }
  StationRecord& station = index.stations.emplace_back();
  station.Callsign.Store(callsign);
  index.slots[at] = {key, &station};
  return station;
}

void PrefetchStation(const StationIndex& index, std::string_view callsign) {
  __builtin_prefetch(&index.slots[KeySlot(KeyOf(callsign), index.slots.size())]);
}

const StationRecord* FindStation(const StationIndex& index, std::string_view callsign) {
  return index.slots[FindSlot(index, KeyOf(callsign))].station;
}

std::vector<const StationRecord*> StationsInOrder(const StationIndex& index) {
  std::vector<StationIndex::Slot> used;
  used.reserve(index.stations.size());
  for (const StationIndex::Slot& slot : index.slots)
    if (slot.station) used.push_back(slot);
  std::sort(used.begin(), used.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  std::vector<const StationRecord*> ordered;
  ordered.reserve(used.size());
  for (const StationIndex::Slot& slot : used) ordered.push_back(slot.station);
  return ordered;
}

LinkEntry& AppendLink(StationIndex& index, StationRecord& station) {
  LinkEntry& entry = index.links.emplace_back();
  if (station.LastLink)
    station.LastLink->Next = &entry;
  else
    station.LinkList = &entry;
  station.LastLink = &entry;
  return entry;
}
