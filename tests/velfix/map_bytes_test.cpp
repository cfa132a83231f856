/*
 * Checks how a map file is read into MapBytes and written back with changes. The first test reads
 * real files, split at the first byte 26. The second builds the map in memory and compares what
 * both write functions save with a string that the test joins itself.
 */
#include "map_bytes.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "temp_folder.hpp"

namespace {

using MapBytesFile = TempFolder;

MapBytes InMemory(const std::string& text, const std::string& tail) {
  MapBytes map;
  map.Text.Bytes.assign(text.begin(), text.end());
  map.Text.Size = text.size();
  map.Tail = tail;
  return map;
}

TEST_F(MapBytesFile, ReadsTheTextUpToACharacter26AndKeepsTheRest) {
  struct Case {
    std::string File;
    std::string Text;
    std::string Tail;
  };
  // The literals break off after \x1a because a hex escape takes in all hex digits behind it, and
  // B and C are hex digits.
  const Case cases[] = {
      {"A\r\nB\r\n", "A\r\nB\r\n", ""},
      {"A\r\n\x1a"
       "B\r\n\x1a"
       "C",
       "A\r\n",
       "\x1a"
       "B\r\n\x1a"
       "C"},
      {"\x1a", "", "\x1a"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    WriteFile("map.txt", c.File);
    MapBytes map;
    TextReader reader;
    ASSERT_EQ(OpenTextWithReason(reader, PathOf("map.txt")), 0);
    ReadMapBytes({4, 1}, reader, map);
    EXPECT_EQ(map.Text.View(), c.Text);
    EXPECT_EQ(map.Tail, c.Tail);
    std::string joined;
    EXPECT_EQ(WholeFile(map, joined), c.File);
  }
}

// Changes of every length, some right at the places where blocks would
// start, written in tiny blocks side by side, in one, and in order.
TEST_F(MapBytesFile, WritesTheChangedFileInBlocksSideBySide) {
  std::string text;
  for (int line = 0; line < 200; ++line) text += "QQ" + std::to_string(line) + ",JO31AA,1, , ,(QQ1),c\r\n";
  std::vector<ByteChange> changes;
  std::string expected;
  std::size_t copied = 0;
  // Starts count in the unchanged text and lie at least 7 apart, while lengths stay below 4, so
  // the changes ascend and never overlap. Steps 1 to 4, at 12, 20, 29 and 39, put X for one byte,
  // XX for two, delete three and insert X.
  for (std::size_t start = 5, step = 0; start + 8 < text.size(); start += 7 + step % 61, ++step) {
    const std::size_t length = step % 4;
    changes.push_back({start, length, std::string(step % 3, 'X')});
    expected += text.substr(copied, start - copied) + changes.back().Replacement;
    copied = start + length;
  }
  expected += text.substr(copied) + "\x1atail";
  const MapBytes map = InMemory(text, "\x1atail");
  for (const WorkPlan& plan : {WorkPlan{4, 1}, WorkPlan{3, 2}, WorkPlan{1, 1 << 20}}) {
    TextWriter writer;
    ASSERT_EQ(CreateTextFile(writer, PathOf("out.txt")), 0);
    WriteChangedFile(plan, writer, map, changes);
    // Closed before the file is read back for the comparison.
    CloseText(writer);
    EXPECT_EQ(ReadFile("out.txt"), expected) << plan.Workers << " workers";
  }
  TextWriter writer;
  ASSERT_EQ(CreateTextFile(writer, PathOf("out.txt")), 0);
  WriteChangedFileInOrder(writer, map, changes);
  CloseText(writer);
  EXPECT_EQ(ReadFile("out.txt"), expected) << "in order";
}

}  // namespace
