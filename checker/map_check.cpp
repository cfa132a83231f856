#include "map_check.hpp"

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "callsign_sort.hpp"
#include "key_slots.hpp"
#include "link_judgement.hpp"
#include "parsed_lines.hpp"
#include "record_line.hpp"
#include "running_counts.hpp"
#include "text_lines.hpp"
#include "upcase.hpp"

namespace {

constexpr std::uint32_t kNoStation = UINT32_MAX;
constexpr std::size_t kLookAhead = 16;  // entries between starting to load a place and reading it

struct RecordBlock {
  TextBlock Text{};
  // Whether a line is reported for what the block itself shows: a fault, or
  // a double entry of a line of the block. Its first line can also be a
  // double entry of the line before the block, which only the report knows.
  bool ReportsWithin = false;
  ParsedLines Parsed;
};

void ReadRecordBlock(std::string_view text, RecordBlock& block) {
  RecordParse parse;
  // Room for twice the lines of some 60 characters, so that the arrays of
  // nearly every block are never moved as they grow.
  ReserveParsedLines(block.Parsed, (block.Text.To - block.Text.From) / (kBytesPerLine / 2) + 1);
  CallsignKey previous = 0;
  EachLineOf(text, block.Text.From, block.Text.To, [&](const LineSpan& line) {
    ReadRecord(RecordText(text, line), parse);
    const bool doubleEntry = CheckDoubleEntry(previous, parse.Reached > RecordStage::Callsign, parse.Key);
    block.ReportsWithin = block.ReportsWithin || parse.Faulty || doubleEntry;
    AppendParsedLine(block.Parsed, parse);
  });
}

// Writes the block's reports; `previous` is the key of the last line before the
// block whose callsign passed (0, the key of an empty callsign, before any).
void ReportBlock(std::string_view text, const RecordBlock& block, CallsignKey& previous, ErrorList& errors) {
  CallsignKey beforeFirst = previous;
  const bool firstIsDouble =
      !block.Parsed.Outcomes.empty() &&
      CheckDoubleEntry(beforeFirst, block.Parsed.Outcomes[0] & kCallsignPassed, block.Parsed.Keys[0]);
  if (!block.ReportsWithin && !firstIsDouble) {
    errors.CurrentLine += static_cast<std::int32_t>(block.Parsed.Outcomes.size());
    if (block.Parsed.LastPassed) previous = *block.Parsed.LastPassed;
    return;
  }
  // The texts of a report come from reading the line once more.
  RecordParse parse;
  std::size_t at = 0;
  EachLineOf(text, block.Text.From, block.Text.To, [&](const LineSpan& line) {
    ++errors.CurrentLine;
    const std::uint8_t outcome = block.Parsed.Outcomes[at];
    const bool doubleEntry = CheckDoubleEntry(previous, outcome & kCallsignPassed, block.Parsed.Keys[at]);
    ++at;
    if (!doubleEntry && !(outcome & kFaulty)) return;
    ReadRecord(RecordText(text, line), parse);
    if (doubleEntry) WriteError(errors, ErrorCode::DoubleEntry, UpcasedText(parse.Callsign), "");
    if (outcome & kFaulty) WriteError(errors, parse.Fault, parse.FaultText, "");
  });
}

// A station: its key and its lines, a range of the lines sorted by callsign.
struct Station {
  CallsignKey Key;
  std::uint32_t FirstLine;
  std::uint32_t EndLine;  // FirstLine when the station has no line of its own
};

// Finds a station's number by its key: an open-addressing table of the
// stations' keys and numbers, so that a lookup reads one place.
class StationNumbers {
 public:
  StationNumbers(const WorkPlan& plan, const BulkVector<Station>& stations) {
    // Two slots in three taken at most: a lookup still reads some two slots
    // in a row, and the table grows in step with the stations, not by doubling.
    // The slots are cleared side by side: one thread would also fault in
    // every page of them alone.
    slots_.resize(std::max<std::size_t>(kFewestSlots, stations.size() + stations.size() / 2));
    ForEachBlock(plan, slots_.size(), [&](const WorkBlock& block) {
      std::fill(slots_.begin() + static_cast<std::ptrdiff_t>(block.Begin),
                slots_.begin() + static_cast<std::ptrdiff_t>(block.End), Slot{0, kNoStation});
    });
    ForEachBlock(plan, stations.size(), [&](const WorkBlock& block) {
      for (auto number = static_cast<std::uint32_t>(block.Begin); number < block.End; ++number) {
        // The slots are at random places: those of the stations some steps ahead load meanwhile.
        if (number + kLookAhead < block.End) __builtin_prefetch(&slots_[SlotOf(stations[number + kLookAhead].Key)], 1);
        // A slot is claimed by its number; its key is read only once the table is built.
        for (std::size_t at = SlotOf(stations[number].Key);; at = NextSlot(at)) {
          std::uint32_t expected = kNoStation;
          if (std::atomic_ref<std::uint32_t>(slots_[at].Number).compare_exchange_strong(expected, number)) {
            slots_[at].Key = stations[number].Key;
            break;
          }
        }
      }
    });
  }

