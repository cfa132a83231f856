#include "unified_diff.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lines "L1\r\n" to "L<count>\r\n".
std::string NumberedLines(int count) {
  std::string text;
  for (int line = 1; line <= count; ++line) {
    text += 'L';
    text += std::to_string(line);
    text += "\r\n";
  }
  return text;
}

// A change of line `line` of NumberedLines: "L<line>" becomes "N<line>".
ByteChange RenameLine(const std::string& text, int line) {
  std::size_t start = 0;
  for (int before = 1; before < line; ++before) start = text.find('\n', start) + 1;
  return {start, 1, "N"};
}

TEST(UnifiedDiff, HunksWithThreeLinesOfContextMergedWhenTheyMeet) {
  const std::string text = NumberedLines(20);
  struct Case {
    std::vector<int> Lines;
    const char* Diff;
  };
  const Case cases[] = {
      {{}, ""},
      {{5}, "--- map.txt\n+++ map.txt\n@@ -2,7 +2,7 @@\n L2\r\n L3\r\n L4\r\n-L5\r\n+N5\r\n L6\r\n L7\r\n L8\r\n"},
      {{2}, "--- map.txt\n+++ map.txt\n@@ -1,5 +1,5 @@\n L1\r\n-L2\r\n+N2\r\n L3\r\n L4\r\n L5\r\n"},
      {{19}, "--- map.txt\n+++ map.txt\n@@ -16,5 +16,5 @@\n L16\r\n L17\r\n L18\r\n-L19\r\n+N19\r\n L20\r\n"},
      // Six lines between two changes: one hunk.
      {{5, 12},
       "--- map.txt\n+++ map.txt\n@@ -2,14 +2,14 @@\n L2\r\n L3\r\n L4\r\n-L5\r\n+N5\r\n L6\r\n L7\r\n L8\r\n L9\r\n"
       " L10\r\n L11\r\n-L12\r\n+N12\r\n L13\r\n L14\r\n L15\r\n"},
      // Seven: two.
      {{5, 13},
       "--- map.txt\n+++ map.txt\n@@ -2,7 +2,7 @@\n L2\r\n L3\r\n L4\r\n-L5\r\n+N5\r\n L6\r\n L7\r\n L8\r\n"
       "@@ -10,7 +10,7 @@\n L10\r\n L11\r\n L12\r\n-L13\r\n+N13\r\n L14\r\n L15\r\n L16\r\n"},
      // Changed lines in a row: first all as they were, then all as they are.
      {{7, 8},
       "--- map.txt\n+++ map.txt\n@@ -4,8 +4,8 @@\n L4\r\n L5\r\n L6\r\n-L7\r\n-L8\r\n+N7\r\n+N8\r\n L9\r\n L10\r\n "
       "L11\r\n"},
  };
  for (const Case& c : cases) {
    std::vector<ByteChange> changes;
    for (const int line : c.Lines) changes.push_back(RenameLine(text, line));
    EXPECT_EQ(UnifiedDiff("map.txt", text, changes), c.Diff) << testing::PrintToString(c.Lines);
  }
}

TEST(UnifiedDiff, MarksALastLineWithoutALineFeed) {
  const std::string text = "L1\r\nL2\r\nL3";
  EXPECT_EQ(UnifiedDiff("m", text, {{8, 2, "N3"}}),
            "--- m\n+++ m\n@@ -1,3 +1,3 @@\n L1\r\n L2\r\n-L3\n\\ No newline at end of file\n"
            "+N3\n\\ No newline at end of file\n");
  EXPECT_EQ(UnifiedDiff("m", text, {{0, 2, "N1"}}),
            "--- m\n+++ m\n@@ -1,3 +1,3 @@\n-L1\r\n+N1\r\n L2\r\n L3\n\\ No newline at end of file\n");
}

// A line of the diff ends at a line feed, as patch reads lines, or at a CR
// with no line feed behind it, so that a file of CR-only line ends gets a
// diff of its changed lines.
TEST(UnifiedDiff, EndsLinesAtLineFeedsAndAtLoneCarriageReturns) {
  const std::string mixed = "A1\rA2\r\nB1\nB2\r\nC\r\n";
  EXPECT_EQ(UnifiedDiff("m", mixed, {{0, 2, "X1"}, {3, 2, "X2"}, {10, 2, "Y2"}}),
            "--- m\n+++ m\n@@ -1,5 +1,5 @@\n-A1\r\n-A2\r\n+X1\r\n+X2\r\n B1\n-B2\r\n+Y2\r\n C\r\n");
  EXPECT_TRUE(HasLinesEndingInCrAlone(mixed));
  EXPECT_FALSE(HasLinesEndingInCrAlone("A\r\nB\nC"));

  std::string crOnly;
  for (int line = 1; line <= 9; ++line) {
    crOnly += 'L';
    crOnly += std::to_string(line);
    crOnly += '\r';
  }
  EXPECT_EQ(UnifiedDiff("m", crOnly, {{crOnly.find("L5"), 1, "N"}}),
            "--- m\n+++ m\n@@ -2,7 +2,7 @@\n L2\r\n L3\r\n L4\r\n-L5\r\n+N5\r\n L6\r\n L7\r\n L8\r\n");
  EXPECT_TRUE(HasLinesEndingInCrAlone(crOnly));
}

}  // namespace
