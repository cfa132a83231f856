/*
 * Runs ApplyArgumentTable over argument lists and checks the target name, the sort mode and the
 * start that it sets. The first argument is the source, and a last argument that is a number or
 * stands in quotes chooses where sorting begins. Anything else in second place is the target's
 * name.
 */
#include "command_line.hpp"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, ArgumentTable) {
  struct Case {
    std::vector<std::string> Arguments;
    bool Fits;
    std::string Target;
    SorterMode Mode;
    std::int32_t StartLine;
    std::string SearchWord;
  };
  using enum SorterMode;
  // 99999999999 does not fit into 32 bits and so counts as a name, as does a word with an opening
  // quote only. In third place only a number or a quoted word fits.
  const Case cases[] = {
      {{"test"}, true, "test", WholeFile, 0, ""},
      {{"test", "out"}, true, "out", WholeFile, 0, ""},
      {{"test", "123"}, true, "test", FromLine, 123, "123"},
      {{"test", "$1F"}, true, "test", FromLine, 31, "$1F"},
      {{"test", "-5"}, true, "test", FromLine, -5, "-5"},
      {{"test", "0"}, true, "test", FromLine, 0, "0"},
      {{"test", "40000"}, true, "test", FromLine, 40000, "40000"},
      {{"test", "\"link\""}, true, "test", AfterWord, 0, "link"},
      {{"test", "\"\""}, true, "test", AfterWord, 0, ""},
      {{"test", "\""}, true, "test", AfterWord, 0, ""},
      {{"test", "\"link"}, true, "\"link", WholeFile, 0, ""},
      {{"test", "99999999999"}, true, "99999999999", WholeFile, 0, ""},
      {{"a", "b", "123"}, true, "b", FromLine, 123, "123"},
      {{"a", "b", "\"link\""}, true, "b", AfterWord, 0, "link"},
      {{"a", "123", "\"x y\""}, true, "123", AfterWord, 0, "x y"},
      {{"a", "b", "c"}, false, "b", WholeFile, 0, ""},
      {{"a", "b", "123", "d"}, false, "a", WholeFile, 0, ""},
  };
  for (const Case& c : cases) {
    SorterSettings settings;
    // Both names start as the first argument, which is why a lone "test" is expected to stay the
    // target.
    settings.SourceName = settings.TargetName = c.Arguments.front();
    EXPECT_EQ(ApplyArgumentTable(c.Arguments, settings), c.Fits) << testing::PrintToString(c.Arguments);
    // For a list that does not fit, only the refusal is checked; the settings it leaves behind are
    // not compared.
    if (!c.Fits) continue;
    EXPECT_EQ(settings.TargetName, c.Target) << testing::PrintToString(c.Arguments);
    EXPECT_EQ(settings.SortMode, c.Mode) << testing::PrintToString(c.Arguments);
    EXPECT_EQ(settings.StartLine, c.StartLine) << testing::PrintToString(c.Arguments);
    if (c.Mode != WholeFile) {
      EXPECT_EQ(settings.SearchWord, c.SearchWord) << testing::PrintToString(c.Arguments);
    }
  }
}

}  // namespace