  // Starts loading the slot where the key's number is found.
  void PrefetchSlot(CallsignKey key) const { __builtin_prefetch(&slots_[SlotOf(key)]); }

  std::uint32_t NumberOf(CallsignKey key) const {
    return slots_[FindKeySlot(
                      slots_, key, [](const Slot& slot) { return slot.Number == kNoStation; },
                      [](const Slot& slot) { return slot.Key; })]
        .Number;
  }

 private:
  struct Slot {
    CallsignKey Key;
    std::uint32_t Number;
  };

  static constexpr std::size_t kFewestSlots = 1024;

  std::size_t SlotOf(CallsignKey key) const { return KeySlot(key, slots_.size()); }
  std::size_t NextSlot(std::size_t at) const { return NextKeySlot(at, slots_.size()); }

  BulkVector<Slot> slots_;
};

// Where a station's link entries are, and its line number (0: none of its
// own). Without initialisers: the workers fill the array, no thread clears
// it first.
struct StationEntries {
  std::uint32_t First;
  std::uint32_t End;
  std::int32_t LineNo;
};

struct LinkReport {
  std::int32_t LineNo;
  ErrorCode Code;
  std::uint32_t Station;
  std::uint32_t Partner;
  std::uint32_t Entry;  // where the entry stands in line order, counted from 1; 0 for a station's own report
};

// The stations of the lines (sorted by callsign, then line) in key order,
// found side by side: each block of lines counts the stations that start in
// it, then puts them in their places.
BulkVector<Station> StationsOfLines(const WorkPlan& plan, const BulkVector<KeyedLine>& sortedLines) {
  const auto startsStation = [&](std::size_t at) { return at == 0 || sortedLines[at].Key != sortedLines[at - 1].Key; };
  std::vector<std::size_t> firsts(BlockCount(plan, sortedLines.size()) + 1, 0);
  ForEachBlock(plan, sortedLines.size(), [&](const WorkBlock& block) {
    std::size_t count = 0;
    for (std::size_t at = block.Begin; at < block.End; ++at) count += startsStation(at) ? 1 : 0;
    firsts[block.Index + 1] = count;
  });
  for (std::size_t index = 1; index < firsts.size(); ++index) firsts[index] += firsts[index - 1];
  BulkVector<Station> stations(firsts.back());
  ForEachBlock(plan, sortedLines.size(), [&](const WorkBlock& block) {
    std::size_t next = firsts[block.Index];
    for (std::size_t at = block.Begin; at < block.End; ++at) {
      if (!startsStation(at)) continue;
      std::size_t end = at + 1;
      while (end < sortedLines.size() && sortedLines[end].Key == sortedLines[at].Key) ++end;
      stations[next++] = {sortedLines[at].Key, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(end)};
    }
  });
  return stations;
}

}  // namespace

