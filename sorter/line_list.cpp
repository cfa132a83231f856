#include "line_list.hpp"

#include <algorithm>
#include <array>

#include "bounded_string.hpp"
#include "char_sets.hpp"
#include "upcase.hpp"

namespace {

constexpr std::uint32_t kBehind = 1u << 31;

LineNode NodeOf(std::string_view text) {
  return {text.data(), static_cast<std::uint8_t>(text.size()), static_cast<std::uint16_t>(FindKeyPos(text))};
}

LineNode StoreText(LineList& list, std::string_view line) { return NodeOf(KeepText(list.Texts, line)); }

void PlaceInOrder(LineList& list, const LineNode& node) {
  const std::uint64_t keyStart = LeadingBytes(node.Key());
  const auto inputIndex = static_cast<std::uint32_t>(list.Body.size());
  const bool behind = list.Body.empty() || node.Key() >= list.GreatestKey;
  if (behind) {
    list.GreatestKey = node.Key();
    list.Body.push_back({keyStart, node.Text, kBehind + inputIndex, node.Length, node.KeyPos});
  } else {
    list.AnyInFront = true;
    list.Body.push_back({keyStart, node.Text, kBehind - 1 - inputIndex, node.Length, node.KeyPos});
  }
}

// The keys' first characters decide most comparisons without reading the texts.
int CompareKeys(const BodyLine& a, const BodyLine& b) {
  if (a.KeyStart != b.KeyStart) return a.KeyStart < b.KeyStart ? -1 : 1;
  return a.Key().compare(b.Key());
}

// A function object, so that the sort and the merge inline it.
constexpr auto kInKeyOrder = [](const BodyLine& a, const BodyLine& b) {
  const int order = CompareKeys(a, b);
  return order != 0 ? order < 0 : a.Rank < b.Rank;
};

// Below this many lines a comparison sort beats another radix pass.
constexpr std::ptrdiff_t kFewLines = 64;

// Sorts the lines in key order: in place by the bytes of the keys' first 8
// characters, most significant first (each byte's lines moved straight into
// their bucket, cycle by cycle), and the buckets that are small, or whose
// lines share all 8 characters, by comparing. Far fewer passes over the
// lines than a comparison sort of them all, and no second array.
void SortInKeyOrder(BodyLine* first, BodyLine* last, int byte = 0) {
  for (;;) {
    if (last - first < kFewLines || byte == 8) {
      std::sort(first, last, kInKeyOrder);
      return;
    }
    const int shift = 56 - 8 * byte;
    const auto digit = [shift](const BodyLine& line) {
      return static_cast<std::size_t>(line.KeyStart >> shift & 0xFF);
    };
    std::array<std::size_t, 256> counts{};
    for (const BodyLine* line = first; line != last; ++line) ++counts[digit(*line)];
    if (counts[digit(*first)] == static_cast<std::size_t>(last - first)) {
      ++byte;  // every line has this byte in common
      continue;
    }
    std::array<std::size_t, 256> next{};
    std::array<std::size_t, 256> ends{};
    for (std::size_t bucket = 0, start = 0; bucket < 256; start += counts[bucket++]) {
      next[bucket] = start;
      ends[bucket] = start + counts[bucket];
    }
    for (std::size_t bucket = 0; bucket < 256; ++bucket) {
      while (next[bucket] < ends[bucket]) {
        BodyLine moving = first[next[bucket]];
        for (std::size_t home = digit(moving); home != bucket; home = digit(moving))
          std::swap(moving, first[next[home]++]);
        first[next[bucket]++] = moving;
      }
    }
    for (std::size_t bucket = 0, start = 0; bucket < 256; start += counts[bucket++])
      if (counts[bucket] > 1) SortInKeyOrder(first + start, first + start + counts[bucket], byte + 1);
    return;
  }
}

}  // namespace

std::size_t FindKeyPos(std::string_view line) {
  std::size_t position = 0;
  while (position < line.size() && !InSet(CallsignChars, line[position])) ++position;
  return position + 1;
}

