/*
 * Keeps a text as a row of blocks cut at line starts, so that an edit rewrites the blocks around
 * it instead of the whole text. A block views its bytes in a shared buffer until an edit gives it
 * its own. Running totals of bytes and lines over the blocks turn positions and line numbers into
 * blocks by binary search, and setting or editing the text renews them. Two kinds of line are
 * counted: those ended by CR or CR LF, and shown ones, which a lone LF ends too.
 */
#include "block_text.hpp"

#include <algorithm>
#include <cstring>

namespace {

std::string_view ViewOf(const BlockText& text, const BlockText::Block& block) {
  return block.Owned ? std::string_view(block.Own) : std::string_view(text.Whole).substr(block.From, block.Size);
}

// The starts count from the block's first byte, so they stay right when blocks before it change.
// For "a", LF, "b", CR, LF, "c" the lines start at 0 and 5, the shown lines at 0, 2 and 5.
void FindBlockLines(std::string_view bytes, BlockText::Block& block) {
  block.Lines.clear();
  block.ShownLines.clear();
  if (bytes.empty()) return;
  block.Lines.push_back(0);
  block.ShownLines.push_back(0);
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\n') {
      // An LF alone: a CR's own is stepped over below.
      if (at + 1 < bytes.size()) block.ShownLines.push_back(static_cast<std::uint32_t>(at + 1));
      continue;
    }
    if (bytes[at] != '\r') continue;
    if (at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
    // A line end that closes the block starts no line here: the next block begins with its own 0,
    // and at the text's end no empty line is counted.
    if (at + 1 < bytes.size()) {
      block.Lines.push_back(static_cast<std::uint32_t>(at + 1));
      block.ShownLines.push_back(static_cast<std::uint32_t>(at + 1));
    }
  }
}

// The block index from block `from` on.
void Reindex(BlockText& text, std::size_t from) {
  // The entries up to `from` stay valid because the blocks before it are unchanged. Each list has
  // one entry more than there are blocks, the last being the total: blocks of 10 and 7 bytes give
  // the starts 0, 10 and 17.
  const std::size_t count = text.Blocks.size();
  for (auto* index : {&text.Starts, &text.FirstLines, &text.FirstShownLines}) {
    index->resize(count + 1);
    if (from == 0) (*index)[0] = 0;
  }
  for (std::size_t block = from; block < count; ++block) {
    const BlockText::Block& held = text.Blocks[block];
    text.Starts[block + 1] = text.Starts[block] + held.Size;
    text.FirstLines[block + 1] = text.FirstLines[block] + held.Lines.size();
    text.FirstShownLines[block + 1] = text.FirstShownLines[block] + held.ShownLines.size();
  }
}

// The block that holds the byte, or the last one for the text's end.
std::size_t BlockOf(const BlockText& text, std::size_t index) {
  // The total is left out of the search, so that the text's end falls to the last block: with
  // starts 0, 10 and 17, index 10 and index 17 both give block 1. The text must have a block.
  const auto after = std::upper_bound(text.Starts.begin(), text.Starts.end() - 1, index);
  return std::max<std::size_t>(static_cast<std::size_t>(after - text.Starts.begin()), 1) - 1;
}

// The last of the starts (a block's, counted from its first byte) at or
// before `index`, counted among the text's: `firsts` the blocks' first ones.
std::size_t StartHolding(const BlockText& text, std::size_t index, const std::vector<std::size_t>& firsts,
                         std::vector<std::uint32_t> BlockText::Block::*starts) {
  if (text.Blocks.empty()) return 0;
  const std::size_t block = BlockOf(text, index);
  const std::vector<std::uint32_t>& own = text.Blocks[block].*starts;
  const std::size_t within = std::min(index, text.Starts[block + 1]) - text.Starts[block];
  const auto after = std::upper_bound(own.begin(), own.end(), within);
  return firsts[block] + std::max<std::size_t>(static_cast<std::size_t>(after - own.begin()), 1) - 1;
}

// The block that holds a line, by the blocks' first lines.
std::size_t BlockOfLine(const std::vector<std::size_t>& firsts, std::size_t line) {
  return static_cast<std::size_t>(std::upper_bound(firsts.begin(), firsts.end(), line) - firsts.begin()) - 1;
}

