#include "map_repairs.hpp"

#include <algorithm>

#include "bounded_string.hpp"
#include "char_sets.hpp"
#include "link_repairs.hpp"
#include "upcase.hpp"

namespace {

// Some lines of the text joined into a map text of their own, with where
// each of them stands in both texts.
struct PartText {
  std::string Bytes;
  std::vector<std::size_t> PartStarts;
  std::vector<std::size_t> TextStarts;
};

// A line that velcheck reads as a callsign of no line or entry of the part,
// then a fault: a line whose callsign passed, as in the text, but one that
// makes no station and answers no link.
std::string BreakLine(std::string_view part) {
  const std::string upcased = UpcasedText(part);
  for (int n = 0;; ++n)
    if (const std::string callsign = "ZZ" + std::to_string(n) + "ZZ"; upcased.find(callsign) == std::string::npos)
      return callsign + ",\r\n";
}

PartText PartOf(const MapText& text, const MapFindings& findings, const std::vector<std::size_t>& lines) {
  PartText part;
  std::vector<std::size_t> breaks;
  for (const std::size_t line : lines) {
    if (line == kPartBreak) {
      breaks.push_back(part.Bytes.size());
      continue;
    }
    const LineSpan span = MapLine(findings.Map, line);
    part.PartStarts.push_back(part.Bytes.size());
    part.TextStarts.push_back(span.Start);
    part.Bytes.append(MapBytes(text, span));
    part.Bytes.append("\r\n");
  }
  if (breaks.empty()) return part;
  // Each break goes in behind the line before it, as part of its bytes.
  const std::string breakLine = BreakLine(part.Bytes);
  for (std::size_t at = breaks.size(); at-- > 0;) {
    part.Bytes.insert(breaks[at], breakLine);
    for (std::size_t& start : part.PartStarts)
      if (start >= breaks[at]) start += breakLine.size();
  }
  return part;
}

// The edits of the text that velfix's changes of the part make, each change
// within one line.
std::vector<MapEdit> EditsOf(const PartText& part, const std::vector<ByteChange>& changes) {
  std::vector<MapEdit> edits;
  for (const ByteChange& change : changes) {
    const auto after = std::upper_bound(part.PartStarts.begin(), part.PartStarts.end(), change.Start);
    const auto line = static_cast<std::size_t>(after - part.PartStarts.begin()) - 1;
    const std::size_t start = part.TextStarts[line] + (change.Start - part.PartStarts[line]);
    edits.push_back({{start, start + change.Length}, change.Replacement});
  }
  return edits;
}

RepairPlan PlanOf(const PartText& part, bool dropOneSided, bool dropMissing, CallsignKey onlyMissing = 0) {
  RepairOptions options;
  options.DropOneSided = dropOneSided;
  options.DropMissing = dropMissing;
  options.OnlyMissing = onlyMissing;
  return PlanRepairs(WorkPlan{}, part.Bytes, options);
}

// The edits of the plan within one station's lines.
std::vector<MapEdit> EditsWithin(const std::vector<MapEdit>& edits, const MapFindings& findings,
                                 const std::vector<std::size_t>& stationLines) {
  std::vector<MapEdit> within;
  for (const MapEdit& edit : edits)
    for (const std::size_t line : stationLines) {
      const LineSpan span = MapLine(findings.Map, line);
      if (edit.Span.Start >= span.Start && edit.Span.End <= span.Start + span.Length) within.push_back(edit);
    }
  return within;
}

std::string CallsignOfEntry(std::string_view entry) {
  if (!entry.empty() && InSet(LinkTypeChars, entry.back())) entry.remove_suffix(1);
  return std::string(entry);
}

// The entry at `span` with `mark` (a blank: none) in place of its own.
MapEdit MarkEdit(const MapText& text, const MapSpan& span, char mark) {
  const std::string_view entry = MapBytes(text, span.Start, span.End - span.Start);
  const bool marked = !entry.empty() && InSet(LinkTypeChars, entry.back());
  MapEdit edit{{marked ? span.End - 1 : span.End, span.End}, {}};
  if (mark != ' ') edit.Bytes = std::string(1, mark);
  return edit;
}

std::string MarkName(char mark) { return mark == ' ' ? "no mark" : std::string("'") + mark + "'"; }

}  // namespace

std::vector<MapEdit> AllRepairs(const MapText& text, const MapFindings& findings, std::size_t headerLines) {
  std::vector<std::size_t> body;
  for (std::size_t line = headerLines; line < findings.Map.LineCount; ++line) body.push_back(line);
  const PartText part = PartOf(text, findings, body);
  return EditsOf(part, PlanOf(part, false, false).Changes);
}

std::string RefusalOf(const MapText& text, const MapFindings& findings, const MapFinding& finding) {
  if (finding.Kind != FindingKind::OneSided) return "";
  const RepairPlan plan = PlanOf(PartOf(text, findings, finding.Lines), false, false);
  if (plan.Counts.Refused == 0) return "";
  return "velfix would not add it back: the line would be longer than " + std::to_string(kLineCapacity) + " characters";
}

std::vector<MapRepair> RepairsOf(const MapText& text, const MapFindings& findings, const MapFinding& finding) {
  std::vector<MapRepair> repairs;
  const std::string_view entry = MapBytes(text, finding.Span.Start, finding.Span.End - finding.Span.Start);
  switch (finding.Kind) {
    case FindingKind::OneSided: {
      const PartText part = PartOf(text, findings, finding.Lines);
      const RepairPlan addBack = PlanOf(part, false, false);
      if (addBack.Counts.Refused == 0 && !addBack.Changes.empty())
        repairs.push_back(
            {"Add the link back at " + CallsignOfEntry(entry) + "'s line", EditsOf(part, addBack.Changes), true});
      const RepairPlan drop = PlanOf(part, true, false);
      if (drop.Counts.Refused == 0 && !drop.Changes.empty())
        repairs.push_back(
            {"Drop " + CallsignOfEntry(entry) + " from this link list", EditsOf(part, drop.Changes), false});
      break;
    }
    case FindingKind::NoEntry: {
      const PartText part = PartOf(text, findings, finding.Lines);
      // This link alone: the station's other links to stations without a
      // line have diagnostics, and repairs, of their own.
      const RepairPlan drop = PlanOf(part, false, true, finding.PartnerKey);
      const std::vector<MapEdit> edits = EditsWithin(EditsOf(part, drop.Changes), findings, finding.StationLines);
      if (drop.Counts.Refused == 0 && !edits.empty())
        repairs.push_back(
            {"Drop " + CallsignOfEntry(entry) + ", which has no line, from this station's links", edits, true});
      break;
    }
    case FindingKind::Mistyped: {
      const char own = !entry.empty() && InSet(LinkTypeChars, entry.back()) ? entry.back() : ' ';
      repairs.push_back({"Give this end the other's mark (" + MarkName(finding.OtherMark) + ")",
                         {MarkEdit(text, finding.Span, finding.OtherMark)},
                         false});
      if (finding.Related)
        repairs.push_back({"Give the other end this end's mark (" + MarkName(own) + ")",
                           {MarkEdit(text, *finding.Related, own)},
                           false});
      break;
    }
    case FindingKind::Record:
    case FindingKind::DoubleEntry: break;
  }
  return repairs;
}
