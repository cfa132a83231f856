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

// A function object, so that the sort and the merge inline it.
constexpr auto InKeyOrder = [](const BodyLine& a, const BodyLine& b) {
  if (a.KeyStart != b.KeyStart) return a.KeyStart < b.KeyStart;
  const int order = a.Key().compare(b.Key());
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

void AddStoredLine(LineList& list, std::string_view text) { PlaceInOrder(list, NodeOf(text)); }

void WalkLines(LineList& list, const std::function<void(std::string_view)>& visit) {
  for (const LineNode& node : list.header) visit(node.View());
  if (!list.anyInFront) {
    for (const BodyLine& line : list.body) visit(line.View());
    return;
  }
  // Sorted runs merged on the way out need no second array of the lines.
  const std::vector<std::size_t> runs = SortRunsInParallel(list.plan, list.body, InKeyOrder);
  MergeRuns(
      list.body, runs, InKeyOrder, [](const BodyLine& line) { __builtin_prefetch(line.Text); },
      [&visit](const BodyLine& line) { visit(line.View()); });
}
