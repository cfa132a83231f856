/*
 * Files line numbers under callsign keys and finds them again by walking from a key's slot to the
 * first free one. The slots hold no keys, so taking out and looking up read them from the records:
 * TakeLine must run while the records still hold the line's old keys, FileLine once they hold the
 * new ones, with MoveLines between the two where line numbers shift. After a false from either,
 * the line may be filed under only some of its keys until FileKeyedLines builds the table again.
 */
#include "keyed_lines.hpp"

#include <algorithm>
#include <atomic>

#include "key_slots.hpp"

namespace {

// Calls visit(key) for each key the line is filed under.
template <typename Visit>
void EachKeyOf(FiledBy by, const MapRecords& records, std::uint32_t line, Visit&& visit) {
  if (by == FiledBy::OwnKey) {
    visit(records.Keys[line]);
    return;
  }
  for (std::uint32_t entry = records.LinkStarts[line]; entry < records.LinkStarts[line + 1]; ++entry)
    visit(records.LinkKeys[entry]);
}

bool Holds(FiledBy by, const MapRecords& records, std::uint32_t line, CallsignKey key) {
  bool holds = false;
  EachKeyOf(by, records, line, [&](CallsignKey held) { holds = holds || held == key; });
  return holds;
}

// Marks count too, since only a free slot ends a walk: 1024 slots are crowded from 769 lines and
// marks on (3076 > 3072).
bool Crowded(const KeyedLines& lines) { return (lines.Filed + lines.Left) * 4 > lines.Slots.size() * 3; }

}  // namespace

KeyedLines FileKeyedLines(const WorkPlan& plan, const MapRecords& records, FiledBy by) {
  KeyedLines lines;
  lines.By = by;
  const std::size_t count = records.Keys.size();
  lines.Filed = by == FiledBy::OwnKey ? count : records.LinkKeys.size();
  lines.Slots.resize(std::max<std::size_t>(1024, 2 * lines.Filed + 2));
  ForEachBlock(plan, lines.Slots.size(), [&](const WorkBlock& block) {
    std::fill(lines.Slots.begin() + static_cast<std::ptrdiff_t>(block.Begin),
              lines.Slots.begin() + static_cast<std::ptrdiff_t>(block.End), kFreeSlot);
  });
  ForEachBlock(plan, count, [&](const WorkBlock& block) {
    for (auto line = static_cast<std::uint32_t>(block.Begin); line < block.End; ++line)
      EachKeyOf(by, records, line, [&](CallsignKey key) {
        for (std::size_t at = KeySlot(key, lines.Slots.size());; at = NextKeySlot(at, lines.Slots.size())) {
          // A failed exchange writes the slot's line into it, so it is set anew for each slot.
          std::uint32_t free = kFreeSlot;
          // Claims the slot only while it is still free, so blocks working side by side never
          // overwrite each other's filings; the loser walks on.
          if (std::atomic_ref<std::uint32_t>(lines.Slots[at]).compare_exchange_strong(free, line)) return;
        }
      });
  });
  return lines;
}

bool FileLine(KeyedLines& lines, const MapRecords& records, std::uint32_t line) {
  bool roomy = true;
  EachKeyOf(lines.By, records, line, [&](CallsignKey key) {
    // A crowded table takes no more: it is filed anew.
    roomy = roomy && !Crowded(lines);
    if (!roomy) return;
    std::size_t at = KeySlot(key, lines.Slots.size());
    while (lines.Slots[at] != kFreeSlot && lines.Slots[at] != kLeftSlot) at = NextKeySlot(at, lines.Slots.size());
    // A reused mark leaves the sum of Filed and Left as it was.
    if (lines.Slots[at] == kLeftSlot) --lines.Left;
    lines.Slots[at] = line;
    ++lines.Filed;
  });
  return roomy && !Crowded(lines);
}

bool TakeLine(KeyedLines& lines, const MapRecords& records, std::uint32_t line) {
  bool found = true;
  EachKeyOf(lines.By, records, line, [&](CallsignKey key) {
    // The line met first among the key's slots, which may be its filing
    // under another key: each filing of the line is found from every key's
    // slots it was met among, so taking any of them out keeps the others found.
    std::size_t at = KeySlot(key, lines.Slots.size());
    while (lines.Slots[at] != kFreeSlot && lines.Slots[at] != line) at = NextKeySlot(at, lines.Slots.size());
    if (lines.Slots[at] == kFreeSlot) {
      found = false;
      return;
    }
    // Freeing the slot instead would end walks here and hide lines filed beyond it.
    lines.Slots[at] = kLeftSlot;
    --lines.Filed;
    ++lines.Left;
  });
  return found;
}

std::vector<std::uint32_t> LinesOfKey(const KeyedLines& lines, const MapRecords& records, CallsignKey key) {
  std::vector<std::uint32_t> found;
  for (std::size_t at = KeySlot(key, lines.Slots.size()); lines.Slots[at] != kFreeSlot;
       at = NextKeySlot(at, lines.Slots.size()))
    if (lines.Slots[at] != kLeftSlot && Holds(lines.By, records, lines.Slots[at], key))
      found.push_back(lines.Slots[at]);
  // A line whose entries name the key twice is met in two slots but returned once.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

void MoveLines(KeyedLines& lines, const WorkPlan& plan, std::uint32_t first, std::int64_t by) {
  ForEachBlock(plan, lines.Slots.size(), [&](const WorkBlock& block) {
    for (std::size_t at = block.Begin; at < block.End; ++at) {
      std::uint32_t& line = lines.Slots[at];
      // Both marks are the highest values and would otherwise pass as lines from `first` on. Slots
      // keep their places, which come from the keys, not the line numbers.
      if (line >= first && line != kFreeSlot && line != kLeftSlot) line = static_cast<std::uint32_t>(line + by);
    }
  });
}
