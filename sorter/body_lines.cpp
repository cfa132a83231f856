#include "body_lines.hpp"

#include <algorithm>

#include "bounded_string.hpp"
#include "line_list.hpp"
#include "text_lines.hpp"

namespace {

// Blocks of text hold many lines each: a line is some 60 characters.
constexpr std::size_t kBytesPerItem = 64;

struct BlockResult {
  std::vector<std::string_view> lines;
  BodyFault fault;
};

void PrepareBlock(WholeText& whole, const TextBlock& block, BlockResult& result) {
  const std::string_view text = whole.View();
  std::string line;
  EachLineOf(text, block.From, block.To, [&](const LineSpan& span) {
    if (result.fault.kind != BodyFault::None) return;
    const std::size_t index = result.lines.size();
    if (span.Length > kLineCapacity) {
      result.fault = {BodyFault::LineTooLong, index, {}};
      return;
    }
    line.assign(KeptLine(text, span));
    const GroupOutcome outcome = NormaliseCallsignGroup(line);
    if (outcome.kind == GroupOutcome::MissingClosingBracket) {
      result.fault = {BodyFault::MissingClosingBracket, index, {}};
      return;
    }
    if (outcome.kind == GroupOutcome::CallsignTooLong) {
      result.fault = {BodyFault::CallsignTooLong, index, outcome.token};
      return;
    }
    UpcaseFirstWord(line);
    std::copy(line.begin(), line.end(), whole.bytes.get() + span.Start);
    result.lines.emplace_back(whole.bytes.get() + span.Start, line.size());
  });
}

}  // namespace

PreparedBody PrepareBody(const WorkPlan& plan, WholeText& text) {
  const WorkPlan bytePlan{plan.Workers, plan.MinBlockItems * kBytesPerItem};
  const std::string_view view = text.View();
  std::vector<BlockResult> results(BlockCount(bytePlan, text.size));
  ForEachBlock(bytePlan, text.size, [&](const WorkBlock& bytes) {
    PrepareBlock(text, LineBlockAt(view, bytes), results[bytes.Index]);
  });
  PreparedBody body;
  std::size_t before = 0;  // lines of the blocks before
  for (BlockResult& result : results) {
    const bool faulty = result.fault.kind != BodyFault::None;
    if (faulty) {
      body.fault = std::move(result.fault);
      body.fault.line += before;
    }
    before += result.lines.size();
    body.blocks.push_back(std::move(result.lines));
    if (faulty) break;
  }
  return body;
}
