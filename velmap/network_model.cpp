#include "network_model.hpp"

#include <bit>
#include <cstdint>
#include <utility>

#include "key_slots.hpp"
#include "whole_number.hpp"
#include "xml_text.hpp"

namespace {

// Of the judgements of one pair, the one that the picture shows: a missing
// link back outweighs a wrong type, which outweighs agreement.
int Weight(LinkVerdict verdict) {
  switch (verdict) {
    case LinkVerdict::Mutual: return 0;
    case LinkVerdict::Mistyped: return 1;
    case LinkVerdict::OneSided: return 2;
    case LinkVerdict::PartnerHasNoEntry: return 3;
  }
  return 0;
}

std::uint64_t PairKey(std::size_t a, std::size_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << 32) | b;
}

// Numbers by keys that are never 0, in one array probed from the key's hash
// onwards: at a million stations, far fewer cache misses than a table of
// nodes.
class NumberTable {
 public:
  // At most two thirds full, so that probes stay short.
  explicit NumberTable(std::size_t capacity) : slots_(std::bit_ceil(capacity + capacity / 2 + 16)) {}

  // The key's number, which becomes `number` when the key is new; and whether it was.
  std::pair<std::size_t*, bool> Emplace(std::uint64_t key, std::size_t number) {
    Slot& slot = SlotOf(key);
    const bool added = slot.Key == 0;
    if (added) slot = {key, number};
    return {&slot.Number, added};
  }

  // The number of a key that is in the table.
  std::size_t At(std::uint64_t key) { return SlotOf(key).Number; }

 private:
  struct Slot {
    std::uint64_t Key = 0;
    std::size_t Number = 0;
  };

  // The key's slot, or the free one where it belongs.
  Slot& SlotOf(std::uint64_t key) {
    return slots_[FindKeySlot(
        slots_, key, [](const Slot& slot) { return slot.Key == 0; }, [](const Slot& slot) { return slot.Key; })];
  }

  std::vector<Slot> slots_;
};

std::uint64_t RecordKey(const StationRecord* record) { return reinterpret_cast<std::uintptr_t>(record); }

}  // namespace

bool HasEntry(const MapStation& station) { return station.Record->LineNo != 0; }

NetworkModel BuildNetwork(const StationIndex& index, const LineFacts& facts) {
  NetworkModel network;
  const std::vector<const StationRecord*> ordered = StationsInOrder(index);
  NumberTable numberOf(ordered.size());
  for (const StationRecord* record : ordered) {
    numberOf.Emplace(RecordKey(record), network.Stations.size());
    MapStation& station = network.Stations.emplace_back();
    station.Record = record;
    if (record->LineNo == 0) continue;
    station.Position = LocatorCentre(record->Locator.View());
    if (static_cast<std::size_t>(record->LineNo) < facts.NumbersOfLine.size())
      station.Written = facts.NumbersOfLine[static_cast<std::size_t>(record->LineNo)];
  }
  for (const SkippedLine& skipped : facts.Skipped) {
    const StationRecord* record = FindStation(index, skipped.Callsign);
    if (record != nullptr && record->LineNo == 0) network.Stations[numberOf.At(RecordKey(record))].Skipped = &skipped;
  }

  // Each pair's link, by the key of the pair (never 0: the two differ).
  NumberTable linkOfPair(index.Links.size());
  std::vector<LinkJudgement> judged;
  for (std::size_t from = 0; from < network.Stations.size(); ++from) {
    if (!HasEntry(network.Stations[from])) continue;
    JudgeLinksOf(*network.Stations[from].Record, judged);
    for (const LinkJudgement& judgement : judged) {
      const std::size_t to = numberOf.At(RecordKey(judgement.To));
      if (to == from) continue;
      const MapLink link{from, to, judgement.Verdict, judgement.FromType, judgement.BackType};
      const auto [found, added] = linkOfPair.Emplace(PairKey(from, to), network.Links.size());
      if (added)
        network.Links.push_back(link);
      else if (Weight(link.Verdict) > Weight(network.Links[*found].Verdict))
        network.Links[*found] = link;
    }
  }
  return network;
}

bool ToFaultyLine(const NetworkModel& network, const MapLink& link) {
  return link.Verdict == LinkVerdict::PartnerHasNoEntry && network.Stations[link.To].Skipped != nullptr;
}

std::string DescribeSkippedLine(const SkippedLine& skipped) {
  return "line " + FormatNumber(skipped.Line) + " left out: " + Utf8FromCodePage(skipped.Fault);
}

NetworkCounts CountNetwork(const NetworkModel& network) {
  NetworkCounts counts;
  for (const MapStation& station : network.Stations) (station.Position ? counts.Placed : counts.NotPlaced) += 1;
  counts.Links = network.Links.size();
  for (const MapLink& link : network.Links) {
    if (link.Verdict == LinkVerdict::OneSided) ++counts.OneSided;
    if (link.Verdict == LinkVerdict::Mistyped) ++counts.Mistyped;
  }
  return counts;
}
