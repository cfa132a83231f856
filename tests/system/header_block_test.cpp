#include "header_block.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = HeaderSetting::Kind;

// The lines of a map text that form its header, by keldoran's rules of the
// start field, and whether the header ended before the text did.
TEST(ScanHeader, CountsTheHeaderLinesAsKeldoranKeepsThem) {
  const std::string text = "Title\r\nLegend: ! # $\r\nMAINTAINED BY QZ0QQQ\r\nQQ1AB,JO31AB,1, , ,(),x\r\n";
  struct Case {
    const char* Name;
    HeaderSetting Setting;
    std::size_t Lines;
    bool Ended;
  };
  const Case cases[] = {
      {"none", {Kind::None, 0, ""}, 0, true},
      {"two lines", {Kind::FirstLines, 2, ""}, 2, true},
      {"no lines", {Kind::FirstLines, 0, ""}, 0, true},
      {"every line", {Kind::FirstLines, 4, ""}, 4, false},
      {"more lines than the text has", {Kind::FirstLines, 9, ""}, 4, false},
      {"up to the word, case-sensitive", {Kind::UpToWord, 0, "QZ0QQQ"}, 3, true},
      {"a word in small letters is not found", {Kind::UpToWord, 0, "qz0qqq"}, 4, false},
      {"a word in the first line", {Kind::UpToWord, 0, "Title"}, 1, true},
      {"the empty word: the first line that is not empty", {Kind::UpToWord, 0, ""}, 1, true},
  };
  for (const Case& c : cases) {
    const HeaderScan scan = ScanHeader(c.Setting, text);
    EXPECT_EQ(scan.Lines, c.Lines) << c.Name;
    EXPECT_EQ(scan.Ended, c.Ended) << c.Name;
  }
  // Lines end at a CR alone, too; an LF alone is an ordinary character.
  EXPECT_EQ(ScanHeader({Kind::UpToWord, 0, "word"}, "a\rb\nword\rc\r").Lines, 2u);
  // Only the first 255 characters of a line are read.
  EXPECT_FALSE(ScanHeader({Kind::UpToWord, 0, "word"}, std::string(255, 'x') + "word\r\nnext\r\n").Ended);
}

}  // namespace
