#pragma once
// A text kept in blocks of whole lines, so that an edit rewrites the block
// it falls in and nothing behind it: each block knows the starts of its
// lines from its own first byte, and a small index of the blocks (one entry
// a block of some 64 KB) where each starts, in bytes and in lines.
//
// Lines are those of text_lines.hpp: a CR ends one, with the LF right after
// it. Shown lines end at an LF alone too, as an editor shows them. A block
// ends behind a CR (and its LF), so that no line of either kind spans two.
//
// The bytes as they were handed over stay one buffer, which the blocks view
// until an edit gives a block bytes of its own; once half of that buffer is
// no block's any more, the blocks that still view it take copies and it is
// let go.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text_lines.hpp"
#include "work_blocks.hpp"

inline constexpr std::size_t kBlockBytes = 64 * 1024;

struct BlockText {
  // A block is cut at the first line start past this many bytes, and one
  // that edits grow past twice as many is cut again (a test's are tiny).
  std::size_t CutBytes = kBlockBytes;
  struct Block {
    std::size_t From = 0;  // in Whole, unless Owned
    std::size_t Size = 0;
    bool Owned = false;
    std::string Own;
    std::vector<std::uint32_t> Lines;       // the starts of the lines that start in it
    std::vector<std::uint32_t> ShownLines;  // the same of the shown lines
  };
  std::string Whole;
  std::size_t WholeUnused = 0;  // its bytes that no block views any more
  std::vector<Block> Blocks;
  std::vector<std::size_t> Starts;           // each block's first byte, then the text's size
  std::vector<std::size_t> FirstLines;       // each block's first line, then the count of lines
  std::vector<std::size_t> FirstShownLines;  // the same of the shown lines
};

// Takes the bytes and cuts them into blocks, side by side.
void SetBlockText(BlockText& text, std::string bytes, const WorkPlan& plan);
// Replaces the bytes from `start` to before `end` by `bytes`.
void ReplaceBlockBytes(BlockText& text, std::size_t start, std::size_t end, std::string_view bytes);

std::size_t TextSize(const BlockText& text);
std::string_view BlockBytes(const BlockText& text, std::size_t block);
// The bytes from `start` on, `length` of them, which lie in one block: a
// line's, or a part of one.
std::string_view BytesAt(const BlockText& text, std::size_t start, std::size_t length);
// Any bytes, copied.
std::string CopyBytes(const BlockText& text, std::size_t start, std::size_t end);
// The blocks' bytes in order, to be read or rewritten in place without
// changing a line end: visit(char* bytes, std::size_t size, std::size_t start).
template <typename Visit>
void ForEachBlockBytes(BlockText& text, Visit&& visit) {
  for (std::size_t block = 0; block < text.Blocks.size(); ++block) {
    BlockText::Block& held = text.Blocks[block];
    visit(held.Owned ? held.Own.data() : text.Whole.data() + held.From, held.Size, text.Starts[block]);
  }
}
// The whole text in one buffer, which the blocks view from then on.
std::string_view JoinedBytes(BlockText& text);

// The lines, each without its line end; a last line without a line end
// counts when it holds a character.
std::size_t LineCount(const BlockText& text);
LineSpan LineAt(const BlockText& text, std::size_t line);
// The last line that starts at or before `index`; 0 when there is none.
std::size_t LineHolding(const BlockText& text, std::size_t index);

std::size_t ShownLineCount(const BlockText& text);
std::size_t ShownLineStart(const BlockText& text, std::size_t line);
std::size_t ShownLineHolding(const BlockText& text, std::size_t index);
