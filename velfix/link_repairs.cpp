#include "link_repairs.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "bounded_string.hpp"
#include "link_list_edit.hpp"
#include "odd_links.hpp"
#include "upcase.hpp"
#include "whole_number.hpp"

namespace {

// One repair of one link: the entries it takes out, or the entry it adds.
struct Repair {
  enum class Kind { AddBack, DropOneSided, DropMissing } What;
  std::size_t Line;   // the line of the link's first entry, where velcheck reports it
  std::string From;   // the two callsigns, for the notes
  std::string To;
  std::size_t AddedAt = 0;  // AddBack: the partner's line
  char Mark = ' ';          // AddBack: the link's mark, as the first entry gives it
  std::string Entry{};      // AddBack: the callsign and mark added
  char OtherMark = 0;       // AddBack: a further entry's mark that differs from the added one
  bool Refused = false;
};

struct LineEdit {
  std::vector<std::pair<std::size_t, std::size_t>> Removals;  // the entry's place in the list, its repair
  std::vector<std::size_t> Additions;                         // repairs
};

std::string CallsignOfKey(CallsignKey key) {
  std::string callsign;
  for (int shift = 56; shift >= 0 && (key >> shift & 0xFF) != 0; shift -= 8)
    callsign.push_back(static_cast<char>(key >> shift & 0xFF));
  return callsign;
}

std::string MarkText(char mark) { return mark == ' ' ? "no mark" : std::string("'") + mark + "'"; }

std::string LineText(std::size_t line) { return "line " + FormatNumber(static_cast<std::int64_t>(line + 1)); }

std::uint64_t PairKey(std::uint32_t from, std::uint32_t to) { return static_cast<std::uint64_t>(from) << 32 | to; }

class RepairPlanner {
 public:
  RepairPlanner(std::string_view text, const MapRecords& records, const MapStations& stations,
                const RepairOptions& options, RepairPlan& plan)
      : text_(text), records_(records), stations_(stations), options_(options), plan_(plan) {}

  void Decide(const OddLink& odd) {
    switch (odd.Verdict) {
      case LinkVerdict::Mistyped: return NoteMistyped(odd);
      case LinkVerdict::OneSided: return options_.DropOneSided ? Drop(odd, Repair::Kind::DropOneSided) : AddBack(odd);
      case LinkVerdict::PartnerHasNoEntry:
        if (options_.DropMissing) return Drop(odd, Repair::Kind::DropMissing);
        if (missingLeft_.insert({odd.From, records_.LinkKeys[odd.Entry]}).second) ++plan_.Counts.MissingLeft;
        return;
      case LinkVerdict::Mutual: return;
    }
  }

  // Makes every line's repairs that fit, in line order, and counts them.
  void Apply() {
    for (const auto& [line, edit] : edits_) ApplyTo(line, edit);
    for (const Repair& repair : repairs_) Count(repair);
    std::stable_sort(plan_.Notes.begin(), plan_.Notes.end(),
                     [](const ReportedFault& a, const ReportedFault& b) { return a.line < b.line; });
  }

 private:
  std::string StationText(std::uint32_t station) const { return CallsignOfKey(records_.Keys[station]); }

  std::size_t EntryInList(const OddLink& odd) const { return odd.Entry - records_.LinkStarts[odd.Line]; }

  void Note(std::size_t line, const std::string& message) {
    plan_.Notes.push_back({static_cast<std::int32_t>(line + 1), message});
  }

  void NoteMistyped(const OddLink& odd) {
    const auto ends = std::minmax(odd.From, odd.To);
    if (!mistyped_.insert(PairKey(ends.first, ends.second)).second) return;
    ++plan_.Counts.Mistyped;
    Note(odd.Line, ErrorMessage(ErrorCodes::WrongLinkType, StationText(odd.From), StationText(odd.To)) +
                       ", left as it is: this line gives " + MarkText(records_.LinkTypes[odd.Entry]) + ", " +
                       LineText(stations_.LastLine[odd.To]) + " gives " + MarkText(odd.BackType));
  }

  void AddBack(const OddLink& odd) {
    const char mark = records_.LinkTypes[odd.Entry];
    const auto [known, fresh] = pairRepairs_.try_emplace(PairKey(odd.From, odd.To), repairs_.size());
    if (!fresh) {
      // The added entry is the partner's first link back for every entry of
      // the pair: one with another mark stays a fault.
      Repair& repair = repairs_[known->second];
      if (mark != repair.Mark) repair.OtherMark = mark;
      return;
    }
    RecordParse parse;
    ReadRecord(RecordText(text_, records_.Lines[odd.Line]), parse);
    Repair repair{Repair::Kind::AddBack, odd.Line, StationText(odd.From), StationText(odd.To)};
    repair.AddedAt = stations_.LastLine[odd.To];
    repair.Mark = mark;
    repair.Entry = UpcasedText(parse.Callsign) + (mark == ' ' ? "" : std::string(1, mark));
    edits_[repair.AddedAt].Additions.push_back(repairs_.size());
    repairs_.push_back(std::move(repair));
  }

