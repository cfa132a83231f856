// velfix's repairs of small generated maps (entries of blanks, empty
// entries, a mark alone, callsigns repeated, of more than 8 characters, in
// small letters and marked; faulty lines and double entries; a header block),
// against the record parser's own reading of every line before and after:
// each line reads the entries it read before but for the repairs, and
// nothing new but the repairs; an entry goes only when the link check finds
// it one-sided or its station without any line, and comes only as the
// missing answer; faulty lines and the header stay as they were, and a
// second run repairs nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_changes.hpp"
#include "fuzz_check.hpp"
#include "fuzz_input.hpp"
#include "link_repairs.hpp"
#include "map_records.hpp"
#include "record_parser.hpp"
#include "text_lines.hpp"
#include "work_blocks.hpp"

namespace {

const char* const kCallsigns[] = {"QQ1AA", "qq1aa", "QQ1AB", "QQ1ABCDE", "QQ1ABCDEX", "QQ2CD", "QQ3EF", "QQ9ZZ"};
const char kMarks[] = {'#', '$', '@'};

std::string Element(FuzzInput& input) {
  const std::uint8_t kind = input.Byte();
  const std::string callsign = kCallsigns[kind >> 4 & 7];
  const std::string mark = kind & 0x80 ? std::string(1, kMarks[kind % 3]) : "";
  switch (kind & 7) {
    case 0: return " ";  // the empty callsign, read only between two ','
    case 1: return "";   // ends what the list reads
    case 2: return "#";  // the empty callsign, marked
    case 3: return "  " + callsign + mark + " ";
    default: return callsign + mark;
  }
}

std::string Line(FuzzInput& input) {
  const std::uint8_t shape = input.Byte();
  if (shape % 16 == 0) return "Legend";
  std::string line = std::string(shape & 16 ? "  " : "") + kCallsigns[shape >> 5 & 7] +
                     (shape % 16 == 1 ? ",JO31ABX" : ",JO31AB") + ",1, , ,";
  const std::uint8_t list = input.Byte();
  line += list & 1 ? "( " : "(";
  const std::string separator = list & 2 ? ", " : ",";
  const std::size_t elements = list >> 2 & 7;
  for (std::size_t at = 0; at < elements; ++at) line += (at == 0 ? "" : separator) + Element(input);
  if (list & 0x20) line += ",";
  if (list & 0x40) line += "  ";
  return line + "),c";
}

struct ReadLine {
  std::string_view Bytes;
  bool Header = false;
  bool Passed = false;  // its callsign
  bool Faulty = false;  // a fault of its own
  bool Sound = false;   // neither faulty nor a double entry
  CallsignKey Key = 0;
  std::vector<LinkKey> Links;  // of a line without a fault
};

std::vector<ReadLine> ReadLines(std::string_view text, std::size_t headerLines) {
  std::vector<ReadLine> lines;
  std::optional<CallsignKey> previous;
  for (const LineSpan& span : SplitLines({1, 1 << 20}, text)) {
    ReadLine line;
    line.Bytes = text.substr(span.Start, span.Length);
    line.Header = lines.size() < headerLines;
    if (!line.Header) {
      RecordParse parse;
      ReadRecord(RecordText(text, span), parse);
      line.Passed = parse.Reached > RecordStage::Callsign;
      line.Faulty = parse.Faulty;
      line.Key = line.Passed ? parse.Key : 0;
      const bool doubleEntry = line.Passed && previous == parse.Key;
      if (line.Passed) previous = parse.Key;
      line.Sound = line.Passed && !line.Faulty && !doubleEntry;
      if (!line.Faulty) line.Links = parse.Links;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// What the lines before the repairs say of a station and its links.
struct Network {
  const std::vector<ReadLine>& Lines;

  bool HasLine(CallsignKey station) const {
    for (const ReadLine& line : Lines)
      if (line.Passed && line.Key == station) return true;
    return false;
  }
  bool HasSoundLine(CallsignKey station) const {
    for (const ReadLine& line : Lines)
      if (line.Sound && line.Key == station) return true;
    return false;
  }
  bool HasFaultyLine(CallsignKey station) const {
    for (const ReadLine& line : Lines)
      if (line.Passed && line.Faulty && line.Key == station) return true;
    return false;
  }
  // In any line of `from`, a double entry's included.
  bool Lists(CallsignKey from, CallsignKey to) const {
    for (const ReadLine& line : Lines)
      if (line.Passed && line.Key == from)
        for (const LinkKey& link : line.Links)
          if (link.Key == to) return true;
    return false;
  }
  // A one-sided link that velfix may repair: the partner's lines are all
  // read, and none of them answers.
  bool Repairable(CallsignKey from, CallsignKey to) const {
    return HasSoundLine(to) && !HasFaultyLine(to) && !Lists(to, from);
  }
};

void CheckRepairs(const std::vector<ReadLine>& before, const std::vector<ReadLine>& after,
                  const RepairOptions& options) {
  FUZZ_CHECK(before.size() == after.size());
  const Network network{before};
  for (std::size_t at = 0; at < before.size(); ++at) {
    const ReadLine& old = before[at];
    const ReadLine& now = after[at];
    FUZZ_CHECK(old.Sound == now.Sound && old.Faulty == now.Faulty && old.Key == now.Key);
    if (!old.Sound) {
      FUZZ_CHECK(old.Bytes == now.Bytes);
      continue;
    }
    // The entries read after are those read before, some taken out, and
    // the added ones behind them.
    std::size_t kept = 0;
    for (const LinkKey& link : old.Links) {
      if (kept < now.Links.size() && now.Links[kept] == link) {
        ++kept;
        continue;
      }
      if (network.HasLine(link.Key))
        FUZZ_CHECK(options.DropOneSided && network.Repairable(old.Key, link.Key));
      else
        FUZZ_CHECK(options.DropMissing);
    }
    for (std::size_t added = kept; added < now.Links.size(); ++added) {
      const CallsignKey from = now.Links[added].Key;
      FUZZ_CHECK(!options.DropOneSided);
      FUZZ_CHECK(network.HasSoundLine(from) && network.Lists(from, old.Key));
      FUZZ_CHECK(network.Repairable(from, old.Key));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t settings = input.Byte();
  RepairOptions options;
  options.DropOneSided = settings & 1;
  options.DropMissing = settings & 2;
  options.HeaderLines = settings >> 2 & 3;
  std::string text;
  for (std::size_t lines = 1 + input.Byte() % 8; lines > 0; --lines) text += Line(input) + "\r\n";

  const WorkPlan plan{1, 1 << 20};
  const RepairPlan repairs = PlanRepairs(plan, text, options);
  const std::string repaired = Changed(text, repairs.Changes);
  CheckRepairs(ReadLines(text, options.HeaderLines), ReadLines(repaired, options.HeaderLines), options);

  const RepairPlan again = PlanRepairs(plan, repaired, options);
  FUZZ_CHECK(again.Changes.empty());
  FUZZ_CHECK(again.Faults.size() == repairs.Faults.size());
  return 0;
}
