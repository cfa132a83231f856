#include "line_list.hpp"

#include <algorithm>

#include "bounded_string.hpp"
#include "char_sets.hpp"
#include "upcase.hpp"

namespace {

constexpr std::uint32_t kBehind = 1u << 31;

LineNode StoreText(LineList& list, std::string_view line) {
  const std::string_view text = KeepText(list.texts, line);
  return {text.data(), static_cast<std::uint8_t>(text.size()), static_cast<std::uint16_t>(FindKeyPos(text))};
}

bool InKeyOrder(const BodyLine& a, const BodyLine& b) {
  if (a.KeyStart != b.KeyStart) return a.KeyStart < b.KeyStart;
  const int order = a.Node.Key().compare(b.Node.Key());
  return order != 0 ? order < 0 : a.Rank < b.Rank;
}

}  // namespace

std::size_t FindKeyPos(std::string_view line) {
  std::size_t position = 0;
  while (position < line.size() && !InSet(CallsignChars, line[position])) ++position;
  return position + 1;
}

void CreateLineList(LineList& list) { list = LineList{}; }

void AppendLine(LineList& list, std::string_view line) { list.header.push_back(StoreText(list, line)); }

void InsertLineOrdered(LineList& list, std::string_view line) {
  std::string& copy = list.scratch;
  copy = line;
  for (std::size_t at = FindKeyPos(copy) - 1; at < copy.size() && InSet(CallsignChars, copy[at]); ++at)
    copy[at] = UpcaseChar(copy[at]);
  const LineNode node = StoreText(list, copy);
  const std::uint64_t keyStart = LeadingBytes(node.Key());
  const auto inputIndex = static_cast<std::uint32_t>(list.body.size());
  const bool behind = list.body.empty() || node.Key() >= list.greatestKey;
  if (behind) {
    list.greatestKey = node.Key();
    list.body.push_back({keyStart, node, kBehind + inputIndex});
  } else {
    list.anyInFront = true;
    list.body.push_back({keyStart, node, kBehind - 1 - inputIndex});
  }
}

void WalkLines(LineList& list, const std::function<void(std::string_view)>& visit) {
  if (list.anyInFront) std::sort(list.body.begin(), list.body.end(), InKeyOrder);
  list.anyInFront = false;
  for (const LineNode& node : list.header) visit(node.View());
  for (const BodyLine& line : list.body) visit(line.Node.View());
}
