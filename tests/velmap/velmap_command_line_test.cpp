/*
 * Feeds argument lists, without the program's name, to ReadVelmapCommandLine and compares the
 * task, the problem text and, for a drawing, the two file names.
 */
#include "velmap_command_line.hpp"

#include <gtest/gtest.h>

namespace {

using Action = VelmapCommand::Action;

TEST(ReadVelmapCommandLine, NamesOptionsAndRefusals) {
  // Problem is empty unless Task is Refuse. An empty PictureName in a Draw row means that no
  // picture was named; one given as empty is refused, so the two cases stay distinct.
  struct Case {
    std::vector<std::string> Arguments;
    Action Task;
    const char* MapName;
    const char* PictureName;
    const char* Problem;
  };
  // The second plain name and -o set the same picture, so using both is refused as given twice,
  // while a third plain name is one argument too many. After -- a leading dash belongs to the
  // name.
  const Case cases[] = {
      {{"map.txt"}, Action::Draw, "map.txt", "", ""},
      {{"map.txt", "net.svg"}, Action::Draw, "map.txt", "net.svg", ""},
      {{"-o", "net.dot", "map.txt"}, Action::Draw, "map.txt", "net.dot", ""},
      {{"map.txt", "-o", "net.svg"}, Action::Draw, "map.txt", "net.svg", ""},
      {{"map.txt", "--output", "net.svg"}, Action::Draw, "map.txt", "net.svg", ""},
      {{"--output=net.svg", "map.txt"}, Action::Draw, "map.txt", "net.svg", ""},
      {{"--", "-map.txt"}, Action::Draw, "-map.txt", "", ""},
      {{"-"}, Action::Draw, "-", "", ""},
      {{"--help"}, Action::ShowHelp, "", "", ""},
      {{"map.txt", "-h"}, Action::ShowHelp, "", "", ""},
      {{"--version"}, Action::ShowVersion, "", "", ""},
      {{}, Action::Refuse, "", "", "no map file given"},
      {{"-o", "net.svg"}, Action::Refuse, "", "", "no map file given"},
      {{"map.txt", "-o"}, Action::Refuse, "", "", "option -o needs a picture name"},
      {{"map.txt", "a.svg", "b.svg"}, Action::Refuse, "", "", "too many arguments"},
      {{"map.txt", "a.svg", "-o", "b.svg"}, Action::Refuse, "", "", "the picture is given twice"},
      {{"-o", "a.svg", "-o", "b.svg", "map.txt"}, Action::Refuse, "", "", "the picture is given twice"},
      {{"-x", "map.txt"}, Action::Refuse, "", "", "unknown option -x"},
      {{"--out=a.svg", "map.txt"}, Action::Refuse, "", "", "unknown option --out=a.svg"},
      {{"--output=", "map.txt"}, Action::Refuse, "", "", "the picture name is empty"},
      {{"map.txt", ""}, Action::Refuse, "", "", "the picture name is empty"},
      {{""}, Action::Refuse, "", "", "the map file name is empty"},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Brackets keep an empty argument visible: map.txt and "" show as [map.txt] [].
    for (const std::string& argument : c.Arguments) shown += " [" + argument + "]";
    const VelmapCommand command = ReadVelmapCommandLine(c.Arguments);
    EXPECT_EQ(command.Task, c.Task) << shown;
    EXPECT_EQ(command.Problem, c.Problem) << shown;
    // Names count only for a drawing; what a help or refused command holds in them is left open.
    if (c.Task != Action::Draw) continue;
    EXPECT_EQ(command.MapName, c.MapName) << shown;
    EXPECT_EQ(command.PictureName, c.PictureName) << shown;
  }
}

}  // namespace
