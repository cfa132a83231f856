#include "odd_links.hpp"

#include <algorithm>
#include <atomic>
#include <optional>

#include "key_slots.hpp"

namespace {

// Station numbers by key, filled side by side: open addressing, at least
// half the slots free. A slot holds a line, the key being that line's, so
// that the table takes a quarter of the room of one that holds the keys
// too; it is claimed by the first line filed under it and keeps the least
// of them.
class StationTable {
 public:
  StationTable(const WorkPlan& plan, const BulkVector<CallsignKey>& keys) : keys_(keys) {
    std::size_t size = 1024;
    while (size < 2 * keys.size()) size *= 2;
    slots_.resize(size);
    ForEachBlock(plan, size, [&](const WorkBlock& block) {
      std::fill(slots_.begin() + static_cast<std::ptrdiff_t>(block.Begin),
                slots_.begin() + static_cast<std::ptrdiff_t>(block.End), kNoStation);
    });
  }

  void Add(std::uint32_t line) {
    const CallsignKey key = keys_[line];
    for (std::size_t at = KeySlot(key, slots_.size());; at = NextKeySlot(at, slots_.size())) {
      std::atomic_ref<std::uint32_t> slot(slots_[at]);
      std::uint32_t held = kNoStation;
      if (slot.compare_exchange_strong(held, line)) return;
      // A slot only ever passes to a lesser line of the key that claimed it.
      if (keys_[held] != key) continue;
      while (line < held && !slot.compare_exchange_weak(held, line)) {
      }
      return;
    }
  }

  // Once every line is filed.
  std::uint32_t Find(CallsignKey key) const {
    return slots_[FindKeySlot(
        slots_, key, [](std::uint32_t line) { return line == kNoStation; },
        [&](std::uint32_t line) { return keys_[line]; })];
  }

 private:
  const BulkVector<CallsignKey>& keys_;
  BulkVector<std::uint32_t> slots_;  // lines, kNoStation where free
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
  StationTable table(plan, records.Keys);
  ForEachBlock(plan, lineCount, [&](const WorkBlock& block) {
    for (std::size_t line = block.Begin; line < block.End; ++line)
      if (records.Sound[line]) table.Add(static_cast<std::uint32_t>(line));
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
