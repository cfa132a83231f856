#include "map_records.hpp"

#include <type_traits>
#include <utility>

#include "parsed_lines.hpp"
#include "record_line.hpp"
#include "upcase.hpp"

namespace {

struct RecordBlock {
  std::vector<LineSpan> Lines;
  ParsedLines Parsed;
  std::vector<ReportedFault> Faults;
};

void ReadBlock(std::string_view text, const WorkBlock& bytes, RecordBlock& block) {
  RecordParse parse;
  const TextBlock lines = LineBlockAt(text, bytes);
  // Room for twice the lines a block's bytes usually hold: grown as they
  // come, the arrays would leave the room they outgrew in the workers' heaps.
  // Room never written to takes no memory.
  const std::size_t room = (lines.To - lines.From) / (kBytesPerLine / 2) + 1;
  block.Lines.reserve(room);
  ReserveParsedLines(block.Parsed, room);
  EachLineOf(text, lines.From, lines.To, [&](const LineSpan& line) {
    block.Lines.push_back(line);
    ReadRecord(RecordText(text, line), parse);
    AppendParsedLine(block.Parsed, parse);
  });
}

// Files the block's lines in the records from `line` on and its entries from
// `entry` on. A double entry is a callsign equal to that of the last line
// before it whose callsign passed, faulty or not (`previous` before the
// block); the reports come as ParseRecord gives them, the double entry first.
void FileBlock(std::string_view text, RecordBlock& block, std::size_t line, std::uint32_t entry, CallsignKey previous,
               MapRecords& records) {
  RecordParse parse;
  for (std::size_t at = 0; at < block.Parsed.Outcomes.size(); ++at, ++line) {
    const std::uint8_t outcome = block.Parsed.Outcomes[at];
    const bool doubleEntry = CheckDoubleEntry(previous, outcome & kCallsignPassed, block.Parsed.Keys[at]);
    records.Keys[line] = block.Parsed.Keys[at];
    records.Passed[line] = (outcome & kCallsignPassed) != 0;
    records.LinkStarts[line] = entry;
    // The entries of a double entry stay in the arrays, but count for nothing.
    entry += block.Parsed.LinkCounts[at];
    records.Faulty[line] = (outcome & kFaulty) != 0;
    records.Sound[line] = !doubleEntry && !records.Faulty[line];
    if (!records.Sound[line])
      ReportLine(text, records.Lines[line], line, doubleEntry, records.Faulty[line], parse, block.Faults);
  }
}

}  // namespace

void ReportLine(std::string_view text, const LineSpan& span, std::size_t line, bool doubleEntry, bool faulty,
                RecordParse& parse, std::vector<ReportedFault>& faults) {
  ReadRecord(RecordText(text, span), parse);
  const auto number = static_cast<std::int32_t>(line + 1);
  if (doubleEntry) faults.push_back({number, ErrorMessage(ErrorCode::DoubleEntry, UpcasedText(parse.Callsign), "")});
  if (faulty) faults.push_back({number, ErrorMessage(parse.Fault, parse.FaultText, "")});
}

MapRecords ReadMapRecords(const WorkPlan& plan, std::string_view text) {
  MapRecords records;
  const WorkPlan bytePlan = LineBytesPlan(plan);
  std::vector<RecordBlock> blocks(BlockCount(bytePlan, text.size()));
  ForEachBlock(bytePlan, text.size(), [&](const WorkBlock& bytes) { ReadBlock(text, bytes, blocks[bytes.Index]); });
  // Each part of the blocks is let go once joined, so that the parts and
  // their joined arrays are not all held at once.
  const auto release = [&](auto part) {
    for (RecordBlock& block : blocks) std::decay_t<decltype(part(block))>().swap(part(block));
  };
  records.Lines = JoinInParallel(
      plan, blocks, [](auto& block) -> auto& { return block.Lines; });
  release([](RecordBlock & block) -> auto& { return block.Lines; });
  const std::size_t lineCount = records.Lines.size();

  // Where each block's lines and entries go, and the key of the last line
  // before it whose callsign passed; then the blocks are filed side by side.
  std::vector<std::size_t> firstLines{0};
  std::vector<std::uint32_t> firstEntries{0};
  std::vector<CallsignKey> previousKeys{0};  // the empty callsign's, as before any line
  for (const RecordBlock& block : blocks) {
    firstLines.push_back(firstLines.back() + block.Parsed.Outcomes.size());
    firstEntries.push_back(firstEntries.back() + static_cast<std::uint32_t>(block.Parsed.LinkKeys.size()));
    previousKeys.push_back(block.Parsed.LastPassed.value_or(previousKeys.back()));
  }
  records.Sound.resize(lineCount);
  records.Faulty.resize(lineCount);
  records.Keys.resize(lineCount);
  records.Passed.resize(lineCount);
  records.LinkStarts.resize(lineCount + 1);
  ForEachBlock({plan.Workers, 1}, blocks.size(), [&](const WorkBlock& range) {
    for (std::size_t index = range.Begin; index < range.End; ++index)
      FileBlock(text, blocks[index], firstLines[index], firstEntries[index], previousKeys[index], records);
  });
  records.LinkStarts[lineCount] = firstEntries.back();
  release([](RecordBlock & block) -> auto& { return block.Parsed.Keys; });
  release([](RecordBlock & block) -> auto& { return block.Parsed.Outcomes; });
  release([](RecordBlock & block) -> auto& { return block.Parsed.LinkCounts; });
  for (RecordBlock& block : blocks)
    records.Faults.insert(records.Faults.end(), block.Faults.begin(), block.Faults.end());
  records.LinkKeys = JoinInParallel(
      plan, blocks, [](auto& block) -> auto& { return block.Parsed.LinkKeys; });
  release([](RecordBlock & block) -> auto& { return block.Parsed.LinkKeys; });
  records.LinkTypes = JoinInParallel(
      plan, blocks, [](auto& block) -> auto& { return block.Parsed.LinkTypes; });
  return records;
}
