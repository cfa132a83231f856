#include "map_model.hpp"

#include <algorithm>
#include <optional>

#include "bulk_memory.hpp"
#include "parsed_lines.hpp"

namespace {

// The few keys that an edit concerns, sorted. The empty callsign's key, 0,
// is a key like any other: a line of blanks before its first ',' files a
// station, and an entry of blanks names it.
class KeySet {
 public:
  void Add(CallsignKey key) { keys_.push_back(key); }
  void Close() {
    std::sort(keys_.begin(), keys_.end());
    keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
  }
  bool Empty() const { return keys_.empty(); }
  std::size_t Size() const { return keys_.size(); }
  CallsignKey At(std::size_t at) const { return keys_[at]; }
  // Its place in the set, or Size().
  std::size_t Find(CallsignKey key) const {
    const auto found = std::lower_bound(keys_.begin(), keys_.end(), key);
    return found != keys_.end() && *found == key ? static_cast<std::size_t>(found - keys_.begin()) : keys_.size();
  }
  bool Holds(CallsignKey key) const { return Find(key) != keys_.size(); }

 private:
  std::vector<CallsignKey> keys_;
};

// A line's record as velcheck reads it, from its own bytes.
std::string_view RecordOf(const BlockText& text, const LineSpan& line) {
  return RecordText(BytesAt(text, line.Start, line.Length), {0, line.Length});
}

void ReportLineOf(const BlockText& text, const LineSpan& line, std::size_t number, bool doubleEntry, bool faulty,
                  RecordParse& parse, std::vector<ReportedFault>& faults) {
  ReportLine(BytesAt(text, line.Start, line.Length), {0, line.Length}, number, doubleEntry, faulty, parse, faults);
}

// The new lines' records and where they differ from the old ones.
struct ReadAgain {
  ParsedLines Parsed;
  std::vector<char> Sound, Doubles;              // one a new line
  CallsignKey OldPrevious = 0, NewPrevious = 0;  // the last passed key up to their end, before and after
  // The old and new keys of every line that changed its key, soundness or
  // entries; of every line, old and new, when their number changed.
  KeySet Changed;
};

ReadAgain ReadLines(const BlockText& text, const std::vector<LineSpan>& fresh, const MapRecords& records,
                    std::size_t from, std::size_t oldCount) {
  ReadAgain read;
  RecordParse parse;
  for (const LineSpan& line : fresh) {
    ReadRecord(RecordOf(text, line), parse);
    AppendParsedLine(read.Parsed, parse);
  }
  // A double entry repeats the callsign of the last line before it whose callsign passed.
  for (std::size_t line = from; line-- > 0;)
    if (records.Passed[line]) {
      read.OldPrevious = read.NewPrevious = records.Keys[line];
      break;
    }
  for (std::size_t line = from; line < from + oldCount; ++line)
    if (records.Passed[line]) read.OldPrevious = records.Keys[line];
  const bool sameCount = oldCount == fresh.size();
  std::size_t entry = 0;
  for (std::size_t at = 0; at < fresh.size(); ++at) {
    const CallsignKey key = read.Parsed.Keys[at];
    const bool passed = (read.Parsed.Outcomes[at] & kCallsignPassed) != 0;
    const bool faulty = (read.Parsed.Outcomes[at] & kFaulty) != 0;
    const bool doubleEntry = passed && key == read.NewPrevious;
    if (passed) read.NewPrevious = key;
    read.Doubles.push_back(doubleEntry);
    read.Sound.push_back(!doubleEntry && !faulty);
    const std::uint32_t count = read.Parsed.LinkCounts[at];
    bool same = sameCount;
    if (same) {
      const std::size_t line = from + at;
      const std::uint32_t oldStart = records.LinkStarts[line];
      same = key == records.Keys[line] && passed == (records.Passed[line] != 0) &&
             faulty == (records.Faulty[line] != 0) && read.Sound.back() == (records.Sound[line] != 0) &&
             count == records.LinkStarts[line + 1] - oldStart;
      for (std::uint32_t link = 0; same && link < count; ++link)
        same = read.Parsed.LinkKeys[entry + link] == records.LinkKeys[oldStart + link] &&
               read.Parsed.LinkTypes[entry + link] == records.LinkTypes[oldStart + link];
      if (!same) read.Changed.Add(records.Keys[line]);
    }
    if (!same) read.Changed.Add(key);
    entry += count;
  }
  if (!sameCount)
    for (std::size_t line = from; line < from + oldCount; ++line) read.Changed.Add(records.Keys[line]);
  return read;
}

// Replaces the items from `at` to before `at + removed` by `count` copies of `value`.
// As many as there were are overwritten in place: the items behind them,
// most of a large text's, stay where they are.
template <typename Array, typename Item>
void Splice(Array& array, std::size_t at, std::size_t removed, std::size_t count, const Item& value) {
  const auto first = array.begin() + static_cast<std::ptrdiff_t>(at);
  if (removed == count) {
    std::fill_n(first, count, value);
    return;
  }
  array.insert(array.erase(first, first + static_cast<std::ptrdiff_t>(removed)), count, value);
}

// The same for items of their own.
template <typename Array, typename Items>
void SpliceIn(Array& array, std::size_t at, std::size_t removed, const Items& items) {
  const auto first = array.begin() + static_cast<std::ptrdiff_t>(at);
  if (removed == items.size()) {
    std::copy(items.begin(), items.end(), first);
    return;
  }
  array.insert(array.erase(first, first + static_cast<std::ptrdiff_t>(removed)), items.begin(), items.end());
}

// Every number of the array given by `renumbered`, side by side.
template <typename Renumbered>
void RenumberAll(const WorkPlan& plan, BulkVector<std::uint32_t>& numbers, Renumbered renumbered) {
  ForEachBlock(plan, numbers.size(), [&](const WorkBlock& block) {
    for (std::size_t at = block.Begin; at < block.End; ++at) numbers[at] = renumbered(numbers[at]);
  });
}

// Velcheck's reports of `count` lines from `from` on in place of those of
// the `oldCount` lines there, the reports behind them renumbered.
void ReplaceFaults(std::vector<ReportedFault>& faults, std::size_t from, std::size_t oldCount, std::size_t count,
                   std::vector<ReportedFault> fresh) {
  const auto before = [](const ReportedFault& fault, std::size_t line) {
    return static_cast<std::size_t>(fault.Line) < line;
  };
  const auto first = std::lower_bound(faults.begin(), faults.end(), from + 1, before);
  const auto last = std::lower_bound(first, faults.end(), from + oldCount + 1, before);
  for (auto behind = last; behind != faults.end(); ++behind)
    behind->Line = static_cast<std::int32_t>(static_cast<std::size_t>(behind->Line) + count - oldCount);
  faults.insert(faults.erase(first, last), fresh.begin(), fresh.end());
}

}  // namespace

