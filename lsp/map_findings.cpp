#include "map_findings.hpp"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "error_list.hpp"
#include "link_judgement.hpp"
#include "record_line.hpp"
#include "record_parser.hpp"
#include "station_index.hpp"
#include "upcase.hpp"
#include "whole_number.hpp"

namespace {

MapSpan SpanOf(std::string_view text, std::string_view part) {
  const auto start = static_cast<std::size_t>(part.data() - text.data());
  return {start, start + part.size()};
}

std::string LineText(std::size_t line) { return "line " + FormatNumber(static_cast<std::int64_t>(line + 1)); }

// Where an entry of the index stands in the text.
struct EntryPlace {
  std::size_t Line;
  MapEntry* Entry;
};

class FaultFinder {
 public:
  FaultFinder(std::string_view text, std::size_t headerLines, MapFindings& findings)
      : text_(text), headerLines_(headerLines), findings_(findings) {}

  void Run() {
    findings_.Lines = SplitLines(WorkPlan{}, text_);
    records_.resize(findings_.Lines.size());
    for (std::size_t line = headerLines_; line < findings_.Lines.size(); ++line)
      records_[line] = RecordLine(KeptLine(text_, findings_.Lines[line]));
    FindRecordFaults();
    FileSoundLines();
    JudgeLinks();
    std::stable_sort(findings_.Findings.begin(), findings_.Findings.end(),
                     [](const MapFinding& a, const MapFinding& b) { return a.Line < b.Line; });
  }

 private:
  // Every line in velcheck's order, with velcheck's reports; the parser
  // keeps what a faulty line gave before its fault, so this index serves
  // nothing else.
  void FindRecordFaults() {
    StationIndex everyLine;
    ParserState parser;
    std::vector<ReportedFault> reports;
    ErrorList errors;
    errors.collected = &reports;
    faulty_.assign(findings_.Lines.size(), false);
    for (std::size_t line = headerLines_; line < findings_.Lines.size(); ++line) {
      errors.CurrentLine = static_cast<std::int32_t>(line + 1);
      reports.clear();
      ParseRecord(records_[line], parser, everyLine, errors);
      const RecordParse& parse = parser.parse;
      if (parse.Reached > RecordStage::Callsign) KeepStationLine(line, parse, reports.empty());
      if (reports.empty()) continue;
      faulty_[line] = true;
      if (parse.Reached > RecordStage::Callsign) faultyLineOf_.emplace(parse.Key, line);
      for (const ReportedFault& report : reports) {
        MapFinding& finding = findings_.Findings.emplace_back();
        finding.Line = line;
        finding.Message = report.message;
        // A double entry is reported first, and a line has at most one other fault.
        const bool doubleEntry = &report == &reports.front() && reports.size() > (parse.Faulty ? 1u : 0u);
        finding.Kind = doubleEntry ? FindingKind::DoubleEntry : FindingKind::Record;
        finding.Span = SpanOf(text_, doubleEntry ? parse.Callsign : parse.FaultSpan);
        finding.Shown = finding.Span;
      }
    }
  }

  void KeepStationLine(std::size_t line, const RecordParse& parse, bool sound) {
    StationLine& station = findings_.Stations.emplace_back();
    station.Line = line;
    station.Callsign = UpcasedText(parse.Callsign.substr(0, kCallsignCapacity));
    station.CallsignSpan = SpanOf(text_, parse.Callsign);
    station.Sound = sound;
    const auto keep = [&](RecordStage field, std::string_view text, MapSpan& span) {
      if (parse.Reached > field) span = SpanOf(text_, text);
    };
    keep(RecordStage::Locator, parse.Locator, station.Locator);
    keep(RecordStage::StationType, parse.TypeText, station.Type);
    keep(RecordStage::Frequency, parse.FrequencyText, station.Frequency);
    keep(RecordStage::Radius, parse.RadiusText, station.Radius);
  }

  // The sound lines alone, parsed again into the index whose links are judged.
  void FileSoundLines() {
    ParserState parser;
    std::vector<std::string_view> entryTexts;
    parser.parse.LinkTexts = &entryTexts;
    std::vector<ReportedFault> dropped;  // a left-out line can make its neighbours a double entry
    ErrorList errors;
    errors.collected = &dropped;
    for (std::size_t at = 0; at < findings_.Stations.size(); ++at) {
      StationLine& sound = findings_.Stations[at];
      if (!sound.Sound) continue;
      errors.CurrentLine = static_cast<std::int32_t>(sound.Line + 1);
      ParseRecord(records_[sound.Line], parser, index_, errors);
      for (std::size_t entry = 0; entry < entryTexts.size(); ++entry) {
        const LinkKey& link = parser.parse.Links[entry];
        std::string_view callsign = entryTexts[entry];
        if (link.LinkType != ' ') callsign.remove_suffix(1);
        sound.Entries.push_back({SpanOf(text_, entryTexts[entry]), UpcasedText(callsign.substr(0, kCallsignCapacity)),
                                 link.LinkType, LinkVerdict::Mutual});
      }
      linesOf_[FindStation(index_, sound.Callsign)].push_back(at);
    }
    // Each entry of the index beside the place of its text.
    for (const auto& [station, lines] : linesOf_) {
      const LinkEntry* entry = station->LinkList;
      for (const std::size_t at : lines)
        for (MapEntry& placed : findings_.Stations[at].Entries) {
          entryPlace_.emplace(entry, EntryPlace{findings_.Stations[at].Line, &placed});
          entry = entry->Next;
        }
    }
  }

