#include "map_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_lines.hpp"

namespace {

// Everything a model holds, compared field by field, so that a failure names it.
void ExpectSameModel(const MapModel& updated, const MapModel& read, const std::string& what) {
  EXPECT_EQ(updated.HeaderLines, read.HeaderLines) << what;
  EXPECT_EQ(ModelLineCount(updated), ModelLineCount(read)) << what;
  const MapRecords& a = updated.Records;
  const MapRecords& b = read.Records;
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
    const char* What;
    std::string Before;
    std::string From, To;  // the first `from` in the text becomes `to`
    std::size_t Header;
    bool InPlace;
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
  // The text in one block, and in blocks of a line or less, so that edits
  // fall on their borders and make or join lines there.
  for (const std::size_t cutBytes : {kBlockBytes, std::size_t{1}, std::size_t{20}})
    for (const Case& test : cases) {
      const std::string what = std::string(test.What) + ", blocks of " + std::to_string(cutBytes);
      const std::size_t start = test.Before.find(test.From);
      ASSERT_NE(start, std::string::npos) << what;
      std::string after = test.Before;
      after.replace(start, test.From.size(), test.To);
      BlockText text;
      text.CutBytes = cutBytes;
      SetBlockText(text, test.Before, WorkPlan{});
      ReplaceBlockBytes(text, start, start + test.From.size(), test.To);
      MapModel model = ReadMapModel(WorkPlan{}, test.Before, test.Header);
      const bool inPlace =
          UpdateMapModel(WorkPlan{}, model, text, test.Header, {start, start + test.From.size(), test.To.size()});
      EXPECT_EQ(inPlace, test.InPlace) << what;
      if (inPlace) ExpectSameModel(model, ReadMapModel(WorkPlan{}, after, test.Header), what);
    }
}

// The model's lines are the text's, whatever its header block: the
// header's own lines and the body's records make the lines of the whole
// text.
TEST(MapModel, ReadsTheLinesOfTheHeaderAndOfTheBody) {
  const struct {
    const char* What;
    std::string Text;
  } texts[] = {
      {"line ends after every line", "head\r\n\r\nQQ1A,JO,1,1,1,(QQ2A),\r\nQQ2A,JO,1,1,1,(QQ1A),\r\n"},
      {"no line end after the last line", "head\r\nQQ1A,JO,1,1,1,(),"},
      {"bare CRs and an LF inside a line", "he\nad\r\rQQ1A,JO,1,1,1,(),\rQQ2A\r"},
      {"empty lines only", "\r\n\r\n\r\n"},
      {"no text", ""},
  };
  for (const auto& test : texts) {
    const std::vector<LineSpan> lines = SplitLines(WorkPlan{}, test.Text);
    for (std::size_t header = 0; header <= lines.size() + 1; ++header) {
      const std::string what = std::string(test.What) + ", " + std::to_string(header) + " header lines";
      const MapModel model = ReadMapModel(WorkPlan{4, 1}, test.Text, header);
      EXPECT_EQ(model.HeaderLines, std::min(header, lines.size())) << what;
      EXPECT_EQ(ModelLineCount(model), lines.size()) << what;
    }
  }
}

// Stations of many lines, filed by many workers at once: each sound line's
// station is its key's first sound line, the lines of a station are chained
// in line order, and each entry names its partner's station, as a reading
// on one thread gives and as counted here line by line.
TEST(MapModel, NumbersEachStationByItsFirstSoundLineWhicheverWorkerFilesIt) {
  // Far more stations than fill a slot each, so that keys share their first
  // slots, and each station's lines spread over the text.
  const auto callsign = [](unsigned station) {
    return "QQ" + std::to_string(station % 10) + "A" + std::to_string(station);
  };
  std::string text;
  for (unsigned line = 0; line < 2000; ++line) {
    const unsigned station = line * 7919 % 500;
    // Some faulty lines (a locator too long), some double entries, entries
    // naming stations with lines and one without, and blank ones.
    text += callsign(station) + (line % 11 == 3 ? ",JO31ABC" : ",JO") + ",1,1,1,(" + callsign((station + 1) % 500) +
            ", QQ9Z" + (line % 5 == 0 ? ", ," : "") + "),\r\n";
    if (line % 13 == 0) text += callsign(station) + ",JO,1,1,1,(),\r\n";
    if (line % 17 == 0) text += "# ,JO,1,1,1,(QQ1A),\r\n";  // the empty callsign passes, and is a station
  }
  const MapModel alone = ReadMapModel(WorkPlan{}, text, 0);
  const MapModel side = ReadMapModel(WorkPlan{8, 1}, text, 0);
  ExpectSameModel(side, alone, "eight workers against one");

  const MapRecords& records = side.Records;
  const MapStations& stations = side.Stations;
  std::size_t soundLines = 0;
  const auto firstOf = [&](CallsignKey key) {
    for (std::uint32_t line = 0; line < records.Keys.size(); ++line)
      if (records.Sound[line] && records.Keys[line] == key) return line;
    return kNoStation;
  };
  for (std::uint32_t line = 0; line < records.Keys.size(); ++line) {
    const std::uint32_t station = records.Sound[line] ? firstOf(records.Keys[line]) : kNoStation;
    EXPECT_EQ(stations.OfLine[line], station) << "line " << line;
    if (station == kNoStation) continue;
    ++soundLines;
    std::uint32_t next = line + 1;
    while (next < records.Keys.size() && !(records.Sound[next] && records.Keys[next] == records.Keys[line])) ++next;
    EXPECT_EQ(stations.NextLine[line], next < records.Keys.size() ? next : kNoStation) << "line " << line;
    if (next == records.Keys.size()) {
      EXPECT_EQ(stations.LastLine[station], line) << "line " << line;
    }
  }
  EXPECT_GT(soundLines, 1500u);
  EXPECT_LT(soundLines, records.Keys.size());
  for (std::size_t entry = 0; entry < records.LinkKeys.size(); ++entry)
    EXPECT_EQ(stations.Partners[entry], firstOf(records.LinkKeys[entry])) << "entry " << entry;
}

}  // namespace
