#include "map_check.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "error_list.hpp"
#include "link_check.hpp"
#include "record_line.hpp"
#include "record_parser.hpp"
#include "station_index.hpp"
#include "temp_folder.hpp"
#include "text_file.hpp"
#include "text_lines.hpp"

namespace {

struct Outcome {
  std::string ErrorList;
  std::int32_t Lines = 0;
  std::int32_t Errors = 0;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  return out << outcome.Lines << " lines, " << outcome.Errors << " errors:\n" << outcome.ErrorList;
}

// Map texts made up from a few callsigns, so that stations repeat, links
// miss their partners and keys collide in the first 8 characters.
class MapText {
 public:
  explicit MapText(unsigned seed) : random_(seed) {}

  // Station lines only, with links of every verdict.
  std::string Sound(int lines) {
    std::string text;
    for (int line = 0; line < lines; ++line) text += StationLine() + LineEnd();
    return text + Ending();
  }

  // Sound lines mixed with faulty ones and consecutive double entries.
  std::string Faulty(int lines) {
    static const char* const kFaults[] = {
        "QQ1AB",                          // ',' missing
        "QQ-1,JO31AB,2,438.125,25,(),x",  // invalid callsign
        "QQ1AB,JO31ABC,2,,,(),x",         // locator too long
        "QQ1AB,JO,x,,,(),x",              // type value error
        "QQ1AB,JO,7,,,(),x",              // wrong type value
        "QQ1AB,JO,2,abc,,(),x",           // frequency value error
        "QQ1AB,JO,2,,99999999,(),x",      // radius value error
        "QQ1AB,JO,2,,,QQ2,x",             // '(' missing
        "QQ1AB,JO,2,,,(QQ2,x",            // ')' missing
        "QQ1AB,JO,2,,,(QQ2,q-q#,QQ3),x",  // invalid link callsign
        "QQ1AB,JO,2,,,(QQ2) no comma",    // ',' missing before the comment
        " ,JO,2,,,(),x",                  // an empty callsign, a double entry of none
    };
    std::string text;
    for (int line = 0; line < lines; ++line) {
      const unsigned pick = random_() % 10;
      if (pick == 0) {
        text += kFaults[random_() % std::size(kFaults)];
      } else if (pick == 1) {
        const std::string repeated = StationLine();
        text += repeated + LineEnd() + repeated;
        ++line;
      } else if (pick == 2) {
        text += "QQ1AB,JO,2,,,(),x" + std::string(70 + random_() % 200, 'c');  // comment or line too long
      } else {
        text += StationLine();
      }
      text += LineEnd();
    }
    return text + Ending();
  }

 private:
  std::string Callsign() {
    static const char* const kCalls[] = {"qq1ab", "QQ1AB", "QQ2CD", "QQ3EF", "QQ4",   "QQ5XYZAB", "QQ5XYZABC",
                                         "A",     "AB",    "9Z",    "QQ6GH", "QQ7IJ", "ZZ0Z"};
    return kCalls[random_() % std::size(kCalls)];
  }

  std::string StationLine() {
    static const char kMarks[] = " !#$%&@";
    std::string links;
    for (unsigned count = random_() % 5; count > 0; --count) {
      if (!links.empty()) links += random_() % 4 == 0 ? " , " : ",";
      links += Callsign();
      if (const char mark = kMarks[random_() % 7]; mark != ' ') links += mark;
    }
    std::string line;
    if (random_() % 8 == 0) line += '#';
    line.append(random_() % 3, ' ');
    line += Callsign();
    line += " ,JO31AB,2, 438.125 ,25,(";
    line += links;
    line += ") dropped,comment";
    line.append(random_() % 2, ' ');
    return line;
  }

  std::string LineEnd() {
    const unsigned pick = random_() % 10;
    return pick == 0 ? "\r" : "\r\n";
  }

  std::string Ending() {
    switch (random_() % 3) {
      case 0: return "";
      case 1: return "QQ1AB,JO,2,,,(),no line end";
      default:
        return "\x1A"
               "QQ1AB,JO,2,,,(),behind the end\r\n";
    }
  }

  std::mt19937 random_;
};

class MapCheck : public TempFolder {
 protected:
  // Line by line into a station index, then the link check over it.
  Outcome OneByOne(const std::string& text) {
    WriteFile("map.txt", text);
    TextReader input;
    EXPECT_TRUE(OpenTextForReading(input, PathOf("map.txt")));
    ErrorList errors;
    StartErrorList(errors, PathOf("ONE.ERR"), "header");
    StationIndex index;
    ParserState parser;
    std::string line;
    while (!AtEndOfText(input)) {
      ++errors.CurrentLine;
      ReadTextLine(input, line);
      ParseRecord(RecordLine(line), parser, index, errors);
    }
    CloseText(input);
    const std::int32_t lines = errors.CurrentLine;
    if (errors.ErrorCount == 0) CheckLinkLists(index, errors);
    FinishErrorList(errors);
    return {ReadFile("ONE.ERR"), lines, errors.ErrorCount};
  }

