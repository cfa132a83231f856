/*
 * Works through the text twice with the same block plan. The first pass counts each block's lines,
 * and a running total turns the counts into places in the body; the second rewrites the lines
 * inside the text buffer and stores them at those places, so blocks can run side by side. The
 * blocks are then gone through in order to find the first fault, and the body is cut there before
 * it is ranked.
 */
#include "body_lines.hpp"

#include <algorithm>
#include <utility>

#include "bounded_string.hpp"
#include "text_lines.hpp"

namespace {

struct BodyBlock {
  TextBlock Text{};
  std::size_t FirstLine = 0;  // where its lines go in the body
  std::size_t Lines = 0;      // before the fault, if any
  BodyFault Fault;
};

std::size_t LinesIn(std::string_view text, const TextBlock& block) {
  std::size_t lines = 0;
  EachLineOf(text, block.From, block.To, [&lines](const LineSpan&) { ++lines; });
  return lines;
}

void PrepareBlock(LineList& list, BodyBlock& block) {
  char* const bytes = list.BodyText.Bytes.data();
  const std::string_view text = list.BodyText.View();
  std::string line;
  EachLineOf(text, block.Text.From, block.Text.To, [&](const LineSpan& span) {
    // Returning ends only this line's turn, so after a fault the rest of the block comes through
    // here and keeps its bytes.
    if (block.Fault.Form != BodyFault::Kind::None) return;
    if (span.Length > kLineCapacity) {
      block.Fault = {BodyFault::Kind::LineTooLong, block.Lines, {}};
      return;
    }
    line.assign(KeptLine(text, span));
    const GroupOutcome outcome = NormaliseCallsignGroup(line);
    if (outcome.Form == GroupOutcome::Kind::MissingClosingBracket) {
      block.Fault = {BodyFault::Kind::MissingClosingBracket, block.Lines, {}};
      return;
    }
    if (outcome.Form == GroupOutcome::Kind::CallsignTooLong) {
      block.Fault = {BodyFault::Kind::CallsignTooLong, block.Lines, outcome.Token};
      return;
    }
    UpcaseFirstWord(line);
    // A shortened line leaves old bytes behind it in the buffer; the view stored next ends at the
    // new length and so excludes them.
    std::copy(line.begin(), line.end(), bytes + span.Start);
    list.Body[block.FirstLine + block.Lines++] = BodyLineOf({bytes + span.Start, line.size()});
  });
}

}  // namespace

// The lines of each block are counted first, so that every block puts its
// lines straight into their places in the body.
PreparedBody PrepareBody(LineList& list) {
  const WorkPlan bytePlan = LineBytesPlan(list.Plan);
  const std::string_view text = list.BodyText.View();
  std::vector<BodyBlock> blocks(BlockCount(bytePlan, text.size()));
  ForEachBlock(bytePlan, text.size(), [&](const WorkBlock& bytes) {
    BodyBlock& block = blocks[bytes.Index];
    block.Text = LineBlockAt(text, bytes);
    block.FirstLine = LinesIn(text, block.Text);
  });
  std::size_t total = 0;
  for (BodyBlock& block : blocks) total += std::exchange(block.FirstLine, total);
  list.Body.resize(total);
  ForEachBlock(bytePlan, text.size(), [&](const WorkBlock& bytes) { PrepareBlock(list, blocks[bytes.Index]); });

  PreparedBody body;
  for (BodyBlock& block : blocks) {
    body.BlockLines.push_back(block.Lines);
    if (block.Fault.Form != BodyFault::Kind::None) {
      body.Fault = std::move(block.Fault);
      body.Fault.Line += block.FirstLine;
      list.Body.resize(block.FirstLine + block.Lines);
      break;
    }
  }
  RankBody(list);
  return body;
}
