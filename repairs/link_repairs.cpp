#include "link_repairs.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "bounded_string.hpp"
#include "link_list_edit.hpp"
#include "odd_links.hpp"
#include "whole_number.hpp"

namespace {

// One repair of one link: the entries it takes out, or the entry it adds.
struct Repair {
  enum class Kind { AddBack, DropOneSided, DropMissing } What;
  std::size_t Line;  // the line of the link's first entry, where velcheck reports it
  std::string From;  // the two callsigns, for the notes
  std::string To;
  std::size_t AddedAt = 0;  // AddBack: the partner's line
  char Mark = ' ';          // AddBack: the link's mark, as the first entry gives it
  std::string Entry{};      // AddBack: the callsign and mark added
  char OtherMark = 0;       // AddBack: a further entry's mark that differs from the added one
  enum class Refusal { None, LineLimit, BesideBlanks } Refused = Refusal::None;
};

struct LineEdit {
  std::vector<std::pair<std::size_t, std::size_t>> Removals;  // the entry's place in the list, its repair
  std::vector<std::size_t> Additions;                         // repairs
};

// A partner's callsign in a note: the empty one, named by an entry of blanks
// or of a mark alone, is no word of its own.
std::string PartnerName(CallsignKey key) { return key == 0 ? "the empty callsign" : CallsignOfKey(key); }

std::string MarkText(char mark) { return mark == ' ' ? "no mark" : std::string("'") + mark + "'"; }

std::uint64_t PairKey(std::uint32_t from, std::uint32_t to) { return static_cast<std::uint64_t>(from) << 32 | to; }

// What velcheck's link check reports: each odd entry, and each station
// without a line once.
std::size_t VelcheckReports(const MapRecords& records, const std::vector<OddLink>& odd) {
  std::set<CallsignKey> missing;
  std::size_t entries = 0;
  for (const OddLink& link : odd) {
    if (link.Verdict == LinkVerdict::PartnerHasNoEntry)
      missing.insert(records.LinkKeys[link.Entry]);
    else
      ++entries;
  }
  return entries + missing.size();
}

class RepairPlanner {
 public:
  RepairPlanner(std::string_view text, std::size_t firstLine, const MapRecords& records, const MapStations& stations,
                const RepairOptions& options, RepairPlan& plan)
      : text_(text), firstLine_(firstLine), records_(records), stations_(stations), options_(options), plan_(plan) {
    for (std::size_t line = 0; line < records.Lines.size(); ++line)
      if (!records.Sound[line] && records.Passed[line]) unsound_.emplace_back(records.Keys[line], line);
    std::sort(unsound_.begin(), unsound_.end());
  }

  void Decide(const OddLink& odd) {
    switch (odd.Verdict) {
      case LinkVerdict::Mistyped: return NoteMistyped(odd);
      case LinkVerdict::OneSided:
        if (const std::optional<std::string> why = AnswerElsewhere(odd)) return LeaveBesideFault(odd, *why);
        return options_.DropOneSided ? Drop(odd, Repair::Kind::DropOneSided) : AddBack(odd);
      case LinkVerdict::PartnerHasNoEntry:
        if (const auto lines = UnsoundLinesOf(records_.LinkKeys[odd.Entry]); lines.first != lines.second)
          return LeaveBesideFault(odd, LineText(lines.first->second) + " is faulty");
        if (options_.DropMissing && (options_.OnlyMissing == 0 || records_.LinkKeys[odd.Entry] == options_.OnlyMissing))
          return Drop(odd, Repair::Kind::DropMissing);
        return LeaveMissing(odd);
      case LinkVerdict::Mutual: return;
    }
  }

  // Makes every line's repairs that fit, in line order, and counts them.
  void Apply() {
    for (const auto& [line, edit] : edits_) ApplyTo(line, edit);
    for (const Repair& repair : repairs_) TallyRepair(repair);
    std::stable_sort(plan_.Notes.begin(), plan_.Notes.end(),
                     [](const ReportedFault& a, const ReportedFault& b) { return a.Line < b.Line; });
  }