// Whether a block may end behind `before` where `after` begins: at a line start.
bool EndsAtLineStart(std::string_view before, std::string_view after) {
  // A CR LF pair must not be split between blocks, and a lone LF is no place to cut, since the
  // line goes on behind it.
  if (before.empty() || after.empty()) return true;
  if (before.back() == '\r') return after.front() != '\n';
  return before.back() == '\n' && before.size() >= 2 && before[before.size() - 2] == '\r';
}

// Once half of the bytes handed over are no block's, the blocks that still
// view them take copies, and the buffer is let go.
void LetWholeGoWhenMostlyUnused(BlockText& text) {
  if (text.WholeUnused * 2 <= text.Whole.size()) return;
  for (BlockText::Block& block : text.Blocks)
    if (!block.Owned) {
      block.Own.assign(text.Whole, block.From, block.Size);
      block.Owned = true;
    }
  std::string().swap(text.Whole);
  text.WholeUnused = 0;
}

}  // namespace

void SetBlockText(BlockText& text, std::string bytes, const WorkPlan& plan) {
  text.Whole = std::move(bytes);
  text.WholeUnused = 0;
  text.Blocks.clear();
  const std::string_view whole = text.Whole;
  for (std::size_t at = 0; at < whole.size();) {
    const std::size_t next = LineStartFrom(whole, at + text.CutBytes);
    BlockText::Block& block = text.Blocks.emplace_back();
    block.From = at;
    block.Size = next - at;
    at = next;
  }
  // The blocks are all laid out before the workers start, so the list does not move under them,
  // and each worker fills in its own blocks.
  ForEachBlock({plan.Workers, 1}, text.Blocks.size(), [&](const WorkBlock& range) {
    for (std::size_t block = range.Begin; block < range.End; ++block)
      FindBlockLines(ViewOf(text, text.Blocks[block]), text.Blocks[block]);
  });
  Reindex(text, 0);
}

