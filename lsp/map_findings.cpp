#include "map_findings.hpp"

#include <algorithm>

#include "error_list.hpp"
#include "odd_links.hpp"
#include "upcase.hpp"
#include "whole_number.hpp"

namespace {

std::string LineText(std::size_t line) { return "line " + FormatNumber(static_cast<std::int64_t>(line + 1)); }

// The findings of the body, the lines behind the header block, from the map
// as velfix reads and judges it; each body line is counted in the whole text.
class FaultFinder {
 public:
  FaultFinder(const MapText& text, const MapModel& model, MapFindings& findings)
      : text_(text), findings_(findings), records_(model.Records), stations_(model.Stations), odd_(model.Odd) {
    findings_.Map = text;
    header_ = model.HeaderLines;
    parse_.LinkTexts = &entryTexts_;
  }

  void FindFaults() {
    FindRecordFaults();
    FindLinkFaults();
    std::stable_sort(findings_.Findings.begin(), findings_.Findings.end(),
                     [](const MapFinding& a, const MapFinding& b) { return a.Line < b.Line; });
  }

 private:
  // The line parsed again where its parts are wanted: the line before is
  // kept, since a station's findings mostly ask for one line in turn.
  const RecordParse& Read(std::uint32_t line) {
    if (parsedLine_ != line) {
      entryTexts_.clear();
      const LineSpan span = MapLine(text_, header_ + line);
      lineStart_ = span.Start;
      lineBytes_ = MapBytes(text_, span);
      ReadRecord(RecordText(lineBytes_, {0, span.Length}), parse_);
      parsedLine_ = line;
    }
    return parse_;
  }

  // Where a part of the line read last stands.
  MapSpan SpanIn(std::string_view part) const { return SpanOf(lineStart_, lineBytes_, part); }

  std::string_view EntryText(std::uint32_t line, std::uint32_t entry) {
    Read(line);
    return entryTexts_[entry - records_.LinkStarts[line]];
  }

  MapSpan WholeLine(std::uint32_t line) const {
    const LineSpan span = MapLine(text_, header_ + line);
    return {span.Start, span.Start + span.Length};
  }

  // velcheck's reports in its words, each on the part of the line it
  // concerns: a double entry, which comes first, on the callsign.
  void FindRecordFaults() {
    const std::vector<ReportedFault>& faults = records_.Faults;
    for (std::size_t at = 0; at < faults.size(); ++at) {
      const auto line = static_cast<std::uint32_t>(faults[at].Line - 1);
      const bool twoReports = at + 1 < faults.size() && faults[at + 1].Line == faults[at].Line;
      const bool doubleEntry = twoReports || !records_.Faulty[line];
      const RecordParse& parse = Read(line);
      const auto add = [&](FindingKind kind, std::string_view span) {
        MapFinding& finding = findings_.Findings.emplace_back();
        finding.Line = header_ + line;
        finding.Message = faults[at].Message;
        finding.Kind = kind;
        finding.Span = finding.Shown = SpanIn(span);
      };
      add(doubleEntry ? FindingKind::DoubleEntry : FindingKind::Record, doubleEntry ? parse.Callsign : parse.FaultSpan);
      if (twoReports) {
        ++at;
        add(FindingKind::Record, parse.FaultSpan);
      }
    }
  }

  using UnsoundLines = std::vector<std::pair<CallsignKey, std::uint32_t>>;

  // A station's sound lines in line order, counted in the whole text.
  void AddLinesOf(std::uint32_t station, std::vector<std::size_t>& lines) const {
    for (std::uint32_t line = station; line != kNoStation; line = stations_.NextLine[line])
      lines.push_back(header_ + line);
  }

  // The faulty lines and double entries of a callsign, in line order.
  std::pair<UnsoundLines::const_iterator, UnsoundLines::const_iterator> UnsoundLinesOf(CallsignKey key) const {
    return std::equal_range(unsound_.begin(), unsound_.end(), std::pair<CallsignKey, std::uint32_t>{key, 0},
                            [](const auto& a, const auto& b) { return a.first < b.first; });
  }

