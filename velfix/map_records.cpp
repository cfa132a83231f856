#include "map_records.hpp"

#include <utility>

#include "parsed_lines.hpp"
#include "record_line.hpp"
#include "upcase.hpp"

namespace {

constexpr std::size_t kBytesPerItem = 64;  // blocks of bytes hold many lines: a line is some 60 characters

struct RecordBlock {
  std::vector<LineSpan> lines;
  ParsedLines parsed;
};

void ReadBlock(std::string_view text, const WorkBlock& bytes, RecordBlock& block) {
  RecordParse parse;
  const TextBlock lines = LineBlockAt(text, bytes);
  EachLineOf(text, lines.From, lines.To, [&](const LineSpan& line) {
    block.lines.push_back(line);
    ReadRecord(RecordText(text, line), parse);
    AppendParsedLine(block.parsed, parse);
  });
}

}  // namespace

std::string_view RecordText(std::string_view text, const LineSpan& line) { return RecordLine(KeptLine(text, line)); }

MapRecords ReadMapRecords(const WorkPlan& plan, std::string_view text) {
  MapRecords records;
  const WorkPlan bytePlan{plan.Workers, plan.MinBlockItems * kBytesPerItem};
  std::vector<RecordBlock> blocks(BlockCount(bytePlan, text.size()));
  ForEachBlock(bytePlan, text.size(), [&](const WorkBlock& bytes) { ReadBlock(text, bytes, blocks[bytes.Index]); });
  records.Lines = JoinInParallel(plan, blocks, [](auto& block) -> auto& { return block.lines; });
  const std::size_t lineCount = records.Lines.size();

  // A double entry is a callsign equal to that of the last line before it
  // whose callsign passed, faulty or not; the reports come as ParseRecord
  // gives them, the double entry first.
  records.Sound.assign(lineCount, 0);
  records.Keys.reserve(lineCount);
  records.LinkStarts.reserve(lineCount + 1);
  std::uint32_t linkStart = 0;
  CallsignKey previous = 0;  // the key of the empty callsign, which no line passes with
  RecordParse parse;
  std::size_t line = 0;
  for (const RecordBlock& block : blocks) {
    for (std::size_t at = 0; at < block.parsed.outcomes.size(); ++at, ++line) {
      const std::uint8_t outcome = block.parsed.outcomes[at];
      const bool doubleEntry = (outcome & kCallsignPassed) && block.parsed.keys[at] == previous;
      if (outcome & kCallsignPassed) previous = block.parsed.keys[at];
      records.Keys.push_back(block.parsed.keys[at]);
      records.LinkStarts.push_back(linkStart);
      // The entries of a double entry stay in the arrays, but count for nothing.
      linkStart += block.parsed.linkCounts[at];
      if (!doubleEntry && !(outcome & kFaulty)) {
        records.Sound[line] = 1;
        continue;
      }
      ReadRecord(RecordText(text, records.Lines[line]), parse);
      const auto number = static_cast<std::int32_t>(line + 1);
      if (doubleEntry)
        records.Faults.push_back({number, ErrorMessage(ErrorCodes::DoubleEntry, UpcasedText(parse.Callsign), "")});
      if (outcome & kFaulty) records.Faults.push_back({number, ErrorMessage(parse.Fault, parse.FaultText, "")});
    }
  }
  records.LinkStarts.push_back(linkStart);
  records.LinkKeys = JoinInParallel(plan, blocks, [](auto& block) -> auto& { return block.parsed.linkKeys; });
  records.LinkTypes = JoinInParallel(plan, blocks, [](auto& block) -> auto& { return block.parsed.linkTypes; });
  return records;
}
