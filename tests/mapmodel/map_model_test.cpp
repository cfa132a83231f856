#include "map_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Everything a model holds, compared field by field, so that a failure names it.
void ExpectSameModel(const MapModel& updated, const MapModel& read, const std::string& what) {
  EXPECT_EQ(updated.HeaderLines, read.HeaderLines) << what;
  ASSERT_EQ(updated.Lines.size(), read.Lines.size()) << what;
  for (std::size_t line = 0; line < read.Lines.size(); ++line) {
    EXPECT_EQ(updated.Lines[line].Start, read.Lines[line].Start) << what << ", line " << line;
    EXPECT_EQ(updated.Lines[line].Length, read.Lines[line].Length) << what << ", line " << line;
  }
  const MapRecords& a = updated.Records;
  const MapRecords& b = read.Records;
  ASSERT_EQ(a.Lines.size(), b.Lines.size()) << what;
  for (std::size_t line = 0; line < b.Lines.size(); ++line) {
    EXPECT_EQ(a.Lines[line].Start, b.Lines[line].Start) << what << ", body line " << line;
    EXPECT_EQ(a.Lines[line].Length, b.Lines[line].Length) << what << ", body line " << line;
  }
  EXPECT_EQ(a.Sound, b.Sound) << what;
  EXPECT_EQ(a.Faulty, b.Faulty) << what;
  EXPECT_EQ(a.Keys, b.Keys) << what;
  EXPECT_EQ(a.Passed, b.Passed) << what;
  EXPECT_EQ(a.LinkStarts, b.LinkStarts) << what;
  EXPECT_EQ(a.LinkKeys, b.LinkKeys) << what;
  EXPECT_EQ(a.LinkTypes, b.LinkTypes) << what;
  ASSERT_EQ(a.Faults.size(), b.Faults.size()) << what;
  for (std::size_t at = 0; at < b.Faults.size(); ++at) {
    EXPECT_EQ(a.Faults[at].Line, b.Faults[at].Line) << what;
    EXPECT_EQ(a.Faults[at].Message, b.Faults[at].Message) << what;
  }
  EXPECT_EQ(updated.Stations.OfLine, read.Stations.OfLine) << what;
  EXPECT_EQ(updated.Stations.LastLine, read.Stations.LastLine) << what;
  EXPECT_EQ(updated.Stations.NextLine, read.Stations.NextLine) << what;
  EXPECT_EQ(updated.Stations.Partners, read.Stations.Partners) << what;
  ASSERT_EQ(updated.Odd.size(), read.Odd.size()) << what;
  for (std::size_t at = 0; at < read.Odd.size(); ++at) {
    const OddLink& x = updated.Odd[at];
    const OddLink& y = read.Odd[at];
    EXPECT_TRUE(x.Line == y.Line && x.Entry == y.Entry && x.From == y.From && x.To == y.To && x.Verdict == y.Verdict &&
                x.BackType == y.BackType && x.BackLine == y.BackLine)
        << what << ", odd link " << at;
  }
}

