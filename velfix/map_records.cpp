#include "map_records.hpp"

#include <utility>

#include "record_line.hpp"
#include "upcase.hpp"

namespace {

enum LineOutcome : std::uint8_t { kCallsignPassed = 1, kFaulty = 2 };
constexpr std::size_t kBytesPerItem = 64;  // blocks of bytes hold many lines: a line is some 60 characters

struct RecordBlock {
  std::vector<LineSpan> lines;
  std::vector<std::uint8_t> outcomes;  // LineOutcome bits, one a line
  std::vector<CallsignKey> keys;
  std::vector<std::uint32_t> linkCounts;
  std::vector<CallsignKey> linkKeys;  // of lines without a fault
  std::vector<char> linkTypes;
};

void ReadBlock(std::string_view text, const WorkBlock& bytes, RecordBlock& block) {
  RecordParse parse;
  const TextBlock lines = LineBlockAt(text, bytes);
  EachLineOf(text, lines.From, lines.To, [&](const LineSpan& line) {
    block.lines.push_back(line);
    ReadRecord(RecordText(text, line), parse);
    const bool passed = parse.Reached > RecordStage::Callsign;
    block.outcomes.push_back(static_cast<std::uint8_t>((passed ? kCallsignPassed : 0) | (parse.Faulty ? kFaulty : 0)));
    block.keys.push_back(passed ? parse.Key : 0);
    const std::size_t kept = parse.Faulty ? 0 : parse.Links.size();
    block.linkCounts.push_back(static_cast<std::uint32_t>(kept));
    for (std::size_t link = 0; link < kept; ++link) {
      block.linkKeys.push_back(parse.Links[link].Key);
      block.linkTypes.push_back(parse.Links[link].LinkType);
    }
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
    for (std::size_t at = 0; at < block.outcomes.size(); ++at, ++line) {
      const std::uint8_t outcome = block.outcomes[at];
      const bool doubleEntry = (outcome & kCallsignPassed) && block.keys[at] == previous;
      if (outcome & kCallsignPassed) previous = block.keys[at];
      records.Keys.push_back(block.keys[at]);
      records.LinkStarts.push_back(linkStart);
      // The entries of a double entry stay in the arrays, but count for nothing.
      linkStart += block.linkCounts[at];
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
  records.LinkKeys = JoinInParallel(plan, blocks, [](auto& block) -> auto& { return block.linkKeys; });
  records.LinkTypes = JoinInParallel(plan, blocks, [](auto& block) -> auto& { return block.linkTypes; });
  return records;
}
