#include "block_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The shown lines' starts counted here byte by byte: behind a CR LF, a CR
// alone and an LF alone.
std::vector<std::size_t> ShownStartsOf(const std::string& bytes) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const bool start = at == 0 || bytes[at - 1] == '\n' || (bytes[at - 1] == '\r' && bytes[at] != '\n');
    if (start) starts.push_back(at);
  }
  return starts;
}

// Everything the blocks tell about their text is what the text read whole
// tells: its bytes, its lines (as SplitLines cuts them), its shown lines,
// the line of every byte; and every block but the last ends at a line start.
void ExpectTextOf(const BlockText& text, const std::string& bytes, const std::string& what) {
  ASSERT_EQ(TextSize(text), bytes.size()) << what;
  EXPECT_EQ(CopyBytes(text, 0, bytes.size()), bytes) << what;
  const std::vector<LineSpan> lines = SplitLines(WorkPlan{}, bytes);
  ASSERT_EQ(LineCount(text), lines.size()) << what;
  for (std::size_t line = 0; line < lines.size(); ++line) {
    EXPECT_EQ(LineAt(text, line).Start, lines[line].Start) << what << ", line " << line;
    EXPECT_EQ(LineAt(text, line).Length, lines[line].Length) << what << ", line " << line;
    EXPECT_EQ(BytesAt(text, lines[line].Start, lines[line].Length),
              std::string_view(bytes).substr(lines[line].Start, lines[line].Length))
        << what << ", line " << line;
  }
  const std::vector<std::size_t> shown = ShownStartsOf(bytes);
  ASSERT_EQ(ShownLineCount(text), shown.size()) << what;
  for (std::size_t line = 0; line < shown.size(); ++line)
    EXPECT_EQ(ShownLineStart(text, line), shown[line]) << what << ", shown line " << line;
  for (std::size_t index = 0; index <= bytes.size() + 1; ++index) {
    EXPECT_EQ(LineHolding(text, index), LineHolding(lines, index)) << what << ", byte " << index;
    std::size_t shownLine = 0;
    while (shownLine + 1 < shown.size() && shown[shownLine + 1] <= index) ++shownLine;
    EXPECT_EQ(ShownLineHolding(text, index), shownLine) << what << ", byte " << index;
  }
  for (std::size_t block = 0; block < text.Blocks.size(); ++block) {
    EXPECT_GT(text.Blocks[block].Size, 0u) << what << ", block " << block;
    const std::size_t end = text.Starts[block + 1];
    if (end == bytes.size()) continue;
    const bool lineStart = (bytes[end - 1] == '\r' && bytes[end] != '\n') ||
                           (bytes[end - 1] == '\n' && end >= 2 && bytes[end - 2] == '\r');
    EXPECT_TRUE(lineStart) << what << ", block " << block << " ends at " << end;
  }
}

BlockText BlocksOf(const std::string& bytes, std::size_t cutBytes) {
  BlockText text;
  text.CutBytes = cutBytes;
  SetBlockText(text, bytes, WorkPlan{3, 1});
  return text;
}

// Each edit on blocks of one byte to a few lines, so that it falls on a
// block's border, reaches over one, or takes a block's every byte.
TEST(BlockText, AnEditGivesTheTextThatReadingTheEditedBytesGives) {
  const std::string lines = "QQ1A,JO\r\nQQ2B,JO\r\nQQ3C,JO\r\nQQ4D,JO\r\n";  // lines of 9 bytes
  struct Case {
    const char* What;
    std::string Before;
    std::size_t Start, End;
    std::string Bytes;
  };
  const Case cases[] = {
      {"within a line", lines, 11, 11, "x"},
      {"at the first byte", lines, 0, 0, "x"},
      {"at the last byte", lines, 36, 36, "QQ5E"},
      {"the last line's line end taken out", lines, 34, 36, ""},
      {"over a block's border", lines, 5, 14, "abc"},
      {"two lines joined at a border", lines, 7, 9, ""},
      {"a line made at a border", lines, 9, 9, "QQ9Z\r\n"},
      {"a line cut in two", lines, 13, 13, "\r\n"},
      {"a CR put before the LF at a block's start", "ab\r\ncd\r\nef\r\n", 3, 3, "\r"},
      {"the LF behind a CR taken out", lines, 8, 9, ""},
      {"an LF put behind a CR alone", "ab\rcd\ref\r", 3, 3, "\n"},
      {"the bytes between a CR and an LF taken out", "ab\rxy\ncd\r\n", 3, 5, ""},
      {"an LF alone at a border", lines, 9, 9, "\n"},
      {"a whole line taken out", lines, 9, 18, ""},
      {"every byte taken out", lines, 0, 36, ""},
      {"into an empty text", "", 0, 0, "a\r\nb\rc\nd"},
      {"a long insertion", lines, 18, 18, std::string(5, 'x') + "\r\n" + std::string(40, 'y') + "\r\nz\r\n"},
      {"a text of one long line", std::string(50, 'a'), 20, 21, "b\r\nc"},
  };
  for (const std::size_t cutBytes : {std::size_t{1}, std::size_t{5}, std::size_t{9}, std::size_t{20}, kBlockBytes})
    for (const Case& test : cases) {
      const std::string what = std::string(test.What) + ", blocks of " + std::to_string(cutBytes);
      BlockText text = BlocksOf(test.Before, cutBytes);
      ExpectTextOf(text, test.Before, what + ", before");
      std::string after = test.Before;
      after.replace(test.Start, test.End - test.Start, test.Bytes);
      ReplaceBlockBytes(text, test.Start, test.End, test.Bytes);
      ExpectTextOf(text, after, what);
    }
}

// Many edits in a row keep the blocks' index right: a fixed sequence of
// insertions and removals of line ends and characters.
TEST(BlockText, EditsInARowKeepTheIndexOfTheBlocks) {
  const char* const pieces[] = {"x", "\r\n", "\r", "\n", "QQ1A,JO,1,1,1,()\r\n", ""};
  std::string bytes;
  for (int line = 0; line < 20; ++line) bytes += "QQ" + std::to_string(line) + "A,JO,1,1,1,(),\r\n";
  BlockText text = BlocksOf(bytes, 12);
  std::uint32_t seed = 7;
  const auto next = [&seed](std::size_t below) {
    seed = seed * 1103515245 + 12345;
    return below == 0 ? 0 : (seed >> 8) % below;
  };
  for (int step = 0; step < 300; ++step) {
    const std::size_t start = next(bytes.size() + 1);
    const std::size_t end = std::min(bytes.size(), start + next(6));
    const std::string piece = pieces[next(std::size(pieces))];
    bytes.replace(start, end - start, piece);
    ReplaceBlockBytes(text, start, end, piece);
    ExpectTextOf(text, bytes, "step " + std::to_string(step));
    if (HasFatalFailure()) return;
    if (step == 150) {
      EXPECT_EQ(JoinedBytes(text), bytes);
    }
  }
}

}  // namespace