 private:
  using UnsoundLines = std::vector<std::pair<CallsignKey, std::size_t>>;

  std::string StationText(std::uint32_t station) const { return CallsignOfKey(records_.Keys[station]); }
  std::string PartnerText(const OddLink& odd) const { return PartnerName(records_.LinkKeys[odd.Entry]); }

  std::string LineText(std::size_t line) const {
    return "line " + FormatNumber(static_cast<std::int64_t>(firstLine_ + line + 1));
  }

  std::size_t EntryInList(const OddLink& odd) const { return odd.Entry - records_.LinkStarts[odd.Line]; }

  void Note(std::size_t line, const std::string& message) {
    plan_.Notes.push_back({static_cast<std::int32_t>(firstLine_ + line + 1), message});
  }

  // The faulty lines and double entries of a station, in line order.
  std::pair<UnsoundLines::const_iterator, UnsoundLines::const_iterator> UnsoundLinesOf(CallsignKey key) const {
    return std::equal_range(unsound_.begin(), unsound_.end(), std::pair<CallsignKey, std::size_t>{key, 0},
                            [](const auto& a, const auto& b) { return a.first < b.first; });
  }

  // Why a link that the partner's sound lines do not answer is no one-sided
  // link to repair: the answer stands in a double entry, which keldoran sorts
  // beside the first line, or a faulty line of the partner may hold it.
  std::optional<std::string> AnswerElsewhere(const OddLink& odd) const {
    const CallsignKey from = records_.Keys[odd.From];
    std::optional<std::size_t> faulty;
    const auto [first, last] = UnsoundLinesOf(records_.Keys[odd.To]);
    for (auto at = first; at != last; ++at) {
      const std::size_t line = at->second;
      if (records_.Faulty[line]) {
        if (!faulty) faulty = line;
        continue;
      }
      for (std::uint32_t entry = records_.LinkStarts[line]; entry < records_.LinkStarts[line + 1]; ++entry)
        if (records_.LinkKeys[entry] == from) return "the answer is in a double entry on " + LineText(line);
    }
    if (faulty) return LineText(*faulty) + " is faulty";
    return std::nullopt;
  }

  void LeaveBesideFault(const OddLink& odd, const std::string& why) {
    if (!besideFaults_.insert({odd.From, records_.LinkKeys[odd.Entry]}).second) return;
    ++plan_.Counts.LeftBesideFaults;
    Note(odd.Line, StationText(odd.From) + ": link to " + PartnerText(odd) + ", left as it is: " + why);
  }

  void LeaveMissing(const OddLink& odd) {
    const CallsignKey partner = records_.LinkKeys[odd.Entry];
    if (missingLeft_.insert(partner).second) ++plan_.Counts.MissingLeft;
    if (missingNoted_.insert({odd.Line, partner}).second)
      Note(odd.Line, StationText(odd.From) + ": link to " + PartnerText(odd) + ", which has no line, left as it is");
  }

  void NoteMistyped(const OddLink& odd) {
    const auto ends = std::minmax(odd.From, odd.To);
    if (!mistyped_.insert(PairKey(ends.first, ends.second)).second) return;
    ++plan_.Counts.Mistyped;
    Note(odd.Line, ErrorMessage(ErrorCode::WrongLinkType, StationText(odd.From), StationText(odd.To)) +
                       ", left as it is: this line gives " + MarkText(records_.LinkTypes[odd.Entry]) + ", " +
                       LineText(odd.BackLine) + " gives " + MarkText(odd.BackType));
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
    Repair repair{Repair::Kind::AddBack, odd.Line, StationText(odd.From), StationText(odd.To)};
    repair.AddedAt = stations_.LastLine[odd.To];
    repair.Mark = mark;
    // The station's name, as velcheck and keldoran take it: its callsign's
    // first 8 characters, in capitals.
    repair.Entry = repair.From + (mark == ' ' ? "" : std::string(1, mark));
    edits_[repair.AddedAt].Additions.push_back(repairs_.size());
    repairs_.push_back(std::move(repair));
  }