// A model brought up to an edit holds what reading the edited text whole
// gives; an edit that reaches the header block is refused (the model then
// read whole instead).
TEST(MapModel, AnUpdatedModelIsTheModelOfTheEditedText) {
  struct Case {
    const char* what;
    std::string before;
    std::string from, to;  // the first `from` in the text becomes `to`
    std::size_t header;
    bool inPlace;
  };
  // Lines between the partners, so that the lines an edit reads again hold
  // one of them only.
  const std::string between = "QQ5A,JO,1,1,1,(),\r\nQQ7A,JO,1,1,1,(),\r\n";
  const std::string pair = "QQ1A,JO,1,1,1,(QQ2A),one\r\n" + between + "QQ2A,JO,1,1,1,(QQ1A),two\r\n";
  // QQ2A on two lines: its first link back to QQ1A stands on its first, and
  // velcheck reports it on its last sound line.
  const std::string twoLines = "QQ2A,JO,1,1,1,(QQ1A#),\r\n" + between + "QQ1A,JO,1,1,1,(QQ2A#),\r\n" + between +
                               "QQ2A,JO,1,1,1,(QQ1A, QQ3A),\r\n";
  const Case cases[] = {
      {"a comment", pair, "one", "on", 0, true},
      {"a callsign changed: its partner's link becomes one-sided", pair, "QQ2A,JO", "QQ2B,JO", 0, true},
      {"a partner named anew", pair, "(QQ2A)", "(QQ3A!)", 0, true},
      {"an entry of blanks", pair, "(QQ2A)", "(QQ2A, ,QQ9)", 0, true},
      {"the first link back moves to the station's later line", twoLines, "(QQ1A#)", "(QQ3A#)", 0, true},
      {"velcheck's line moves when the last line turns faulty", twoLines, "QQ1A, QQ3A", "QQ1A, QQ3 A", 0, true},
      {"a faulty line turns sound", "QQ1A,JO31ABC,1,1,1,(QQ2A),\r\n" + pair.substr(26), "JO31ABC", "JO31AB", 0, true},
      {"a partner's callsign changed", pair, "QQ2A,JO", "QQ2B,JO", 0, true},
      {"a station's callsign changed to its partner's", pair, "QQ2A,JO", "QQ1A,JO", 0, true},
      {"a double entry made, and the next line no longer one",
       "QQ1A,JO,1,1,1,(QQ2A),\r\n" + between +
           "QQ5A,JO,1,1,1,(),\r\nQQ2A,JO,1,1,1,(QQ1A),\r\nQQ2A,JO,1,1,1,(QQ1A),\r\n",
       "QQ2A,JO", "QQ5A,JO", 0, true},
      {"an empty callsign passes: a double entry of the empty one before it", "QQ1A,JO,1,1,1,(),\r\n# ,x\r\n", "QQ1A,",
       ",", 0, true},
      {"a line's fault changes its words", "QQ1A,JO31ABC,1,1,1,(),\r\n", "ABC", "ABCD", 0, true},
      {"the last line without a line end", "QQ1A,JO,1,1,1,(QQ2A),\r\nQQ2A,JO,1,1,1,(QQ1A)", "(QQ1A)", "(QQ1A,QQ1A!)", 0,
       true},
      {"a body line edited behind the header", "header\r\n" + pair, "two", "three", 1, true},
      {"a line made", pair, "one", "o\r\nne", 0, true},
      {"a station's line made", pair, "QQ5A,JO", "QQ2A,JO,1,1,1,(QQ1A#),\r\nQQ5A,JO", 0, true},
      {"two lines joined", pair, "one\r\n", "one ", 0, true},
      {"a partner's line taken out", pair, "QQ2A,JO,1,1,1,(QQ1A),two\r\n", "", 0, true},
      {"lines made behind the header", "header\r\n" + pair + "QQ9A,JO,1,1,1,(QQ1A),\r\n", "two\r\n",
       "t\r\n\r\nQQ1A,JO,1,1,1,(),\r\n", 1, true},
      {"an LF taken out of a CR LF: the line end stays", pair, "\r\nQQ2A", "\rQQ2A", 0, true},
      {"the header block edited", "header\r\n" + pair, "header", "head", 1, false},
      {"the first body line's start", "header\r\n" + pair, "QQ1A,JO", "QQ1B,JO", 1, false},
  };
  for (const Case& test : cases) {
    const std::size_t start = test.before.find(test.from);
    ASSERT_NE(start, std::string::npos) << test.what;
    std::string after = test.before;
    after.replace(start, test.from.size(), test.to);
    MapModel model = ReadMapModel(WorkPlan{}, test.before, test.header);
    const bool inPlace = UpdateMapModel(model, after, test.header, {start, start + test.from.size(), test.to.size()});
    EXPECT_EQ(inPlace, test.inPlace) << test.what;
    if (inPlace) ExpectSameModel(model, ReadMapModel(WorkPlan{}, after, test.header), test.what);
  }
}

}  // namespace