  // The lines that velfix's judgement of a fault reads, in line order: every
  // line of the stations and of `missing`, the callsign of a station without
  // a sound line (0: none), faulty lines and double entries included, since
  // velfix leaves a link beside them. Where a line whose callsign passed
  // stands between two of them in the text, kPartBreak stands between them,
  // so that the later one is a double entry in the part only if it is one in
  // the text.
  std::vector<std::size_t> PartLines(const std::vector<std::uint32_t>& stations, CallsignKey missing) const {
    std::vector<std::size_t> lines;
    const auto addUnsound = [&](CallsignKey key) {
      const auto [first, last] = UnsoundLinesOf(key);
      for (auto at = first; at != last; ++at) lines.push_back(header_ + at->second);
    };
    for (const std::uint32_t station : stations)
      if (station != kNoStation) {
        AddLinesOf(station, lines);
        addUnsound(records_.Keys[station]);
      }
    if (missing != 0) addUnsound(missing);
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    std::vector<std::size_t> part;
    for (const std::size_t line : lines) {
      if (!part.empty() && part.back() + 1 < line) {
        std::size_t between = line - 1;
        while (between > part.back() && !records_.Passed[between - header_]) --between;
        if (between > part.back()) part.push_back(kPartBreak);
      }
      part.push_back(line);
    }
    return part;
  }

  void FindLinkFaults() {
    using enum ErrorCode;
    // Every line that is not sound has its reports, in line order: those
    // lines are found without a look at the others.
    unsound_.clear();
    for (const ReportedFault& fault : records_.Faults) {
      const auto line = static_cast<std::uint32_t>(fault.Line - 1);
      if (!records_.Sound[line] && records_.Passed[line] && (unsound_.empty() || unsound_.back().second != line))
        unsound_.emplace_back(records_.Keys[line], line);
    }
    std::sort(unsound_.begin(), unsound_.end());
    for (const OddLink& odd : odd_) {
      const std::string from = CallsignOfKey(records_.Keys[odd.From]);
      const CallsignKey toKey = records_.LinkKeys[odd.Entry];
      const std::string to = CallsignOfKey(toKey);
      MapFinding finding;
      finding.Line = header_ + odd.Line;
      finding.Span = finding.Shown = SpanIn(EntryText(odd.Line, odd.Entry));
      // velcheck reports a station's link faults on its last line.
      const std::uint32_t reported = stations_.LastLine[odd.From];
      if (odd.Verdict != LinkVerdict::PartnerHasNoEntry && reported != odd.Line) {
        finding.Line = header_ + reported;
        finding.Shown = SpanIn(Read(reported).Callsign);
      }
      switch (odd.Verdict) {
        case LinkVerdict::OneSided:
          finding.Kind = FindingKind::OneSided;
          finding.Message = ErrorMessage(NotInLinkList, from, to);
          finding.Related = WholeLine(stations_.LastLine[odd.To]);
          finding.RelatedMessage = to + "'s line does not list " + from;
          finding.Lines = PartLines({odd.From, odd.To}, 0);
          break;
        case LinkVerdict::Mistyped: {
          finding.Kind = FindingKind::Mistyped;
          finding.Message = ErrorMessage(WrongLinkType, from, to);
          std::uint32_t back = records_.LinkStarts[odd.BackLine];
          while (stations_.Partners[back] != odd.From) ++back;
          finding.Related = SpanIn(EntryText(odd.BackLine, back));
          finding.RelatedMessage = to + "'s link back to " + from + " on " + LineText(header_ + odd.BackLine);
          finding.OtherMark = odd.BackType;
          break;
        }
        case LinkVerdict::PartnerHasNoEntry: {
          finding.Kind = FindingKind::NoEntry;
          finding.PartnerKey = toKey;
          finding.Message = ErrorMessage(NoEntry, to, "");
          if (const auto faultyLine = UnsoundLinesOf(toKey).first;
              faultyLine != unsound_.end() && faultyLine->first == toKey) {
            finding.Message += ": its " + LineText(header_ + faultyLine->second) + " is faulty";
            finding.Related = WholeLine(faultyLine->second);
            finding.RelatedMessage = to + "'s faulty line";
          }
          std::vector<std::uint32_t> stations{odd.From};
          for (std::uint32_t line = odd.From; line != kNoStation; line = stations_.NextLine[line])
            for (std::uint32_t entry = records_.LinkStarts[line]; entry < records_.LinkStarts[line + 1]; ++entry)
              stations.push_back(stations_.Partners[entry]);
          finding.Lines = PartLines(stations, toKey);
          AddLinesOf(odd.From, finding.StationLines);
          break;
        }
        case LinkVerdict::Mutual: break;
      }
      findings_.Findings.push_back(std::move(finding));
    }
  }