MapModel ReadMapModel(const WorkPlan& plan, std::string_view text, std::size_t headerLines) {
  MapModel model;
  std::size_t bodyStart = 0;
  while (model.HeaderLines < headerLines && bodyStart < text.size()) {
    bodyStart = LineStartFrom(text, bodyStart + 1);
    ++model.HeaderLines;
  }
  model.Records = ReadMapRecords(plan, text.substr(bodyStart));
  model.Odd = FindOddLinks(plan, model.Records, model.Stations);
  decltype(model.Records.Lines)().swap(model.Records.Lines);  // the text tells where its lines stand
  model.LinesByKey = FileKeyedLines(plan, model.Records, FiledBy::OwnKey);
  model.LinesByEntry = FileKeyedLines(plan, model.Records, FiledBy::EntryKeys);
  // The blocks' arrays, joined and freed now, would otherwise stay with the
  // workers' heaps for as long as the document is open.
  ReturnFreeHeapMemory();
  return model;
}

bool UpdateMapModel(const WorkPlan& plan, MapModel& model, const BlockText& text, std::size_t headerLines,
                    const TextEdit& edit) {
  const std::size_t header = model.HeaderLines;
  const std::size_t oldLines = ModelLineCount(model);
  if (header >= oldLines) return false;
  // The lines read again: from the last that starts before the edit, whose
  // start it cannot move, to before the first that starts two bytes behind
  // it, out of reach of a line end made or unmade at the edit's end. Those
  // behind are the same lines before and after the edit, as many.
  const std::size_t lines = LineCount(text);
  const std::size_t first = edit.Start == 0 ? 0 : LineHolding(text, edit.Start - 1);
  const std::size_t reach = edit.Start + edit.Length + 2;
  std::size_t last = lines == 0 ? 0 : LineHolding(text, reach);
  if (last < lines && LineAt(text, last).Start < reach) ++last;
  last = std::max(last, first);
  const std::size_t linesBehind = lines - last;
  if (first < header || oldLines < first + linesBehind) return false;
  std::vector<LineSpan> fresh;
  for (std::size_t line = first; line < last; ++line) fresh.push_back(LineAt(text, line));
  if (std::min(headerLines, lines) != header) return false;

  MapRecords& records = model.Records;
  MapStations& stations = model.Stations;
  const std::size_t from = first - header;  // the body's lines read again, from here on
  const std::size_t oldCount = oldLines - linesBehind - first;
  const std::size_t count = fresh.size();
  const std::size_t oldBehind = from + oldCount;  // the first body line behind them, before and after
  const std::size_t behind = from + count;
  // A line or station number behind them, before the edit, as it is after it.
  const auto renumbered = [&](std::uint32_t line) {
    return line == kNoStation || line < oldBehind ? line : static_cast<std::uint32_t>(line + count - oldCount);
  };
  ReadAgain read = ReadLines(text, fresh, records, from, oldCount);
  // The first passed line behind them is a double entry or not by their last passed key.
  std::optional<std::size_t> ripple;  // its number after the edit
  for (std::size_t line = oldBehind; line < records.Keys.size(); ++line) {
    if (!records.Passed[line]) continue;
    if ((records.Keys[line] == read.OldPrevious) != (records.Keys[line] == read.NewPrevious)) {
      ripple = line + count - oldCount;
      if ((records.Keys[line] != read.NewPrevious && !records.Faulty[line]) != (records.Sound[line] != 0))
        read.Changed.Add(records.Keys[line]);
    }
    break;
  }
  KeySet& changed = read.Changed;
  changed.Close();
  // Where no line changed its key, soundness or entries, and none was made
  // or joined, every station, partner and odd link stays as it was: nothing
  // else of a large text need be looked at.
  const bool linksStay = changed.Empty() && count == oldCount;
  // Otherwise the lines read again leave the key tables under their old
  // keys and entries, and come back under their new ones below.
  bool tablesHold = true;  // false: the tables are filed anew
  if (!linksStay)
    for (auto line = static_cast<std::uint32_t>(from); line < oldBehind; ++line)
      for (KeyedLines* table : {&model.LinesByKey, &model.LinesByEntry})
        tablesHold = TakeLine(*table, records, line) && tablesHold;

  // The lines, each line's record and station in place of the old ones, and
  // every line and station number behind them moved.
  const std::uint32_t oldFirstEntry = records.LinkStarts[from];
  const std::uint32_t oldEntries = records.LinkStarts[oldBehind] - oldFirstEntry;
  const auto entries = static_cast<std::uint32_t>(read.Parsed.LinkKeys.size());
  Splice(records.Keys, from, oldCount, count, CallsignKey{0});
  Splice(records.Passed, from, oldCount, count, char{0});
  Splice(records.Faulty, from, oldCount, count, char{0});
  Splice(records.Sound, from, oldCount, count, char{0});
  Splice(records.LinkStarts, from, oldCount, count, std::uint32_t{0});
  // Where lines were made or joined, every line read again had its station
  // taken above; otherwise those that stay keep theirs.
  if (count != oldCount)
    for (auto* numbers : {&stations.OfLine, &stations.LastLine, &stations.NextLine}) {
      Splice(*numbers, from, oldCount, count, kNoStation);
      RenumberAll(plan, *numbers, renumbered);
    }
  for (std::size_t at = 0; at < count; ++at) {
    records.Keys[from + at] = read.Parsed.Keys[at];
    records.Passed[from + at] = (read.Parsed.Outcomes[at] & kCallsignPassed) != 0;
    records.Faulty[from + at] = (read.Parsed.Outcomes[at] & kFaulty) != 0;
    records.Sound[from + at] = read.Sound[at];
  }
  if (ripple) records.Sound[*ripple] = records.Keys[*ripple] != read.NewPrevious && !records.Faulty[*ripple];

  // The entries of the lines read again, in place of their old ones.
  SpliceIn(records.LinkKeys, oldFirstEntry, oldEntries, read.Parsed.LinkKeys);
  SpliceIn(records.LinkTypes, oldFirstEntry, oldEntries, read.Parsed.LinkTypes);
  if (!linksStay) Splice(stations.Partners, oldFirstEntry, oldEntries, entries, kNoStation);
  if (count != oldCount) RenumberAll(plan, stations.Partners, renumbered);
  for (std::size_t at = 0, entry = oldFirstEntry; at < count; entry += read.Parsed.LinkCounts[at], ++at)
    records.LinkStarts[from + at] = static_cast<std::uint32_t>(entry);
  if (entries != oldEntries)
    for (std::size_t line = behind; line < records.LinkStarts.size(); ++line)
      records.LinkStarts[line] = records.LinkStarts[line] + entries - oldEntries;
  if (!linksStay) {
    for (KeyedLines* table : {&model.LinesByKey, &model.LinesByEntry}) {
      if (count != oldCount)
        MoveLines(*table, plan, static_cast<std::uint32_t>(oldBehind), static_cast<std::int64_t>(count - oldCount));
      for (auto line = static_cast<std::uint32_t>(from); line < behind; ++line)
        tablesHold = FileLine(*table, records, line) && tablesHold;
    }
    if (!tablesHold) {
      model.LinesByKey = FileKeyedLines(plan, records, FiledBy::OwnKey);
      model.LinesByEntry = FileKeyedLines(plan, records, FiledBy::EntryKeys);
    }
  }

  // Velcheck's reports of the lines read again, and of the one behind them
  // whose double entry came or went; those behind renumbered.
  std::vector<ReportedFault> faults;
  RecordParse parse;
  for (std::size_t at = 0; at < count; ++at)
    if (!read.Sound[at])
      ReportLineOf(text, fresh[at], from + at, read.Doubles[at], records.Faulty[from + at], parse, faults);
  ReplaceFaults(records.Faults, from, oldCount, count, std::move(faults));
  if (ripple) {
    faults.clear();
    if (!records.Sound[*ripple])
      ReportLineOf(text, LineAt(text, header + *ripple), *ripple, records.Keys[*ripple] == read.NewPrevious,
                   records.Faulty[*ripple], parse, faults);
    ReplaceFaults(records.Faults, *ripple, 1, 1, std::move(faults));
  }
  if (linksStay) return true;

  // Every station of a changed key linked anew, and each entry that names
  // one of the changed keys or a line's new entries given its partner.
  KeySet wanted = changed;
  for (const CallsignKey key : read.Parsed.LinkKeys) wanted.Add(key);
  wanted.Close();
  std::vector<std::uint32_t> stationOf(wanted.Size(), kNoStation);  // a station is numbered by its first sound line
  std::vector<std::uint32_t> lastOf(wanted.Size(), kNoStation);
  std::vector<std::uint32_t> judged;  // the entries judged again
  // Each key's lines in line order: a line of a changed key is taken from its
  // station before it is linked anew, which only touches the line and those before it.
  for (std::size_t at = 0; at < wanted.Size(); ++at) {
    const bool linkedAnew = changed.Holds(wanted.At(at));
    for (const std::uint32_t line : LinesOfKey(model.LinesByKey, records, wanted.At(at))) {
      if (linkedAnew) stations.OfLine[line] = stations.NextLine[line] = stations.LastLine[line] = kNoStation;
      if (!records.Sound[line]) continue;
      if (stationOf[at] == kNoStation) stationOf[at] = line;
      if (!linkedAnew) continue;
      stations.OfLine[line] = stationOf[at];
      if (lastOf[at] != kNoStation) stations.NextLine[lastOf[at]] = line;
      lastOf[at] = stations.LastLine[stationOf[at]] = line;
      for (std::uint32_t entry = records.LinkStarts[line]; entry < records.LinkStarts[line + 1]; ++entry)
        judged.push_back(entry);
    }
  }
  const auto partnerOf = [&](CallsignKey key) {
    const std::size_t at = wanted.Find(key);
    return at == wanted.Size() ? kNoStation : stationOf[at];
  };
  for (std::uint32_t entry = oldFirstEntry; entry < oldFirstEntry + entries; ++entry) {
    stations.Partners[entry] = partnerOf(records.LinkKeys[entry]);
    judged.push_back(entry);
  }
  // The entries that name a changed key, from the lines that name it.
  for (std::size_t at = 0; at < wanted.Size(); ++at) {
    if (!changed.Holds(wanted.At(at))) continue;
    for (const std::uint32_t line : LinesOfKey(model.LinesByEntry, records, wanted.At(at)))
      for (std::uint32_t entry = records.LinkStarts[line]; entry < records.LinkStarts[line + 1]; ++entry)
        if (records.LinkKeys[entry] == wanted.At(at)) {
          stations.Partners[entry] = stationOf[at];
          judged.push_back(entry);
        }
  }

  // The odd links of the entries judged again replace their old ones.
  std::vector<OddLink> odd;
  odd.reserve(model.Odd.size());
  for (OddLink link : model.Odd) {
    if (link.Line >= from && link.Line < oldBehind) continue;
    link.Line = renumbered(link.Line);
    link.From = renumbered(link.From);
    link.To = renumbered(link.To);
    link.BackLine = renumbered(link.BackLine);
    if (link.Entry >= oldFirstEntry + oldEntries) link.Entry = link.Entry + entries - oldEntries;
    if (changed.Holds(records.Keys[link.Line]) || changed.Holds(records.LinkKeys[link.Entry])) continue;
    odd.push_back(link);
  }
  std::sort(judged.begin(), judged.end());
  judged.erase(std::unique(judged.begin(), judged.end()), judged.end());
  for (const std::uint32_t entry : judged) {
    const auto line = static_cast<std::uint32_t>(
        std::upper_bound(records.LinkStarts.begin(), records.LinkStarts.end(), entry) - records.LinkStarts.begin() - 1);
    if (const std::optional<OddLink> link = JudgeEntry(records, stations, line, entry)) odd.push_back(*link);
  }
  std::sort(odd.begin(), odd.end(), [](const OddLink& a, const OddLink& b) { return a.Entry < b.Entry; });
  model.Odd = std::move(odd);
  return true;
}
