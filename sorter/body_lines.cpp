#include "body_lines.hpp"

#include <algorithm>
#include <utility>

#include "bounded_string.hpp"
#include "text_lines.hpp"

namespace {

struct BodyBlock {
  TextBlock text{};
  std::size_t firstLine = 0;  // where its lines go in the body
  std::size_t lines = 0;      // before the fault, if any
  BodyFault fault;
};

std::size_t LinesIn(std::string_view text, const TextBlock& block) {
  std::size_t lines = 0;
  EachLineOf(text, block.From, block.To, [&lines](const LineSpan&) { ++lines; });
  return lines;
}

void PrepareBlock(LineList& list, BodyBlock& block) {
  char* const bytes = list.bodyText.Bytes.data();
  const std::string_view text = list.bodyText.View();
  std::string line;
  EachLineOf(text, block.text.From, block.text.To, [&](const LineSpan& span) {
    if (block.fault.Form != BodyFault::Kind::None) return;
    if (span.Length > kLineCapacity) {
      block.fault = {BodyFault::Kind::LineTooLong, block.lines, {}};
      return;
    }
    line.assign(KeptLine(text, span));
    const GroupOutcome outcome = NormaliseCallsignGroup(line);
    if (outcome.Form == GroupOutcome::Kind::MissingClosingBracket) {
      block.fault = {BodyFault::Kind::MissingClosingBracket, block.lines, {}};
      return;
    }
    if (outcome.Form == GroupOutcome::Kind::CallsignTooLong) {
      block.fault = {BodyFault::Kind::CallsignTooLong, block.lines, outcome.token};
      return;
    }
    UpcaseFirstWord(line);
    std::copy(line.begin(), line.end(), bytes + span.Start);
    list.body[block.firstLine + block.lines++] = BodyLineOf({bytes + span.Start, line.size()});
  });
}

}  // namespace

// The lines of each block are counted first, so that every block puts its
// lines straight into their places in the body.
PreparedBody PrepareBody(LineList& list) {
  const WorkPlan bytePlan = LineBytesPlan(list.plan);
  const std::string_view text = list.bodyText.View();
  std::vector<BodyBlock> blocks(BlockCount(bytePlan, text.size()));
  ForEachBlock(bytePlan, text.size(), [&](const WorkBlock& bytes) {
    BodyBlock& block = blocks[bytes.Index];
    block.text = LineBlockAt(text, bytes);
    block.firstLine = LinesIn(text, block.text);
  });
  std::size_t total = 0;
  for (BodyBlock& block : blocks) total += std::exchange(block.firstLine, total);
  list.body.resize(total);
  ForEachBlock(bytePlan, text.size(), [&](const WorkBlock& bytes) { PrepareBlock(list, blocks[bytes.Index]); });

  PreparedBody body;
  for (BodyBlock& block : blocks) {
    body.blockLines.push_back(block.lines);
    if (block.fault.Form != BodyFault::Kind::None) {
      body.fault = std::move(block.fault);
      body.fault.line += block.firstLine;
      list.body.resize(block.firstLine + block.lines);
      break;
    }
  }
  RankBody(list);
  return body;
}