  MapText text_;
  MapFindings& findings_;
  std::size_t header_ = 0;
  std::size_t lineStart_ = 0;  // of the line read last
  std::string_view lineBytes_;
  const MapRecords& records_;
  const MapStations& stations_;
  const std::vector<OddLink>& odd_;
  RecordParse parse_;
  std::vector<std::string_view> entryTexts_;
  UnsoundLines unsound_;  // (key, line) of the body's faulty lines and double entries whose callsign passed
  std::uint32_t parsedLine_ = kNoStation;
};

}  // namespace

MapFindings FindMapFaults(const MapText& text, const MapModel& model) {
  MapFindings findings;
  FaultFinder finder(text, model, findings);
  finder.FindFaults();
  return findings;
}

std::optional<StationLine> ReadStationLine(const MapText& text, const MapModel& model, std::size_t line) {
  const MapRecords& records = model.Records;
  if (line < model.HeaderLines || line >= text.LineCount) return std::nullopt;
  const std::size_t body = line - model.HeaderLines;
  if (!records.Passed[body]) return std::nullopt;
  RecordParse parse;
  std::vector<std::string_view> entryTexts;
  parse.LinkTexts = &entryTexts;
  const LineSpan span = MapLine(text, line);
  const std::string_view bytes = MapBytes(text, span);
  ReadRecord(RecordText(bytes, {0, span.Length}), parse);
  const auto spanOf = [&](std::string_view part) { return SpanOf(span.Start, bytes, part); };
  StationLine station;
  station.Line = line;
  station.Callsign = UpcasedText(parse.Callsign.substr(0, kCallsignCapacity));
  station.CallsignSpan = spanOf(parse.Callsign);
  station.Sound = records.Sound[body] != 0;
  const auto keep = [&](RecordStage field, std::string_view part, MapSpan& span) {
    if (parse.Reached > field) span = spanOf(part);
  };
  keep(RecordStage::Locator, parse.Locator, station.Locator);
  keep(RecordStage::StationType, parse.TypeText, station.Type);
  keep(RecordStage::Frequency, parse.FrequencyText, station.Frequency);
  keep(RecordStage::Radius, parse.RadiusText, station.Radius);
  if (!station.Sound) return station;
  const std::uint32_t first = records.LinkStarts[body];
  for (std::uint32_t entry = first; entry < records.LinkStarts[body + 1]; ++entry) {
    std::string_view callsign = entryTexts[entry - first];
    const char mark = records.LinkTypes[entry];
    const MapSpan span = spanOf(callsign);
    if (mark != ' ') callsign.remove_suffix(1);
    // The odd links are in entry order.
    const auto odd = std::lower_bound(model.Odd.begin(), model.Odd.end(), entry,
                                      [](const OddLink& link, std::uint32_t at) { return link.Entry < at; });
    const bool isOdd = odd != model.Odd.end() && odd->Entry == entry;
    station.Entries.push_back({span, UpcasedText(callsign.substr(0, kCallsignCapacity)), mark, entry,
                               isOdd ? odd->Verdict : LinkVerdict::Mutual});
  }
  return station;
}

MapSpan SpanOf(std::size_t lineStart, std::string_view line, std::string_view part) {
  const std::size_t start = lineStart + static_cast<std::size_t>(part.data() - line.data());
  return {start, start + part.size()};
}

std::string_view MapTextPart(std::string_view bytes) {
  return bytes.substr(0, std::min(bytes.find('\x1a'), bytes.size()));
}