void ReplaceBlockBytes(BlockText& text, std::size_t start, std::size_t end, std::string_view bytes) {
  // The blocks that the edit touches, rewritten as one, and their
  // neighbours taken in while the rewritten bytes would not end or begin
  // at a line start.
  std::size_t first = 0;
  std::size_t last = 0;  // behind the rewritten blocks
  std::string rewritten(bytes);
  if (!text.Blocks.empty()) {
    first = BlockOf(text, start);
    // The last byte replaced decides, so an edit ending at a block's border leaves the next block
    // alone: with blocks at 0 and 10, start 8 and end 10 touch the first one only.
    last = (end > start ? BlockOf(text, end - 1) : first) + 1;
    const std::string_view head = ViewOf(text, text.Blocks[first]);
    const std::string_view tail = ViewOf(text, text.Blocks[last - 1]);
    rewritten.insert(0, head.substr(0, start - text.Starts[first]));
    rewritten.append(tail.substr(end - text.Starts[last - 1]));
  }
  for (;;) {
    // When nothing is left, the blocks on either side meet directly. Taking in the one before lets
    // the check below see their seam, where a CR and an LF may now form a single line end.
    if (first > 0 && (rewritten.empty() || !EndsAtLineStart(ViewOf(text, text.Blocks[first - 1]), rewritten))) {
      rewritten.insert(0, ViewOf(text, text.Blocks[--first]));
      continue;
    }
    if (last < text.Blocks.size() && !EndsAtLineStart(rewritten, ViewOf(text, text.Blocks[last]))) {
      rewritten.append(ViewOf(text, text.Blocks[last++]));
      continue;
    }
    break;
  }
  std::vector<BlockText::Block> fresh;
  const std::string_view all = rewritten;
  for (std::size_t at = 0; at < all.size();) {
    // A rest of up to twice the cut size stays whole, which avoids a tiny last block: with a cut
    // size of 100, 200 bytes remain one block, while 201 are cut at a line start.
    const std::size_t next = all.size() - at > 2 * text.CutBytes ? LineStartFrom(all, at + text.CutBytes) : all.size();
    BlockText::Block& block = fresh.emplace_back();
    block.Owned = true;
    block.Own.assign(all.substr(at, next - at));
    block.Size = block.Own.size();
    FindBlockLines(block.Own, block);
    at = next;
  }
  // Counted while the old blocks are still in place; those with bytes of their own were counted
  // when they left the buffer.
  for (std::size_t block = first; block < last; ++block)
    if (!text.Blocks[block].Owned) text.WholeUnused += text.Blocks[block].Size;
  // As many blocks as there were take their places: the index's entries
  // behind them are only rewritten.
  const auto from = text.Blocks.begin() + static_cast<std::ptrdiff_t>(first);
  if (fresh.size() == last - first)
    std::move(fresh.begin(), fresh.end(), from);
  else
    text.Blocks.insert(text.Blocks.erase(from, text.Blocks.begin() + static_cast<std::ptrdiff_t>(last)),
                       std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
  Reindex(text, first);
  LetWholeGoWhenMostlyUnused(text);
}

std::size_t TextSize(const BlockText& text) { return text.Starts.empty() ? 0 : text.Starts.back(); }

std::string_view BlockBytes(const BlockText& text, std::size_t block) { return ViewOf(text, text.Blocks[block]); }

// The view stops at the block's end, so it can be shorter than `length`; CopyBytes goes on from
// there, block by block.
std::string_view BytesAt(const BlockText& text, std::size_t start, std::size_t length) {
  if (text.Blocks.empty()) return {};
  const std::size_t block = BlockOf(text, start);
  return BlockBytes(text, block).substr(std::min(start, TextSize(text)) - text.Starts[block], length);
}

std::string CopyBytes(const BlockText& text, std::size_t start, std::size_t end) {
  std::string bytes;
  end = std::min(end, TextSize(text));
  while (start < end) {
    const std::string_view part = BytesAt(text, start, end - start);
    bytes.append(part);
    start += part.size();
  }
  return bytes;
}

std::string_view JoinedBytes(BlockText& text) {
  const bool joined =
      text.WholeUnused == 0 && text.Whole.size() == TextSize(text) &&
      std::none_of(text.Blocks.begin(), text.Blocks.end(), [](const BlockText::Block& block) { return block.Owned; });
  if (joined) return text.Whole;
  std::string whole;
  whole.reserve(TextSize(text));
  for (std::size_t block = 0; block < text.Blocks.size(); ++block) {
    BlockText::Block& held = text.Blocks[block];
    // The old buffer has to stay until the loop is through, since later blocks may still view it.
    // The cuts do not move, so the index needs no renewal.
    whole.append(ViewOf(text, held));
    held.From = text.Starts[block];
    held.Owned = false;
    std::string().swap(held.Own);
  }
  text.Whole = std::move(whole);
  text.WholeUnused = 0;
  return text.Whole;
}

std::size_t LineCount(const BlockText& text) { return text.FirstLines.empty() ? 0 : text.FirstLines.back(); }

LineSpan LineAt(const BlockText& text, std::size_t line) {
  const std::size_t block = BlockOfLine(text.FirstLines, line);
  const std::string_view bytes = BlockBytes(text, block);
  const std::uint32_t start = text.Blocks[block].Lines[line - text.FirstLines[block]];
  // The search is for CR alone, so a lone LF stays part of the line. The text's last line may have
  // no CR and then runs to the block's end.
  const void* found = std::memchr(bytes.data() + start, '\r', bytes.size() - start);
  const std::size_t end =
      found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) : bytes.size();
  return {text.Starts[block] + start, static_cast<std::uint32_t>(std::min<std::size_t>(end - start, UINT32_MAX))};
}

std::size_t LineHolding(const BlockText& text, std::size_t index) {
  return StartHolding(text, index, text.FirstLines, &BlockText::Block::Lines);
}

std::size_t ShownLineCount(const BlockText& text) {
  return text.FirstShownLines.empty() ? 0 : text.FirstShownLines.back();
}

std::size_t ShownLineStart(const BlockText& text, std::size_t line) {
  const std::size_t block = BlockOfLine(text.FirstShownLines, line);
  return text.Starts[block] + text.Blocks[block].ShownLines[line - text.FirstShownLines[block]];
}

std::size_t ShownLineHolding(const BlockText& text, std::size_t index) {
  return StartHolding(text, index, text.FirstShownLines, &BlockText::Block::ShownLines);
}