  void Drop(const OddLink& odd, Repair::Kind kind) {
    const bool missing = kind == Repair::Kind::DropMissing;
    const std::size_t next = repairs_.size();
    const std::size_t index = missing ? missingRepairs_.try_emplace(records_.LinkKeys[odd.Entry], next).first->second
                                      : pairRepairs_.try_emplace(PairKey(odd.From, odd.To), next).first->second;
    if (index == next) repairs_.push_back({kind, odd.Line, StationText(odd.From), PartnerText(odd)});
    edits_[odd.Line].Removals.emplace_back(EntryInList(odd), index);
  }

  void ApplyTo(std::size_t line, const LineEdit& edit) {
    const LineSpan& span = records_.Lines[line];
    const std::string_view original = text_.substr(span.Start, span.Length);
    if (original.size() > kLineCapacity) {
      // The parser read only the line's first 255 characters; what a repair
      // would bring into reach of them is not for velfix to judge.
      const std::string refusal = LineText(line) + " is longer than " + std::to_string(kLineCapacity) + " characters";
      for (const auto& removal : edit.Removals) Refuse(removal.second, Repair::Refusal::LineLimit, refusal);
      for (const std::size_t addition : edit.Additions) Refuse(addition, Repair::Refusal::LineLimit, refusal);
      return;
    }
    const LinkListPlace list = FindLinkList(original);
    std::string edited(original);
    std::vector<std::pair<std::size_t, std::size_t>> removals = edit.Removals;
    std::sort(removals.rbegin(), removals.rend());  // from the last, so that the places before stay
    std::vector<std::string> dropped;
    for (const auto& [entry, repair] : removals) {
      std::optional<std::string> without = WithoutEntry(edited, entry);
      if (!without) {
        Refuse(repair, Repair::Refusal::BesideBlanks, "the entry of blanks behind it would no longer be read");
        continue;
      }
      edited = std::move(*without);
      dropped.push_back(DroppedNote(line, repairs_[repair], original, list.Entries[entry]));
    }
    for (auto note = dropped.rbegin(); note != dropped.rend(); ++note) Note(line, *note);
    for (const std::size_t addition : edit.Additions) {
      const Repair& repair = repairs_[addition];
      std::string added = WithEntryAdded(edited, repair.Entry);
      if (added.size() > kLineCapacity) {
        Refuse(addition, Repair::Refusal::LineLimit,
               LineText(line) + " would be longer than " + std::to_string(kLineCapacity) + " characters");
        continue;
      }
      edited = std::move(added);
      Note(line,
           repair.To + ": added " + repair.Entry + " back (" + LineText(repair.Line) + " links to " + repair.To + ")");
    }
    if (edited == original) return;
    // Only the bytes that differ: a line may hold a line feed (in its comment,
    // say), which a change of the diff may not.
    const auto front = std::mismatch(original.begin(), original.end(), edited.begin(), edited.end());
    const auto back = std::mismatch(original.rbegin(), std::make_reverse_iterator(front.first), edited.rbegin(),
                                    std::make_reverse_iterator(front.second));
    const auto start = static_cast<std::size_t>(front.first - original.begin());
    const auto end = static_cast<std::size_t>(back.first.base() - original.begin());
    plan_.Changes.push_back({span.Start + start, end - start, std::string(front.second, back.second.base())});
  }

  // A station without a line is one repair for every line that links to it.
  std::string DroppedNote(std::size_t line, const Repair& repair, std::string_view text,
                          const ListEntrySpan& entry) const {
    const std::string_view written = text.substr(entry.Begin, entry.End - entry.Begin);
    return StationText(stations_.OfLine[line]) + ": dropped " +
           (written.front() == ' ' ? "an entry of blanks" : std::string(written)) +
           (repair.What == Repair::Kind::DropMissing ? ", which has no line"
                                                     : ", as " + repair.To + " does not link back");
  }

