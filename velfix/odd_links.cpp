/*
 * Numbers the stations of the sound lines and collects the entries whose verdict is not Mutual.
 * The numbering runs in one thread, since numbers follow the order of first lines; after it the
 * table is only read, so the parallel blocks can share it. Partners are looked up once for every
 * entry, then each sound line's entries are judged against the partner's own entries.
 */
#include "odd_links.hpp"

#include <optional>

namespace {

// Station numbers by key: open addressing, at least half the slots free.
class StationTable {
 public:
  // The size stays a power of two, so that FindSlot can mask instead of divide. 3000 lines need
  // 6000 slots and get 8192.
  explicit StationTable(std::size_t stations) {
    std::size_t size = 1024;
    while (size < 2 * stations) size *= 2;
    slots_.assign(size, Slot{});
  }

  // The key's number, or `fresh` once it is filed under it.
  std::uint32_t FindOrAdd(CallsignKey key, std::uint32_t fresh) {
    Slot& slot = slots_[FindSlot(key)];
    if (slot.Number == kNoStation) slot = {key, fresh};
    return slot.Number;
  }

  // An unknown key ends at an empty slot, whose number is kNoStation.
  std::uint32_t Find(CallsignKey key) const { return slots_[FindSlot(key)].Number; }

 private:
  struct Slot {
    CallsignKey Key = 0;
    // The number, not the key, marks a slot as empty, so no key value is reserved.
    std::uint32_t Number = kNoStation;
  };

  // Gives the key's slot or the empty one where it belongs, wrapping round at the end. The search
  // for an absent key ends only because some slot is free.
  std::size_t FindSlot(CallsignKey key) const {
    // Fibonacci hashing: the high bits of the product spread the keys well.
    std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
    while (slots_[at].Number != kNoStation && slots_[at].Key != key) at = (at + 1) & (slots_.size() - 1);
    return at;
  }

  std::vector<Slot> slots_;
};

}  // namespace

std::vector<OddLink> FindOddLinks(const WorkPlan& plan, const MapRecords& records, MapStations& stations) {
  const std::size_t lineCount = records.Lines.size();
  StationTable table(lineCount);
  stations.OfLine.assign(lineCount, kNoStation);
  for (std::size_t line = 0; line < lineCount; ++line) {
    if (!records.Sound[line]) continue;
    const auto fresh = static_cast<std::uint32_t>(stations.Keys.size());
    const std::uint32_t number = table.FindOrAdd(records.Keys[line], fresh);
    // Numbers already filed are below stations.Keys.size(), so equality means a new station.
    if (number == fresh) {
      stations.Keys.push_back(records.Keys[line]);
      stations.LastLines.push_back(line);
    }
    stations.OfLine[line] = number;
    // Lines ascend, so the last sound line of a station stays.
    stations.LastLines[number] = line;
  }

  // Each station's sound lines side by side, in line order.
  const std::size_t stationCount = stations.Keys.size();
  // Counts sit one place up, so that the running sum turns them into starts: stations with 2, 1
  // and 3 lines give 0, 2, 1, 3 and then 0, 2, 3, 6.
  std::vector<std::uint32_t> lineStarts(stationCount + 1, 0);
  for (const std::uint32_t number : stations.OfLine)
    if (number != kNoStation) ++lineStarts[number + 1];
  for (std::size_t number = 0; number < stationCount; ++number) lineStarts[number + 1] += lineStarts[number];
  std::vector<std::uint32_t> linesOf(lineStarts.back());
  {
    // A copy to advance while filling; lineStarts itself is still needed by firstLinkBack.
    std::vector<std::uint32_t> next(lineStarts.begin(), lineStarts.end() - 1);
    for (std::size_t line = 0; line < lineCount; ++line)
      if (stations.OfLine[line] != kNoStation) linesOf[next[stations.OfLine[line]]++] = static_cast<std::uint32_t>(line);
  }

  BulkVector<std::uint32_t> partners(records.LinkKeys.size());
  ForEachBlock(plan, records.LinkKeys.size(), [&](const WorkBlock& block) {
    for (std::size_t entry = block.Begin; entry < block.End; ++entry) partners[entry] = table.Find(records.LinkKeys[entry]);
  });

  const auto firstLinkBack = [&](std::uint32_t from, std::uint32_t to) -> std::optional<char> {
    for (std::uint32_t at = lineStarts[from]; at < lineStarts[from + 1]; ++at) {
      const std::uint32_t line = linesOf[at];
      for (std::uint32_t entry = records.LinkStarts[line]; entry < records.LinkStarts[line + 1]; ++entry)
        if (partners[entry] == to) return records.LinkTypes[entry];
    }
    return std::nullopt;
  };
  std::vector<std::vector<OddLink>> found(BlockCount(plan, lineCount));
  ForEachBlock(plan, lineCount, [&](const WorkBlock& block) {
    for (std::size_t line = block.Begin; line < block.End; ++line) {
      const std::uint32_t from = stations.OfLine[line];
      if (from == kNoStation) continue;
      for (std::uint32_t entry = records.LinkStarts[line]; entry < records.LinkStarts[line + 1]; ++entry) {
        const std::uint32_t to = partners[entry];
        const bool partnerHasEntry = to != kNoStation;
        // kNoStation must not reach firstLinkBack, which would index lineStarts with it.
        const std::optional<char> back = partnerHasEntry ? firstLinkBack(to, from) : std::nullopt;
        const LinkVerdict verdict = JudgeLink(records.LinkTypes[entry], partnerHasEntry, back);
        if (verdict != LinkVerdict::Mutual) found[block.Index].push_back({line, entry, from, to, verdict, back.value_or(' ')});
      }
    }
  });
  std::vector<OddLink> odd;
  // Joining by block index keeps line order, whichever block ended first.
  for (const std::vector<OddLink>& block : found) odd.insert(odd.end(), block.begin(), block.end());
  return odd;
}
