/*
 * Tests the questions the sorter asks when it has to get its settings from the user.
 * ApplyStartAnswer is called directly with typed answers, and AskSettings runs as a whole on a
 * scripted console in a scratch folder. There the settings, the rows on the screen and the first
 * line of the opened source must all agree on the names typed.
 */
#include "dialogue.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "active_console.hpp"
#include "key_codes.hpp"
#include "memory_console.hpp"
#include "temp_folder.hpp"

namespace {

TEST(Dialogue, StartAnswers) {
  struct Case {
    std::string Answer;
    SorterMode Mode;
    std::int32_t StartLine;
    std::string SearchWord;
  };
  using enum SorterMode;
  // An answer that is a number as a whole gives a start line; 12a is a word. Quotes are removed as
  // a pair, so "link with an opening quote only keeps it, yet a single quote alone gives an empty
  // word.
  const Case cases[] = {
      {"0", FromLine, 0, "0"},        {"123", FromLine, 123, "123"},       {"-3", FromLine, -3, "-3"},
      {"$10", FromLine, 16, "$10"},   {"40000", FromLine, 40000, "40000"}, {"12a", AfterWord, 0, "12a"},
      {"link", AfterWord, 0, "link"}, {"\"link\"", AfterWord, 0, "link"},  {"\"link", AfterWord, 0, "\"link"},
      {"\"", AfterWord, 0, ""},       {"\"\"", AfterWord, 0, ""},          {"\"x\"", AfterWord, 0, "x"},
  };
  for (const Case& c : cases) {
    SorterSettings settings;
    ApplyStartAnswer(c.Answer, settings);
    EXPECT_EQ(settings.SortMode, c.Mode) << c.Answer;
    EXPECT_EQ(settings.StartLine, c.StartLine) << c.Answer;
    EXPECT_EQ(settings.SearchWord, c.SearchWord) << c.Answer;
  }
}

// The dialogue run in a scratch folder that holds the source in a subfolder
// and, beside it, the file that the name would give without its '/', '-'
// and '_'.
class DialogueNames : public TempFolder {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(folder_ / "sub");
    WriteFile("sub/net-1_x.txt", "named\r\n");
    // If the dialogue dropped signs from the name, this file would open without an error, and only
    // its content would tell the difference.
    WriteFile("subnet1x.txt", "stripped\r\n");
    // The old folder is noted before the change, as TearDown needs it to go back. The names typed
    // are relative and are looked up in the current folder, which the whole process shares.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

TEST_F(DialogueNames, AreTakenAsTyped) {
  struct Case {
    std::string TargetKeys;
    std::string Target;
  };
  const std::string source = "sub/net-1_x.txt";
  // In the second case one backspace for each of the default's 15 characters empties the field
  // before the new name is typed.
  const Case cases[] = {
      {kEnter, source},  // the default keeps every character of the source's name
      {std::string(source.size(), '\b') + "~/my-map_1+2.txt" + kEnter, "~/my-map_1+2.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Target);
    MemoryConsole screen;
    UseConsole(screen);
    // The target's keys bring their own Enter, so the last one is left for what the dialogue asks
    // after the names.
    screen.Script(source + kEnter + c.TargetKeys + kEnter);
    SorterSettings settings;
    TextReader reader;
    AskSettings(settings, reader);
    EXPECT_EQ(settings.SourceName, source);
    EXPECT_EQ(settings.TargetName, c.Target);
    EXPECT_EQ(screen.RowText(3), "QuellDateiName      : " + source);
    EXPECT_EQ(screen.RowText(4), "ZielDateiName       : " + c.Target);
    std::string line;
    // AskSettings hands back the reader open on the source, still in front of its first line.
    ReadTextLine(reader, line);
    EXPECT_EQ(line, "named") << "the source read";
    CloseText(reader);
  }
}

}  // namespace