  void Refuse(std::size_t index, Repair::Refusal refusal, const std::string& why) {
    Repair& repair = repairs_[index];
    if (repair.Refused != Repair::Refusal::None) return;
    repair.Refused = refusal;
    Note(repair.Line,
         (repair.What == Repair::Kind::DropMissing ? repair.From + ": link to " + repair.To + ", which has no line"
                                                   : ErrorMessage(ErrorCode::NotInLinkList, repair.From, repair.To)) +
             ", not repaired: " + why);
  }

  // Adds the repair to the plan's counts; notes a repaired link that another entry still gives another mark.
  void TallyRepair(const Repair& repair) {
    RepairCounts& counts = plan_.Counts;
    switch (repair.Refused) {
      case Repair::Refusal::LineLimit: ++counts.Refused; return;
      case Repair::Refusal::BesideBlanks: ++counts.RefusedBesideBlanks; return;
      case Repair::Refusal::None: break;
    }
    ++(repair.What == Repair::Kind::DropMissing ? counts.MissingDropped : counts.OneSided);
    if (repair.OtherMark == 0) return;
    ++counts.Mistyped;
    Note(repair.Line, ErrorMessage(ErrorCode::WrongLinkType, repair.From, repair.To) + " once repaired: " + repair.To +
                          " links back as " + repair.Entry + ", but another entry gives " + MarkText(repair.OtherMark));
  }

  std::string_view text_;
  std::size_t firstLine_;  // the number of header lines before the text's first
  const MapRecords& records_;
  const MapStations& stations_;
  const RepairOptions& options_;
  RepairPlan& plan_;
  UnsoundLines unsound_;  // by key
  std::vector<Repair> repairs_;
  std::unordered_map<std::uint64_t, std::size_t> pairRepairs_;  // by the two stations
  std::map<CallsignKey, std::size_t> missingRepairs_;           // by the station without a line
  std::map<std::size_t, LineEdit> edits_;
  std::set<std::uint64_t> mistyped_;
  std::set<CallsignKey> missingLeft_;
  std::set<std::pair<std::size_t, CallsignKey>> missingNoted_;
  std::set<std::pair<std::uint32_t, CallsignKey>> besideFaults_;
};

// The number of the header lines, at most every line of the text, and where
// the line behind them starts.
std::pair<std::size_t, std::size_t> HeaderEnd(std::string_view text, std::size_t lines) {
  std::size_t at = 0;
  std::size_t count = 0;
  for (; count < lines && at < text.size(); ++count) {
    at = std::min(text.find('\r', at), text.size()) + 1;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  return {count, std::min(at, text.size())};
}

}  // namespace

RepairPlan PlanRepairs(const WorkPlan& plan, std::string_view text, const RepairOptions& options) {
  RepairPlan repairs;
  const auto [headerLines, bodyStart] = HeaderEnd(text, options.HeaderLines);
  const std::string_view body = text.substr(bodyStart);
  MapRecords records = ReadMapRecords(plan, body);
  // The arrays of the blocks of lines, joined now, are given back where they
  // were large. The heap's every free range is given back each time, which
  // for the few lines of an editor's repair would cost more than the plan,
  // and more the more the editor's server holds.
  if (body.size() >= kLargeArrayBytes) ReturnFreeHeapMemory();
  repairs.Faults = std::move(records.Faults);
  for (ReportedFault& fault : repairs.Faults) fault.Line += static_cast<std::int32_t>(headerLines);
  repairs.Counts.HeaderLines = headerLines;
  repairs.Counts.SkippedLines = static_cast<std::size_t>(std::count(records.Sound.begin(), records.Sound.end(), 0));
  MapStations stations;
  const std::vector<OddLink> odd = FindOddLinks(plan, records, stations);
  repairs.Counts.VelcheckLinkFaults = VelcheckReports(records, odd);
  RepairPlanner planner(body, headerLines, records, stations, options, repairs);
  for (const OddLink& link : odd) planner.Decide(link);
  planner.Apply();
  for (ByteChange& change : repairs.Changes) change.Start += bodyStart;
  return repairs;
}
