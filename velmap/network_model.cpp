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
    const bool added = slot.key == 0;
    if (added) slot = {key, number};
    return {&slot.number, added};
  }

  // The number of a key that is in the table.
  std::size_t At(std::uint64_t key) { return SlotOf(key).number; }

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::size_t number = 0;
  };

  // The key's slot, or the free one where it belongs.
  Slot& SlotOf(std::uint64_t key) {
    return slots_[FindKeySlot(slots_, key, [](const Slot& slot) { return slot.key; })];
  }

  std::vector<Slot> slots_;
};

std::uint64_t RecordKey(const StationRecord* record) { return reinterpret_cast<std::uintptr_t>(record); }

}  // namespace

bool HasEntry(const MapStation& station) { return station.record->LineNo != 0; }

NetworkModel BuildNetwork(const StationIndex& index, const LineFacts& facts) {
  NetworkModel network;
  const std::vector<const StationRecord*> ordered = StationsInOrder(index);
  NumberTable numberOf(ordered.size());
  for (const StationRecord* record : ordered) {
    numberOf.Emplace(RecordKey(record), network.stations.size());
    MapStation& station = network.stations.emplace_back();
    station.record = record;
    if (record->LineNo == 0) continue;
    station.position = LocatorCentre(record->Locator.View());
    if (static_cast<std::size_t>(record->LineNo) < facts.numbersOfLine.size())
      station.written = facts.numbersOfLine[static_cast<std::size_t>(record->LineNo)];
  }
  for (const SkippedLine& skipped : facts.skipped) {
    const StationRecord* record = FindStation(index, skipped.callsign);
    if (record != nullptr && record->LineNo == 0)
      network.stations[numberOf.At(RecordKey(record))].skippedLine = &skipped;
  }

  // Each pair's link, by the key of the pair (never 0: the two differ).
  NumberTable linkOfPair(index.Links.size());
  std::vector<LinkJudgement> judged;
  for (std::size_t from = 0; from < network.stations.size(); ++from) {
    if (!HasEntry(network.stations[from])) continue;
    JudgeLinksOf(*network.stations[from].record, judged);
    for (const LinkJudgement& judgement : judged) {
      const std::size_t to = numberOf.At(RecordKey(judgement.To));
      if (to == from) continue;
      const MapLink link{from, to, judgement.Verdict, judgement.FromType, judgement.BackType};
      const auto [found, added] = linkOfPair.Emplace(PairKey(from, to), network.links.size());
      if (added)
        network.links.push_back(link);
      else if (Weight(link.verdict) > Weight(network.links[*found].verdict))
        network.links[*found] = link;
    }
  }
  return network;
}

bool ToFaultyLine(const NetworkModel& network, const MapLink& link) {
  return link.verdict == LinkVerdict::PartnerHasNoEntry && network.stations[link.to].skippedLine != nullptr;
}

std::string DescribeSkippedLine(const SkippedLine& skipped) {
  return "line " + FormatNumber(skipped.line) + " left out: " + Utf8FromCodePage(skipped.fault);
}

NetworkCounts CountNetwork(const NetworkModel& network) {
  NetworkCounts counts;
  for (const MapStation& station : network.stations) (station.position ? counts.placed : counts.notPlaced) += 1;
  counts.links = network.links.size();
  for (const MapLink& link : network.links) {
    if (link.verdict == LinkVerdict::OneSided) ++counts.oneSided;
    if (link.verdict == LinkVerdict::Mistyped) ++counts.mistyped;
  }
  return counts;
}
