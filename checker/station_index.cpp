#include "station_index.hpp"

#include "bounded_string.hpp"

StationRecord& FindOrAddStation(StationIndex& index, std::string_view callsign) {
  const std::string_view key = callsign.substr(0, kCallsignCapacity);
  auto place = index.stations.lower_bound(key);
  if (place == index.stations.end() || place->first != key) {
    place = index.stations.emplace_hint(place, std::string(key), StationRecord{});
    place->second.Callsign = Bounded(key, kCallsignCapacity);
  }
  return place->second;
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