void CheckRecordLines(const WorkPlan& plan, WholeText& whole, ErrorList& errors, MapLinks& links,
                      const ShowLines& showLines) {
  const std::string_view text = whole.View();
  const WorkPlan bytePlan = LineBytesPlan(plan);
  std::vector<RecordBlock> blocks(BlockCount(bytePlan, text.size()));
  // The text stays whole until the blocks are reported: its memory, already
  // in place, then serves the link check's arrays, where giving it back block
  // by block would have the system clear fresh pages for them again.
  ForEachBlock(bytePlan, text.size(), [&](const WorkBlock& bytes) {
    RecordBlock& block = blocks[bytes.Index];
    block.Text = LineBlockAt(text, bytes);
    ReadRecordBlock(text, block);
  });

  // The running counter's text of the blocks, made side by side for as many
  // blocks at a time as there are workers: a million counts would be a long
  // stretch for one thread, and all of them at once would add to the peak.
  const std::size_t window = std::max<unsigned>(plan.Workers, 1);
  std::vector<std::string> counts(window);
  CallsignKey previous = 0;
  for (std::size_t first = 0; first < blocks.size(); first += window) {
    const std::size_t end = std::min(first + window, blocks.size());
    std::vector<std::int32_t> firstLines;
    std::int32_t line = errors.CurrentLine;
    for (std::size_t index = first; index < end; ++index) {
      firstLines.push_back(line + 1);
      line += static_cast<std::int32_t>(blocks[index].Parsed.Outcomes.size());
    }
    ForEachBlock({plan.Workers, 1}, end - first, [&](const WorkBlock& range) {
      for (std::size_t at = range.Begin; at < range.End; ++at)
        AppendCounts(counts[at], firstLines[at],
                     firstLines[at] + static_cast<std::int32_t>(blocks[first + at].Parsed.Outcomes.size()) - 1);
    });
    for (std::size_t index = first; index < end; ++index) {
      const RecordBlock& block = blocks[index];
      const std::int32_t firstLine = errors.CurrentLine + 1;
      ReportBlock(text, block, previous, errors);
      if (!block.Parsed.Outcomes.empty()) showLines(firstLine, errors.CurrentLine, counts[index - first]);
      counts[index - first].clear();
    }
  }
  whole = {};
  links = {};
  if (errors.ErrorCount > 0) return;
  // Each part of the blocks goes as soon as it is joined, which keeps the
  // memory in use at its lowest.
  const auto join = [&](auto part) {
    auto joined = JoinInParallel(plan, blocks, part);
    for (RecordBlock& block : blocks) part(block) = {};
    return joined;
  };
  for (RecordBlock& block : blocks) {
    links.LineKeys.push_back(std::move(block.Parsed.Keys));
    links.LinkKeys.push_back(std::move(block.Parsed.LinkKeys));
  }
  links.LinkTypes = join([](auto& block) -> auto& { return block.Parsed.LinkTypes; });
  // Where each line's entries start, and where they end, side by side.
  std::vector<std::uint32_t> firstLines{0};
  std::vector<std::uint32_t> firstEntries{0};
  for (std::size_t index = 0; index < blocks.size(); ++index) {
    firstLines.push_back(firstLines.back() + static_cast<std::uint32_t>(blocks[index].Parsed.LinkCounts.size()));
    firstEntries.push_back(firstEntries.back() + static_cast<std::uint32_t>(links.LinkKeys[index].size()));
  }
  links.LinkStarts = BulkVector<std::uint32_t>(firstLines.back() + 1);
  ForEachBlock({plan.Workers, 1}, blocks.size(), [&](const WorkBlock& range) {
    for (std::size_t index = range.Begin; index < range.End; ++index) {
      std::uint32_t line = firstLines[index];
      std::uint32_t entry = firstEntries[index];
      for (std::uint32_t count : blocks[index].Parsed.LinkCounts) {
        links.LinkStarts[line++] = entry;
        entry += count;
      }
      blocks[index].Parsed.LinkCounts = {};
    }
  });
  links.LinkStarts.back() = firstEntries.back();
}