  std::vector<std::size_t> LinesOfStations(std::vector<const StationRecord*> stations) const {
    std::vector<std::size_t> lines;
    for (const StationRecord* station : stations) {
      const auto found = linesOf_.find(station);
      if (found == linesOf_.end()) continue;
      for (const std::size_t at : found->second) lines.push_back(findings_.Stations[at].Line);
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
  }

  const EntryPlace* FirstLinkBack(const StationRecord& from, const StationRecord& to) const {
    for (const LinkEntry* entry = from.LinkList; entry; entry = entry->Next)
      if (entry->Station == &to) return &entryPlace_.at(entry);
    return nullptr;
  }

  MapSpan WholeLine(std::size_t line) const {
    const LineSpan& span = findings_.Lines[line];
    return {span.Start, span.Start + span.Length};
  }

  void JudgeLinks() {
    using namespace ErrorCodes;
    std::vector<LinkJudgement> judged;
    for (const auto& [station, lines] : linesOf_) {
      JudgeLinksOf(*station, judged);
      const LinkEntry* entry = station->LinkList;
      for (const LinkJudgement& judgement : judged) {
        const EntryPlace& place = entryPlace_.at(entry);
        entry = entry->Next;
        place.Entry->Verdict = judgement.Verdict;
        if (judgement.Verdict == LinkVerdict::Mutual) continue;
        const std::string from(judgement.From->Callsign.View());
        const std::string to(judgement.To->Callsign.View());
        MapFinding finding;
        finding.Line = place.Line;
        finding.Span = place.Entry->Span;
        finding.Shown = finding.Span;
        // velcheck reports a station's link faults on its last line.
        const StationLine& reported = findings_.Stations[lines.back()];
        if (judgement.Verdict != LinkVerdict::PartnerHasNoEntry && reported.Line != place.Line) {
          finding.Line = reported.Line;
          finding.Shown = reported.CallsignSpan;
        }
        switch (judgement.Verdict) {
          case LinkVerdict::OneSided:
            finding.Kind = FindingKind::OneSided;
            finding.Message = ErrorMessage(NotInLinkList, from, to);
            finding.Related = WholeLine(static_cast<std::size_t>(judgement.To->LineNo - 1));
            finding.RelatedMessage = to + "'s line does not list " + from;
            finding.Lines = LinesOfStations({judgement.From, judgement.To});
            break;
          case LinkVerdict::Mistyped: {
            finding.Kind = FindingKind::Mistyped;
            finding.Message = ErrorMessage(WrongLinkType, from, to);
            const auto* back = FirstLinkBack(*judgement.To, *judgement.From);
            finding.Related = back->Entry->Span;
            finding.RelatedMessage = to + "'s link back to " + from + " on " + LineText(back->Line);
            finding.OtherMark = judgement.BackType;
            break;
          }
          case LinkVerdict::PartnerHasNoEntry: {
            finding.Kind = FindingKind::NoEntry;
            finding.Message = ErrorMessage(NoEntry, to, "");
            const auto faultyLine = faultyLineOf_.find(KeyOf(to));
            if (faultyLine != faultyLineOf_.end()) {
              finding.Message += ": its " + LineText(faultyLine->second) + " is faulty";
              finding.Related = WholeLine(faultyLine->second);
              finding.RelatedMessage = to + "'s faulty line";
            }
            std::vector<const StationRecord*> stations{station};
            for (const LinkEntry* link = station->LinkList; link; link = link->Next) stations.push_back(link->Station);
            finding.Lines = LinesOfStations(stations);
            finding.StationLines = LinesOfStations({station});
            break;
          }
          case LinkVerdict::Mutual: break;
        }
        findings_.Findings.push_back(std::move(finding));
      }
    }
  }

  std::string_view text_;
  std::size_t headerLines_;
  MapFindings& findings_;
  std::vector<std::string_view> records_;
  std::vector<bool> faulty_;
  std::unordered_map<CallsignKey, std::size_t> faultyLineOf_;  // the first faulty line of a callsign that passed
  StationIndex index_;
  std::map<const StationRecord*, std::vector<std::size_t>> linesOf_;  // indexes of sound lines into Stations
  std::unordered_map<const LinkEntry*, EntryPlace> entryPlace_;
};

}  // namespace

MapFindings FindMapFaults(std::string_view text, std::size_t headerLines) {
  MapFindings findings;
  FaultFinder(text, headerLines, findings).Run();
  return findings;
}

std::string_view MapTextPart(std::string_view bytes) { return bytes.substr(0, std::min(bytes.find('\x1a'), bytes.size())); }
