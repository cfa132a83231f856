#include "keyed_lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The lines that hold the key, counted here line by line.
std::vector<std::uint32_t> Holding(const MapRecords& records, FiledBy by, CallsignKey key, std::uint32_t skipFrom,
                                   std::uint32_t skipTo) {
  std::vector<std::uint32_t> lines;
  for (std::uint32_t line = 0; line < records.Keys.size(); ++line) {
    if (line >= skipFrom && line < skipTo) continue;
    bool holds = by == FiledBy::OwnKey && records.Keys[line] == key;
    for (std::uint32_t entry = records.LinkStarts[line];
         by == FiledBy::EntryKeys && entry < records.LinkStarts[line + 1]; ++entry)
      holds = holds || records.LinkKeys[entry] == key;
    if (holds) lines.push_back(line);
  }
  return lines;
}

// A table of more lines than its first slots, many of one key and lines
// naming a key twice: each key's lines are found while lines leave and come
// back, and a table crowded by its marks and lines asks to be filed anew.
TEST(KeyedLines, FindsEachKeysLinesWhileLinesLeaveAndComeBack) {
  std::string text;
  for (unsigned line = 0; line < 600; ++line) {
    const std::string own = line % 7 == 0 ? "QQ1A" : "QQ" + std::to_string(line % 200) + "B";
    text += own + ",JO,1,1,1,(QQ" + std::to_string(line % 50) + "B, QQ1A" + (line % 9 == 0 ? ", QQ1A" : "") + "),\r\n";
  }
  const MapRecords records = ReadMapRecords(WorkPlan{4, 1}, text);
  std::vector<CallsignKey> keys(records.LinkKeys.begin(), records.LinkKeys.end());
  keys.insert(keys.end(), records.Keys.begin(), records.Keys.end());
  keys.push_back(KeyOf("QQ999Z"));  // no line holds it
  for (const FiledBy by : {FiledBy::OwnKey, FiledBy::EntryKeys}) {
    KeyedLines lines = FileKeyedLines(WorkPlan{4, 1}, records, by);
    const auto expectFound = [&](std::uint32_t skipFrom, std::uint32_t skipTo, const std::string& what) {
      for (const CallsignKey key : keys)
        ASSERT_EQ(LinesOfKey(lines, records, key), Holding(records, by, key, skipFrom, skipTo)) << what;
    };
    expectFound(0, 0, "filed");
    for (std::uint32_t line = 100; line < 300; ++line) EXPECT_TRUE(TakeLine(lines, records, line));
    expectFound(100, 300, "lines 100 to 299 taken out");
    bool roomy = true;
    for (std::uint32_t line = 100; line < 300; ++line) roomy = FileLine(lines, records, line) && roomy;
    EXPECT_TRUE(roomy);
    expectFound(0, 0, "filed again");
    // Filed over and over, the lines crowd the table.
    for (int round = 0; roomy && round < 10; ++round)
      for (std::uint32_t line = 0; line < records.Keys.size(); ++line) roomy = FileLine(lines, records, line) && roomy;
    EXPECT_FALSE(roomy);
  }
}

// Lines made or joined: the lines behind keep their keys under their new
// numbers, as the model takes the old lines out, moves those behind and
// files the new ones.
TEST(KeyedLines, LinesBehindLinesMadeOrJoinedKeepTheirKeys) {
  const std::string a = "QQ1A,JO,1,1,1,(QQ2A),\r\n", b = "QQ2A,JO,1,1,1,(QQ1A),\r\n", c = "QQ3A,JO,1,1,1,(QQ1A),\r\n";
  const struct {
    const char* What;
    std::string Before, After;
    std::uint32_t From, OldCount, Count;
  } cases[] = {
      {"lines made", a + b + a, a + c + c + b + a, 1, 1, 3},
      {"lines joined", a + c + c + b + a, a + b + a, 1, 3, 1},
      {"the last lines taken out", a + b + a, a, 1, 2, 0},
  };
  for (const auto& test : cases) {
    const MapRecords before = ReadMapRecords(WorkPlan{}, test.Before);
    const MapRecords after = ReadMapRecords(WorkPlan{}, test.After);
    for (const FiledBy by : {FiledBy::OwnKey, FiledBy::EntryKeys}) {
      KeyedLines lines = FileKeyedLines(WorkPlan{}, before, by);
      for (std::uint32_t line = test.From; line < test.From + test.OldCount; ++line)
        ASSERT_TRUE(TakeLine(lines, before, line)) << test.What;
      MoveLines(lines, WorkPlan{2, 1}, test.From + test.OldCount,
                static_cast<std::int64_t>(test.Count) - static_cast<std::int64_t>(test.OldCount));
      for (std::uint32_t line = test.From; line < test.From + test.Count; ++line)
        ASSERT_TRUE(FileLine(lines, after, line)) << test.What;
      for (const char* callsign : {"QQ1A", "QQ2A", "QQ3A"})
        EXPECT_EQ(LinesOfKey(lines, after, KeyOf(callsign)), Holding(after, by, KeyOf(callsign), 0, 0))
            << test.What << ", " << callsign;
    }
  }
}

}  // namespace