namespace {

// Where each block of the record phase starts: its first line and its first entry.
struct BlockStarts {
  std::vector<std::uint32_t> Lines{0};
  std::vector<std::uint32_t> Links{0};
};

BlockStarts StartsOfBlocks(const MapLinks& links) {
  BlockStarts starts;
  for (std::size_t block = 0; block < links.LineKeys.size(); ++block) {
    starts.Lines.push_back(starts.Lines.back() + static_cast<std::uint32_t>(links.LineKeys[block].size()));
    starts.Links.push_back(starts.Links.back() + static_cast<std::uint32_t>(links.LinkKeys[block].size()));
  }
  return starts;
}

// The lines by callsign, a station's lines in line order; the blocks' keys
// go on the way.
BulkVector<KeyedLine> LinesByCallsign(const WorkPlan& plan, const BlockStarts& starts, MapLinks& links) {
  BulkVector<KeyedLine> byCallsign(starts.Lines.back());
  ForEachBlock({plan.Workers, 1}, links.LineKeys.size(), [&](const WorkBlock& blocks) {
    for (std::size_t block = blocks.Begin; block < blocks.End; ++block)
      for (std::uint32_t at = 0; at < links.LineKeys[block].size(); ++at)
        byCallsign[starts.Lines[block] + at] = {links.LineKeys[block][at], starts.Lines[block] + at};
  });
  links.LineKeys = {};
  ReturnFreeHeapMemory();  // the blocks' keys, freed now, would add to the peak of what follows
  SortByCallsign(plan, byCallsign);
  return byCallsign;
}

// Every entry's partner, by its station's number; the blocks' entry keys go
// on the way. Stations named only in link lists have no line; they join the
// others in key order.
BulkVector<std::uint32_t> PartnersOfEntries(const WorkPlan& plan, const BlockStarts& starts, MapLinks& links,
                                            BulkVector<Station>& stations) {
  BulkVector<std::uint32_t> partners;
  for (;;) {
    const StationNumbers numbers(plan, stations);
    // Made after the table, the larger one, which then takes the memory freed before it.
    partners.resize(starts.Links.back());
    std::vector<std::vector<CallsignKey>> missing(links.LinkKeys.size());
    ForEachBlock({plan.Workers, 1}, links.LinkKeys.size(), [&](const WorkBlock& blocks) {
      for (std::size_t block = blocks.Begin; block < blocks.End; ++block) {
        const std::vector<CallsignKey>& keys = links.LinkKeys[block];
        for (std::size_t at = 0; at < keys.size(); ++at) {
          // Lookups go to random places: the ones some steps ahead load meanwhile.
          if (at + kLookAhead < keys.size()) numbers.PrefetchSlot(keys[at + kLookAhead]);
          const std::uint32_t partner = numbers.NumberOf(keys[at]);
          partners[starts.Links[block] + at] = partner;
          if (partner == kNoStation) missing[block].push_back(keys[at]);
        }
      }
    });
    std::vector<CallsignKey> unlisted;
    for (const auto& block : missing) unlisted.insert(unlisted.end(), block.begin(), block.end());
    if (unlisted.empty()) break;
    std::sort(unlisted.begin(), unlisted.end());
    unlisted.erase(std::unique(unlisted.begin(), unlisted.end()), unlisted.end());
    for (CallsignKey key : unlisted) stations.push_back({key, 0, 0});
    std::sort(stations.begin(), stations.end(), [](const Station& a, const Station& b) { return a.Key < b.Key; });
  }
  links.LinkKeys = {};
  return partners;
}

// Where each station's entries are, each line's station, and the reports of
// the stations without a line of their own, a block of stations' each.
struct StationPlaces {
  BulkVector<StationEntries> Where;
  BulkVector<std::uint32_t> LineStations;
  std::vector<std::vector<LinkReport>> NoEntries;
};

// The entries of a station of one line, as nearly every one is, are its
// line's, where they stand; a station of several lines gets its lines'
// entries, in line order, copied behind those of all lines (in `partners`
// and links.LinkTypes). Each line learns its station on the way. The lines
// are taken in callsign order, so they are at random places: those some
// steps ahead load meanwhile.
StationPlaces PlaceStationEntries(const WorkPlan& plan, const BulkVector<Station>& stations,
                                  const BulkVector<KeyedLine>& byCallsign, BulkVector<std::uint32_t>& partners,
                                  MapLinks& links) {
  using enum ErrorCode;
  const std::uint32_t lineEntries = links.LinkStarts.back();
  StationPlaces places{BulkVector<StationEntries>(stations.size()),
                       BulkVector<std::uint32_t>(links.LinkStarts.size() - 1),
                       std::vector<std::vector<LinkReport>>(BlockCount(plan, stations.size()))};
  BulkVector<StationEntries>& where = places.Where;
  std::vector<std::uint32_t> copied(BlockCount(plan, stations.size()) + 1, 0);  // the entries each block copies
  ForEachBlock(plan, stations.size(), [&](const WorkBlock& block) {
    std::uint32_t count = 0;
    for (auto number = static_cast<std::uint32_t>(block.Begin); number < block.End; ++number) {
      const Station& station = stations[number];
      if (station.FirstLine + kLookAhead < byCallsign.size())
        __builtin_prefetch(links.LinkStarts.data() + byCallsign[station.FirstLine + kLookAhead].Line);
      for (std::uint32_t at = station.FirstLine; at < station.EndLine; ++at)
        places.LineStations[byCallsign[at].Line] = number;
      if (station.EndLine == station.FirstLine) {
        where[number] = {0, 0, 0};
        places.NoEntries[block.Index].push_back({0, NoEntry, number, number, 0});
        continue;
      }
      const std::uint32_t last = byCallsign[station.EndLine - 1].Line;
      const auto lineNo = static_cast<std::int32_t>(last + 1);
      if (station.EndLine - station.FirstLine == 1) {
        where[number] = {links.LinkStarts[last], links.LinkStarts[last + 1], lineNo};
        continue;
      }
      const std::uint32_t first = count;
      for (std::uint32_t at = station.FirstLine; at < station.EndLine; ++at) {
        const std::uint32_t line = byCallsign[at].Line;
        count += links.LinkStarts[line + 1] - links.LinkStarts[line];
      }
      where[number] = {first, count, lineNo};  // within the block's copies, placed below
    }
    copied[block.Index + 1] = count;
  });
  for (std::size_t index = 1; index < copied.size(); ++index) copied[index] += copied[index - 1];
  if (copied.back() == 0) return places;
  partners.resize(lineEntries + copied.back());
  links.LinkTypes.resize(lineEntries + copied.back());
  ForEachBlock(plan, stations.size(), [&](const WorkBlock& block) {
    const std::uint32_t offset = lineEntries + copied[block.Index];
    for (std::size_t number = block.Begin; number < block.End; ++number) {
      const Station& station = stations[number];
      if (station.EndLine - station.FirstLine < 2) continue;
      where[number].First += offset;
      where[number].End += offset;
      std::uint32_t next = where[number].First;
      for (std::uint32_t at = station.FirstLine; at < station.EndLine; ++at) {
        const std::uint32_t line = byCallsign[at].Line;
        for (std::uint32_t link = links.LinkStarts[line]; link < links.LinkStarts[line + 1]; ++link, ++next) {
          partners[next] = partners[link];
          links.LinkTypes[next] = links.LinkTypes[link];
        }
      }
    }
  });
  return places;
}

// Every entry against its partner's first link back, the lines taken in
// their order: a line's entries are then read in order, and only the
// partners' are at random places (those some steps ahead load meanwhile).
// The reports of a block of lines each.
std::vector<std::vector<LinkReport>> JudgeEntries(const WorkPlan& plan, const BulkVector<std::uint32_t>& partners,
                                                  const StationPlaces& places, const MapLinks& links) {
  using enum ErrorCode;
  const std::uint32_t lineEntries = links.LinkStarts.back();
  const BulkVector<StationEntries>& where = places.Where;
  std::vector<std::vector<LinkReport>> reports(BlockCount(plan, places.LineStations.size()));
  ForEachBlock(plan, places.LineStations.size(), [&](const WorkBlock& block) {
    std::vector<LinkReport>& found = reports[block.Index];
    for (std::size_t line = block.Begin; line < block.End; ++line) {
      const std::uint32_t number = places.LineStations[line];
      for (std::uint32_t at = links.LinkStarts[line]; at < links.LinkStarts[line + 1]; ++at) {
        if (at + kLookAhead < lineEntries) __builtin_prefetch(&where[partners[at + kLookAhead]]);
        if (at + kLookAhead / 2 < lineEntries)
          __builtin_prefetch(partners.data() + where[partners[at + kLookAhead / 2]].First);
        const std::uint32_t partner = partners[at];
        const bool partnerHasEntry = where[partner].LineNo != 0;
        const LinkVerdict verdict =
            JudgeLink(links.LinkTypes[at], partnerHasEntry,
                      partnerHasEntry ? FirstLinkBack(partners.data(), links.LinkTypes.data(), where[partner].First,
                                                      where[partner].End, number)
                                      : std::nullopt);
        if (verdict == LinkVerdict::OneSided)
          found.push_back({where[number].LineNo, NotInLinkList, number, partner, at + 1});
        if (verdict == LinkVerdict::Mistyped)
          found.push_back({where[number].LineNo, WrongLinkType, number, partner, at + 1});
      }
    }
  });
  return reports;
}

// The reports in station order, a station's own before its entries', the
// entries' in line order.
void WriteLinkReports(const std::vector<std::vector<LinkReport>>& reports, const BulkVector<Station>& stations,
                      ErrorList& errors) {
  std::vector<LinkReport> inOrder;
  for (const std::vector<LinkReport>& block : reports) inOrder.insert(inOrder.end(), block.begin(), block.end());
  std::sort(inOrder.begin(), inOrder.end(), [](const LinkReport& a, const LinkReport& b) {
    return a.Station != b.Station ? a.Station < b.Station : a.Entry < b.Entry;
  });
  for (const LinkReport& report : inOrder) {
    errors.CurrentLine = report.LineNo;
    WriteError(errors, report.Code, CallsignOfKey(stations[report.Station].Key),
               report.Code == ErrorCode::NoEntry ? "" : CallsignOfKey(stations[report.Partner].Key));
  }
}

}  // namespace

void CheckMapLinks(const WorkPlan& plan, MapLinks& links, ErrorList& errors) {
  const BlockStarts starts = StartsOfBlocks(links);
  BulkVector<KeyedLine> byCallsign = LinesByCallsign(plan, starts, links);
  BulkVector<Station> stations = StationsOfLines(plan, byCallsign);
  BulkVector<std::uint32_t> partners = PartnersOfEntries(plan, starts, links, stations);
  StationPlaces places = PlaceStationEntries(plan, stations, byCallsign, partners, links);
  byCallsign = {};
  std::vector<std::vector<LinkReport>> reports = JudgeEntries(plan, partners, places, links);
  for (std::vector<LinkReport>& block : places.NoEntries) reports.push_back(std::move(block));
  WriteLinkReports(reports, stations, errors);
}
