#include "odd_links.hpp"

#include <algorithm>
#include <atomic>
#include <optional>

#include "key_slots.hpp"

namespace {

// Station numbers by key, filled side by side: open addressing, at least
// half the slots free. A slot is claimed by its key (no line's key is 0, the
// key of the empty callsign) and keeps the least line filed under it.
class StationTable {
 public:
  StationTable(const WorkPlan& plan, std::size_t lines) {
    std::size_t size = 1024;
    while (size < 2 * lines) size *= 2;
    slots_.resize(size);
    ForEachBlock(plan, size, [&](const WorkBlock& block) {
      std::fill(slots_.begin() + static_cast<std::ptrdiff_t>(block.Begin),
                slots_.begin() + static_cast<std::ptrdiff_t>(block.End), Slot{0, kNoStation});
    });
  }

  void Add(CallsignKey key, std::uint32_t line) {
    for (std::size_t at = KeySlot(key, slots_.size());; at = NextKeySlot(at, slots_.size())) {
      CallsignKey found = 0;
      std::atomic_ref<CallsignKey> slotKey(slots_[at].Key);
      if (!slotKey.compare_exchange_strong(found, key) && found != key) continue;
      std::atomic_ref<std::uint32_t> first(slots_[at].FirstLine);
      std::uint32_t least = first.load();
      while (line < least && !first.compare_exchange_weak(least, line)) {
      }
      return;
    }
  }

  // Once every line is filed.
  std::uint32_t Find(CallsignKey key) const {
    const Slot& slot = slots_[FindKeySlot(slots_, key, [](const Slot& slot) { return slot.Key; })];
    return slot.Key == 0 ? kNoStation : slot.FirstLine;
  }

 private:
  // Without initialisers: the workers clear the slots, side by side.
  struct Slot {
    CallsignKey Key;
    std::uint32_t FirstLine;
  };

  BulkVector<Slot> slots_;
};

}  // namespace

std::optional<OddLink> JudgeEntry(const MapRecords& records, const MapStations& stations, std::uint32_t line,
                                  std::uint32_t entry) {
  const std::uint32_t from = stations.OfLine[line];
  if (from == kNoStation) return std::nullopt;
  const std::uint32_t to = stations.Partners[entry];
  // The partner's first link back, velcheck's: on its lines in line order.
  std::optional<char> backType;
  std::uint32_t backLine = kNoStation;
  for (std::uint32_t at = to; at != kNoStation && !backType; at = stations.NextLine[at]) {
    backType = FirstLinkBack(stations.Partners.data(), records.LinkTypes.data(), records.LinkStarts[at],
                             records.LinkStarts[at + 1], from);
    if (backType) backLine = at;
  }
  const LinkVerdict verdict = JudgeLink(records.LinkTypes[entry], to != kNoStation, backType);
  if (verdict == LinkVerdict::Mutual) return std::nullopt;
  return OddLink{line, entry, from, to, verdict, backType.value_or(' '), backLine};
}

std::vector<OddLink> FindOddLinks(const WorkPlan& plan, const MapRecords& records, MapStations& stations) {
  const std::size_t lineCount = records.Lines.size();
  StationTable table(plan, lineCount);
  ForEachBlock(plan, lineCount, [&](const WorkBlock& block) {
    for (std::size_t line = block.Begin; line < block.End; ++line)
      if (records.Sound[line]) table.Add(records.Keys[line], static_cast<std::uint32_t>(line));
  });
  // Each station's sound lines in line order, linked from its first one,
  // whose number the station takes. Nearly every station has one line: the
  // later lines of the others are linked in line order behind.
  stations.OfLine.resize(lineCount);
  stations.LastLine.resize(lineCount);
  stations.NextLine.resize(lineCount);
  std::vector<std::vector<std::uint32_t>> laterLines(BlockCount(plan, lineCount));
  ForEachBlock(plan, lineCount, [&](const WorkBlock& block) {
    for (auto line = static_cast<std::uint32_t>(block.Begin); line < block.End; ++line) {
      const std::uint32_t station = records.Sound[line] ? table.Find(records.Keys[line]) : kNoStation;
      stations.OfLine[line] = station;
      stations.LastLine[line] = station == line ? line : kNoStation;
      stations.NextLine[line] = kNoStation;
      if (station != kNoStation && station != line) laterLines[block.Index].push_back(line);
    }
  });
  for (const std::vector<std::uint32_t>& block : laterLines)
    for (std::uint32_t line : block) {
      const std::uint32_t station = stations.OfLine[line];
      stations.NextLine[stations.LastLine[station]] = line;
      stations.LastLine[station] = line;
    }

  BulkVector<std::uint32_t>& partners = stations.Partners;
  partners.resize(records.LinkKeys.size());
  ForEachBlock(plan, records.LinkKeys.size(), [&](const WorkBlock& block) {
    for (std::size_t entry = block.Begin; entry < block.End; ++entry)
      partners[entry] = table.Find(records.LinkKeys[entry]);
  });

  std::vector<std::vector<OddLink>> found(BlockCount(plan, lineCount));
  ForEachBlock(plan, lineCount, [&](const WorkBlock& block) {
    for (auto line = static_cast<std::uint32_t>(block.Begin); line < block.End; ++line)
      for (std::uint32_t entry = records.LinkStarts[line]; entry < records.LinkStarts[line + 1]; ++entry)
        if (const std::optional<OddLink> odd = JudgeEntry(records, stations, line, entry))
          found[block.Index].push_back(*odd);
  });
  std::vector<OddLink> odd;
  for (const std::vector<OddLink>& block : found) odd.insert(odd.end(), block.begin(), block.end());
  return odd;
}
