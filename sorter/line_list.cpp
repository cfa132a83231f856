#include "line_list.hpp"

#include <algorithm>

#include "bounded_string.hpp"
#include "char_sets.hpp"
#include "upcase.hpp"

namespace {

constexpr std::uint32_t kBehind = 1u << 31;

LineNode NodeOf(std::string_view text) {
  return {text.data(), static_cast<std::uint8_t>(text.size()), static_cast<std::uint16_t>(FindKeyPos(text))};
}

LineNode StoreText(LineList& list, std::string_view line) { return NodeOf(KeepText(list.texts, line)); }

void PlaceInOrder(LineList& list, const LineNode& node) {
  const std::uint64_t keyStart = LeadingBytes(node.Key());
  const auto inputIndex = static_cast<std::uint32_t>(list.body.size());
  const bool behind = list.body.empty() || node.Key() >= list.greatestKey;
  if (behind) {
    list.greatestKey = node.Key();
    list.body.push_back({keyStart, node.Text, kBehind + inputIndex, node.Length, node.KeyPos});
  } else {
    list.anyInFront = true;
    list.body.push_back({keyStart, node.Text, kBehind - 1 - inputIndex, node.Length, node.KeyPos});
  }
}

// The keys' first characters decide most comparisons without reading the texts.
int CompareKeys(const BodyLine& a, const BodyLine& b) {
  if (a.KeyStart != b.KeyStart) return a.KeyStart < b.KeyStart ? -1 : 1;
  return a.Key().compare(b.Key());
}

// A function object, so that the sort and the merge inline it.
constexpr auto InKeyOrder = [](const BodyLine& a, const BodyLine& b) {
  const int order = CompareKeys(a, b);
  return order != 0 ? order < 0 : a.Rank < b.Rank;
};

}  // namespace

std::size_t FindKeyPos(std::string_view line) {
  std::size_t position = 0;
  while (position < line.size() && !InSet(CallsignChars, line[position])) ++position;
  return position + 1;
}

void CreateLineList(LineList& list) { list = LineList{}; }

void AppendLine(LineList& list, std::string_view line) { list.header.push_back(StoreText(list, line)); }

void UpcaseFirstWord(std::string& line) {
  for (std::size_t at = FindKeyPos(line) - 1; at < line.size() && InSet(CallsignChars, line[at]); ++at)
    line[at] = UpcaseChar(line[at]);
}

void InsertLineOrdered(LineList& list, std::string_view line) {
  std::string& copy = list.scratch;
  copy = line;
  UpcaseFirstWord(copy);
  PlaceInOrder(list, StoreText(list, copy));
}

BodyLine BodyLineOf(std::string_view text) {
  const LineNode node = NodeOf(text);
  return {LeadingBytes(node.Key()), node.Text, 0, node.Length, node.KeyPos};
}

void RankBody(LineList& list) {
  BulkVector<BodyLine>& body = list.body;
  const std::size_t blocks = BlockCount(list.plan, body.size());
  // The line of the greatest key of each block, then of the blocks before
  // each (none before the first line).
  const auto greater = [](const BodyLine* most, const BodyLine& line) { return !most || CompareKeys(line, *most) > 0; };
  std::vector<const BodyLine*> greatest(blocks, nullptr);
  ForEachBlock(list.plan, body.size(), [&](const WorkBlock& block) {
    const BodyLine* most = nullptr;
    for (std::size_t at = block.Begin; at < block.End; ++at)
      if (greater(most, body[at])) most = &body[at];
    greatest[block.Index] = most;
  });
  std::vector<const BodyLine*> before(blocks + 1, nullptr);
  for (std::size_t index = 0; index < blocks; ++index)
    before[index + 1] = greatest[index] && greater(before[index], *greatest[index]) ? greatest[index] : before[index];
  std::vector<char> inFront(blocks, false);
  ForEachBlock(list.plan, body.size(), [&](const WorkBlock& block) {
    const BodyLine* most = before[block.Index];
    for (std::size_t at = block.Begin; at < block.End; ++at) {
      const auto inputIndex = static_cast<std::uint32_t>(at);
      if (!most || CompareKeys(body[at], *most) >= 0) {
        most = &body[at];
        body[at].Rank = kBehind + inputIndex;
      } else {
        inFront[block.Index] = true;
        body[at].Rank = kBehind - 1 - inputIndex;
      }
    }
  });
  list.greatestKey = before.back() ? before.back()->Key() : std::string_view();
  list.anyInFront = std::find(inFront.begin(), inFront.end(), true) != inFront.end();
}

void WalkLines(LineList& list, const std::function<void(std::string_view)>& visit) {
  for (const LineNode& node : list.header) visit(node.View());
  for (const MergedStretch& stretch : CutBody(list, BlockCount(list.plan, list.body.size())))
    WalkStretch(list, stretch, visit);
}

// Sorted runs merged on the way out need no second array of the lines. A
// body in order already is one run.
std::vector<MergedStretch> CutBody(LineList& list, std::size_t count) {
  const std::vector<std::size_t> runs = list.anyInFront ? SortRunsInParallel(list.plan, list.body, InKeyOrder)
                                                        : std::vector<std::size_t>{0, list.body.size()};
  return CutMergedOrder(list.body, runs, count, InKeyOrder);
}

void WalkStretch(const LineList& list, const MergedStretch& stretch, const std::function<void(std::string_view)>& visit) {
  MergeStretch(
      list.body, stretch, InKeyOrder, [](const BodyLine& line) { __builtin_prefetch(line.Text); },
      [&visit](const BodyLine& line) { visit(line.View()); });
}

std::size_t StretchCharacters(const LineList& list, const MergedStretch& stretch) {
  std::size_t characters = 0;
  for (std::size_t run = 0; run < stretch.From.size(); ++run)
    for (std::size_t at = stretch.From[run]; at < stretch.To[run]; ++at) characters += list.body[at].Length;
  return characters;
}
