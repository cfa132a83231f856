#pragma once
// Lines filed by callsign keys, so that the lines of a key, or those whose
// entries name it, are found without a look at every line: an
// open-addressing table (key_slots.hpp) whose slots hold line numbers only,
// at least half of them free when filed. A line is filed under a key once
// for each time it holds it; whether a line met among a key's slots holds
// the key is asked of the line's records. A line taken out leaves a mark,
// which lookups step over and later filings take; the table is filed anew
// once lines and marks fill three slots in four.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "map_records.hpp"

inline constexpr std::uint32_t kFreeSlot = UINT32_MAX;
inline constexpr std::uint32_t kLeftSlot = UINT32_MAX - 1;

enum class FiledBy : std::uint8_t { OwnKey, EntryKeys };

struct KeyedLines {
  FiledBy By = FiledBy::OwnKey;
  BulkVector<std::uint32_t> Slots;  // lines, kFreeSlot or kLeftSlot
  std::size_t Filed = 0;
  std::size_t Left = 0;
};

// Every line of the records under its own key, or under each of its entries' keys.
KeyedLines FileKeyedLines(const WorkPlan& plan, const MapRecords& records, FiledBy by);

// Files the line under each of its keys, or takes it out of them; false
// where the table is to be filed anew instead.
bool FileLine(KeyedLines& lines, const MapRecords& records, std::uint32_t line);
bool TakeLine(KeyedLines& lines, const MapRecords& records, std::uint32_t line);

// The lines filed under the key that hold it, in line order.
std::vector<std::uint32_t> LinesOfKey(const KeyedLines& lines, const MapRecords& records, CallsignKey key);

// Every line from `first` on moved by `by`, as where lines were made or joined before it.
void MoveLines(KeyedLines& lines, const WorkPlan& plan, std::uint32_t first, std::int64_t by);