void CreateLineList(LineList& list) { list = LineList{}; }

void AppendLine(LineList& list, std::string_view line) { list.Header.push_back(StoreText(list, line)); }

void UpcaseFirstWord(std::string& line) {
  for (std::size_t at = FindKeyPos(line) - 1; at < line.size() && InSet(CallsignChars, line[at]); ++at)
    line[at] = UpcaseChar(line[at]);
}

void InsertLineOrdered(LineList& list, std::string_view line) {
  std::string& copy = list.Scratch;
  copy = line;
  UpcaseFirstWord(copy);
  PlaceInOrder(list, StoreText(list, copy));
}

BodyLine BodyLineOf(std::string_view text) {
  const LineNode node = NodeOf(text);
  return {LeadingBytes(node.Key()), node.Text, 0, node.Length, node.KeyPos};
}

void RankBody(LineList& list) {
  BulkVector<BodyLine>& body = list.Body;
  const std::size_t blocks = BlockCount(list.Plan, body.size());
  // The line of the greatest key of each block, then of the blocks before
  // each (none before the first line).
  const auto greater = [](const BodyLine* most, const BodyLine& line) { return !most || CompareKeys(line, *most) > 0; };
  std::vector<const BodyLine*> greatest(blocks, nullptr);
  ForEachBlock(list.Plan, body.size(), [&](const WorkBlock& block) {
    const BodyLine* most = nullptr;
    for (std::size_t at = block.Begin; at < block.End; ++at)
      if (greater(most, body[at])) most = &body[at];
    greatest[block.Index] = most;
  });
  std::vector<const BodyLine*> before(blocks + 1, nullptr);
  for (std::size_t index = 0; index < blocks; ++index)
    before[index + 1] = greatest[index] && greater(before[index], *greatest[index]) ? greatest[index] : before[index];
  std::vector<char> inFront(blocks, false);
  ForEachBlock(list.Plan, body.size(), [&](const WorkBlock& block) {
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
  list.GreatestKey = before.back() ? before.back()->Key() : std::string_view();
  list.AnyInFront = std::find(inFront.begin(), inFront.end(), true) != inFront.end();
}

void WalkLines(LineList& list, const std::function<void(std::string_view)>& visit) {
  for (const LineNode& node : list.Header) visit(node.View());
  for (const MergedStretch& stretch : CutBody(list, BlockCount(list.Plan, list.Body.size())))
    WalkStretch(list, stretch, visit);
}

// Sorted runs merged on the way out need no second array of the lines. A
// body in order already is one run.
std::vector<MergedStretch> CutBody(LineList& list, std::size_t count) {
  const auto sortRun = [](auto first, auto last) {
    SortInKeyOrder(std::to_address(first), std::to_address(first) + (last - first));
  };
  const std::vector<std::size_t> runs = list.AnyInFront ? SortRunsInParallelWith(list.Plan, list.Body, sortRun)
                                                        : std::vector<std::size_t>{0, list.Body.size()};
  return CutMergedOrder(list.Body, runs, count, kInKeyOrder);
}

void WalkStretch(const LineList& list, const MergedStretch& stretch,
                 const std::function<void(std::string_view)>& visit) {
  MergeStretch(
      list.Body, stretch, kInKeyOrder,
      [](const BodyLine& line) {
        // Both ends: a line often spans two cache lines.
        __builtin_prefetch(line.Text);
        __builtin_prefetch(line.Text + std::max<int>(line.Length - 1, 0));
      },
      [&visit](const BodyLine& line) { visit(line.View()); });
}

std::size_t StretchCharacters(const LineList& list, const MergedStretch& stretch) {
  std::size_t characters = 0;
  for (std::size_t run = 0; run < stretch.From.size(); ++run)
    for (std::size_t at = stretch.From[run]; at < stretch.To[run]; ++at) characters += list.Body[at].Length;
  return characters;
}
