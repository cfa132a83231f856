/*
 * Runs ReadVelfixCommand on lists of arguments, given without the program's name, and compares the
 * command it returns with a table. The first test looks at the header settings, the second at the
 * task, the output and the repairs to make. Both compare Problem in every row, where an empty text
 * means that the arguments were accepted, and then skip the fields that mean nothing for a refused
 * command.
 */
#include "velfix_command_line.hpp"

#include <gtest/gtest.h>

namespace {

using Action = VelfixCommand::Action;
using Output = VelfixCommand::Output;

TEST(ReadVelfixCommand, HeaderSettings) {
  using Kind = HeaderSetting::Kind;
  struct Case {
    std::vector<std::string> Arguments;
    Kind Form;
    std::int64_t Lines;
    const char* Word;
    const char* Problem;
  };
  // Form has to be compared beside Lines and Word: --header=0 gives 0 lines and an empty word just
  // as no option does, yet its form is FirstLines and not None. The value behind --header is taken
  // even when it starts with a dash, so -2 is refused as a number and not as an unknown option.
  const Case cases[] = {
      {{"map.txt"}, Kind::None, 0, "", ""},
      {{"--header", "4", "map.txt"}, Kind::FirstLines, 4, "", ""},
      {{"--header=0", "map.txt"}, Kind::FirstLines, 0, "", ""},
      {{"--header-word", "QZ0QQQ", "map.txt"}, Kind::UpToWord, 0, "QZ0QQQ", ""},
      {{"--header-word=", "map.txt"}, Kind::UpToWord, 0, "", ""},
      {{"--header", "-2", "map.txt"}, Kind::None, 0, "", "--header needs a number of lines, 0 or more, not '-2'"},
      {{"--header", "four", "map.txt"}, Kind::None, 0, "", "--header needs a number of lines, 0 or more, not 'four'"},
      {{"map.txt", "--header"}, Kind::None, 0, "", "option --header needs a value"},
      {{"--header", "1", "--header", "2", "map.txt"}, Kind::None, 0, "", "--header is given twice"},
      {{"--header-word", "a", "--header", "2", "map.txt"},
       Kind::None,
       0,
       "",
       "--header and --header-word exclude each other"},
  };
  for (const Case& c : cases) {
    const VelfixCommand command = ReadVelfixCommand(c.Arguments);
    const std::string shown = testing::PrintToString(c.Arguments);
    EXPECT_EQ(command.Problem, c.Problem) << shown;
    // In refused rows None, 0 and the empty word only fill the columns; what Header holds after a
    // refusal is left open.
    if (*c.Problem != '\0') continue;
    EXPECT_EQ(command.Header.Form, c.Form) << shown;
    EXPECT_EQ(command.Header.Lines, c.Lines) << shown;
    EXPECT_EQ(command.Header.Word, c.Word) << shown;
  }
}

TEST(ReadVelfixCommand, OutputsRepairsAndRefusals) {
  struct Case {
    std::vector<std::string> Arguments;
    Action Task;
    Output OutputForm;
    const char* OutputName;
    bool DropOneSided;
    bool DropMissing;
    const char* Problem;
  };
  // Write with an empty OutputName stands for --write, Write with a name for -o or --output.
  // Behind -- an argument is a file name even if it looks like an option, so the row with -- and
  // --write still asks for a diff. Of two options that exclude each other, the message names the
  // later one first: --write --check gives "--check and --write".
  const Case cases[] = {
      {{"map.txt"}, Action::Repair, Output::Diff, "", false, false, ""},
      {{"--write", "map.txt"}, Action::Repair, Output::Write, "", false, false, ""},
      {{"map.txt", "-o", "out.txt"}, Action::Repair, Output::Write, "out.txt", false, false, ""},
      {{"--output=out.txt", "map.txt"}, Action::Repair, Output::Write, "out.txt", false, false, ""},
      {{"--check", "--drop-missing", "map.txt"}, Action::Repair, Output::Check, "", false, true, ""},
      {{"--drop-one-sided", "--write", "map.txt"}, Action::Repair, Output::Write, "", true, false, ""},
      {{"--", "--write"}, Action::Repair, Output::Diff, "", false, false, ""},
      {{"map.txt", "--help"}, Action::ShowHelp, Output::Diff, "", false, false, ""},
      {{"--version"}, Action::ShowVersion, Output::Diff, "", false, false, ""},
      {{}, Action::Refuse, Output::Diff, "", false, false, "no map file given"},
      {{"a.txt", "b.txt"}, Action::Refuse, Output::Diff, "", false, false, "too many arguments"},
      {{"--write", "--check", "map.txt"},
       Action::Refuse,
       Output::Diff,
       "",
       false,
       false,
       "--check and --write exclude each other"},
      {{"-o", "out.txt", "--write", "map.txt"},
       Action::Refuse,
       Output::Diff,
       "",
       false,
       false,
       "--write and -o exclude each other"},
      {{"--write", "--write", "map.txt"}, Action::Refuse, Output::Diff, "", false, false, "--write is given twice"},
      {{"map.txt", "-o"}, Action::Refuse, Output::Diff, "", false, false, "option -o needs a file name"},
      {{"--output=", "map.txt"}, Action::Refuse, Output::Diff, "", false, false, "the output file name is empty"},
      {{"--fix", "map.txt"}, Action::Refuse, Output::Diff, "", false, false, "unknown option --fix"},
      {{""}, Action::Refuse, Output::Diff, "", false, false, "the map file name is empty"},
  };
  for (const Case& c : cases) {
    // The brackets keep an empty argument visible: it shows as [], while an empty list shows
    // nothing.
    std::string shown;
    for (const std::string& argument : c.Arguments) shown += " [" + argument + "]";
    const VelfixCommand command = ReadVelfixCommand(c.Arguments);
    EXPECT_EQ(command.Task, c.Task) << shown;
    EXPECT_EQ(command.Problem, c.Problem) << shown;
    // Help, version and refusals end here, so Diff and false in their rows are fillers and not
    // promises about the command.
    if (c.Task != Action::Repair) continue;
    EXPECT_EQ(command.OutputForm, c.OutputForm) << shown;
    EXPECT_EQ(command.OutputName, c.OutputName) << shown;
    EXPECT_EQ(command.Repairs.DropOneSided, c.DropOneSided) << shown;
    EXPECT_EQ(command.Repairs.DropMissing, c.DropMissing) << shown;
  }
}

}  // namespace
