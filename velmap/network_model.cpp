#include "network_model.hpp"

#include <cstdint>
#include <unordered_map>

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

}  // namespace

bool HasEntry(const MapStation& station) { return station.record->LineNo != 0; }

NetworkModel BuildNetwork(const StationIndex& index) {
  NetworkModel network;
  std::unordered_map<const StationRecord*, std::size_t> numberOf;
  for (const StationRecord* record : StationsInOrder(index)) {
    numberOf.emplace(record, network.stations.size());
    MapStation& station = network.stations.emplace_back();
    station.record = record;
    if (record->LineNo != 0) station.position = LocatorCentre(record->Locator.View());
  }

  std::unordered_map<std::uint64_t, std::size_t> linkOfPair;
  std::vector<LinkJudgement> judged;
  for (std::size_t from = 0; from < network.stations.size(); ++from) {
    if (!HasEntry(network.stations[from])) continue;
    JudgeLinksOf(*network.stations[from].record, judged);
    for (const LinkJudgement& judgement : judged) {
      const std::size_t to = numberOf.at(judgement.To);
      if (to == from) continue;
      const MapLink link{from, to, judgement.Verdict, judgement.FromType, judgement.BackType};
      const auto [found, added] = linkOfPair.emplace(PairKey(from, to), network.links.size());
      if (added)
        network.links.push_back(link);
      else if (Weight(link.verdict) > Weight(network.links[found->second].verdict))
        network.links[found->second] = link;
    }
  }
  return network;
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