  Outcome InBlocks(const std::string& text, const WorkPlan& plan) {
    WriteFile("map.txt", text);
    TextReader input;
    EXPECT_TRUE(OpenTextForReading(input, PathOf("map.txt")));
    WholeText whole = ReadRestOfText(plan, input);
    CloseText(input);
    ErrorList errors;
    StartErrorList(errors, PathOf("BLOCKS.ERR"), "header");
    MapLinks links;
    std::int32_t shown = 0;
    std::string counts;
    CheckRecordLines(plan, whole, errors, links, [&](std::int32_t first, std::int32_t last, std::string_view text) {
      EXPECT_EQ(first, shown + 1);
      shown = last;
      counts.append(text);
    });
    EXPECT_EQ(shown, errors.CurrentLine) << "every line's number is shown once, in order";
    std::string expectedCounts;
    for (std::int32_t line = 1; line <= shown; ++line) expectedCounts += std::to_string(line) + "\r";
    EXPECT_EQ(counts, expectedCounts) << "the running counter's text of the blocks, joined";
    const std::int32_t lines = errors.CurrentLine;
    if (errors.ErrorCount == 0) CheckMapLinks(plan, links, errors);
    FinishErrorList(errors);
    return {ReadFile("BLOCKS.ERR"), lines, errors.ErrorCount};
  }
};

const WorkPlan kPlans[] = {{1, 1024}, {1, 1}, {3, 1}, {8, 2}, {16, 1}};

TEST_F(MapCheck, BlocksGiveTheReportsOfTheLineByLineCheck) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    MapText maps(seed);
    for (const std::string& text : {maps.Sound(static_cast<int>(seed * 5)), maps.Faulty(static_cast<int>(seed * 5))}) {
      const Outcome expected = OneByOne(text);
      for (const WorkPlan& plan : kPlans)
        ASSERT_EQ(InBlocks(text, plan), expected)
            << "seed " << seed << ", " << plan.Workers << " workers, blocks of " << plan.MinBlockItems << "\n"
            << testing::PrintToString(text);
    }
  }
}

TEST_F(MapCheck, EdgeCases) {
  const std::string sound = "QQ1AB,JO,2,,,(QQ2#),x\r\nQQ2,JO,2,,,(QQ1AB#),x\r\n";
  const std::string cases[] = {
      "",
      "\x1A"
      "QQ1AB",
      sound,
      sound + "\r\n",                                                          // an empty line: ',' missing
      "QQ1AB,JO,2,,,(QQ9),x\r\n",                                              // a partner without a line
      "QQ1AB,JO,2,,,(QQ1AB!,QQ1AB#),x\r\n",                                    // self links: the first decides
      "QQ1AB,JO,2,,,(QQ2),x\r\nQQ2,JO,2,,,(),x\r\nQQ1AB,JO,2,,,(QQ2$),x\r\n",  // a station's lines add up
      "QQ1ABCDEFG,JO,2,,,(),x\r\nQQ1ABCDEFH,JO,2,,,(),x\r\n",                  // one key: a double entry
      "A\rB\r\n\nC",                                                           // CR alone, LF as a character
  };
  for (const std::string& text : cases) {
    const Outcome expected = OneByOne(text);
    for (const WorkPlan& plan : kPlans) EXPECT_EQ(InBlocks(text, plan), expected) << testing::PrintToString(text);
  }
}

TEST_F(MapCheck, DoubleEntriesAtTheBlocksFirstLinesOfALargeText) {
  // Lines of one length and a text larger than a large array, so that a
  // block with nothing to report behind its first line gives its text back
  // while the blocks are read; its first line is still reported as a
  // double entry of the line before the block.
  constexpr int kLines = 150000;
  std::string text;
  for (int number = 0; number < kLines; ++number) {
    char line[64];
    std::snprintf(line, sizeof line, "A%06d,JO31AB,2,438.125,25,(),x\r\n", number);
    text += line;
  }
  ASSERT_GT(text.size(), 2 * kLargeArrayBytes);
  const std::size_t lineLength = text.find('\n') + 1;
  const WorkPlan plan{2, 1};  // 16 blocks, whatever a block's least size in bytes
  const std::size_t blocks = BlockCount(plan, text.size());
  for (std::size_t index = 1; index < blocks; ++index) {
    const std::size_t start = LineBlockAt(text, BlockAt(plan, text.size(), index)).From;
    const std::string previous = text.substr(start - lineLength, lineLength);
    text.replace(start, lineLength, previous);
  }
  // A fault in the middle of the last block, of the same length: the blocks stay where they were.
  const std::size_t faulty = text.size() - 10 * lineLength;
  text[faulty + text.substr(faulty).find(",2,") + 1] = '7';

  const Outcome expected = OneByOne(text);
  EXPECT_EQ(expected.Errors, static_cast<std::int32_t>(blocks));
  for (const WorkPlan& each : {plan, WorkPlan{1, 1024}, WorkPlan{16, 1}}) EXPECT_EQ(InBlocks(text, each), expected);
}

}  // namespace