  void Drop(const OddLink& odd, Repair::Kind kind) {
    const bool missing = kind == Repair::Kind::DropMissing;
    const std::size_t next = repairs_.size();
    const std::size_t index =
        missing ? missingRepairs_.try_emplace({odd.From, records_.LinkKeys[odd.Entry]}, next).first->second
                : pairRepairs_.try_emplace(PairKey(odd.From, odd.To), next).first->second;
    if (index == next)
      repairs_.push_back({kind, odd.Line, StationText(odd.From),
                          missing ? CallsignOfKey(records_.LinkKeys[odd.Entry]) : StationText(odd.To)});
    edits_[odd.Line].Removals.emplace_back(EntryInList(odd), index);
  }

  void ApplyTo(std::size_t line, const LineEdit& edit) {
    const LineSpan& span = records_.Lines[line];
    const std::string_view original = text_.substr(span.Start, span.Length);
    if (original.size() > kLineCapacity) {
      // The parser read only the line's first 255 characters; what a repair
      // would bring into reach of them is not for velfix to judge.
      for (const auto& removal : edit.Removals) Refuse(removal.second, LineText(line) + " is longer than 255 characters");
      for (const std::size_t addition : edit.Additions) Refuse(addition, LineText(line) + " is longer than 255 characters");
      return;
    }
    std::string edited(original);
    std::vector<std::pair<std::size_t, std::size_t>> removals = edit.Removals;
    std::sort(removals.rbegin(), removals.rend());  // from the last, so that the places before stay
    for (const auto& removal : removals) edited = WithoutEntry(edited, removal.first);
    for (const std::size_t addition : edit.Additions) {
      std::string added = WithEntryAdded(edited, repairs_[addition].Entry);
      if (added.size() > kLineCapacity)
        Refuse(addition, LineText(line) + " would be longer than 255 characters");
      else
        edited = std::move(added);
    }
    if (edited == original) return;
    // Only the bytes that differ: a line may hold a line feed (in its comment,
    // say), which a change of the diff may not.
    const auto front = std::mismatch(original.begin(), original.end(), edited.begin(), edited.end());
    const auto back = std::mismatch(original.rbegin(), std::make_reverse_iterator(front.first), edited.rbegin(),
                                    std::make_reverse_iterator(front.second));
    const auto start = static_cast<std::size_t>(front.first - original.begin());
    const auto end = static_cast<std::size_t>(back.first.base() - original.begin());
    plan_.Changes.push_back({span.Start + start, end - start,
                             std::string(front.second, back.second.base())});
  }

  void Refuse(std::size_t index, const std::string& why) {
    Repair& repair = repairs_[index];
    if (repair.Refused) return;
    repair.Refused = true;
    const ErrorCode code = repair.What == Repair::Kind::DropMissing ? ErrorCodes::NoEntry : ErrorCodes::NotInLinkList;
    Note(repair.Line, (code == ErrorCodes::NoEntry ? repair.From + ": link to " + repair.To + ", which has no line"
                                                   : ErrorMessage(code, repair.From, repair.To)) +
                          ", not repaired: " + why);
  }

  void Count(const Repair& repair) {
    RepairCounts& counts = plan_.Counts;
    if (repair.Refused) {
      ++counts.Refused;
    } else if (repair.What == Repair::Kind::DropMissing) {
      ++counts.MissingDropped;
    } else {
      ++counts.OneSided;
    }
    if (repair.Refused || repair.OtherMark == 0) return;
    ++counts.Mistyped;
    Note(repair.Line, ErrorMessage(ErrorCodes::WrongLinkType, repair.From, repair.To) + " once repaired: " +
                          repair.To + " links back as " + repair.Entry + ", but another entry gives " +
                          MarkText(repair.OtherMark));
  }

  std::string_view text_;
  const MapRecords& records_;
  const MapStations& stations_;
  const RepairOptions& options_;
  RepairPlan& plan_;
  std::vector<Repair> repairs_;
  std::unordered_map<std::uint64_t, std::size_t> pairRepairs_;  // by the two stations
  std::map<std::pair<std::uint32_t, CallsignKey>, std::size_t> missingRepairs_;
  std::map<std::size_t, LineEdit> edits_;
  std::set<std::uint64_t> mistyped_;
  std::set<std::pair<std::uint32_t, CallsignKey>> missingLeft_;
};

}  // namespace

RepairPlan PlanRepairs(const WorkPlan& plan, std::string_view text, const RepairOptions& options) {
  RepairPlan repairs;
  MapRecords records = ReadMapRecords(plan, text);
  ReturnFreeHeapMemory();  // the arrays of the blocks of lines, joined now
  repairs.Faults = std::move(records.Faults);
  repairs.SkippedLines = static_cast<std::size_t>(std::count(records.Sound.begin(), records.Sound.end(), 0));
  MapStations stations;
  const std::vector<OddLink> odd = FindOddLinks(plan, records, stations);
  RepairPlanner planner(text, records, stations, options, repairs);
  for (const OddLink& link : odd) planner.Decide(link);
  planner.Apply();
  return repairs;
}
