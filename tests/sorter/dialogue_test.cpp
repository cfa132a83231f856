#include "dialogue.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Dialogue, StartAnswers) {
  struct Case {
    std::string answer;
    SorterMode mode;
    std::int32_t startLine;
    std::string searchWord;
  };
  using enum SorterMode;
  const Case cases[] = {
      {"0", FromLine, 0, "0"},
      {"123", FromLine, 123, "123"},
      {"-3", FromLine, -3, "-3"},
      {"$10", FromLine, 16, "$10"},
      {"40000", FromLine, 40000, "40000"},
      {"12a", AfterWord, 0, "12a"},
      {"link", AfterWord, 0, "link"},
      {"\"link\"", AfterWord, 0, "link"},
      {"\"link", AfterWord, 0, "\"link"},
      {"\"", AfterWord, 0, ""},
      {"\"\"", AfterWord, 0, ""},
      {"\"x\"", AfterWord, 0, "x"},
  };
  for (const Case& c : cases) {
    SorterSettings settings;
    ApplyStartAnswer(c.answer, settings);
    EXPECT_EQ(settings.SortMode, c.mode) << c.answer;
    EXPECT_EQ(settings.StartLine, c.startLine) << c.answer;
    EXPECT_EQ(settings.SearchWord, c.searchWord) << c.answer;
  }
}

}  // namespace
