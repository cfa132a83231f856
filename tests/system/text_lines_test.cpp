#include "text_lines.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "system_calls.hpp"
#include "temp_folder.hpp"

namespace {

struct Line {
  std::string Kept;
  std::size_t Length;
  bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << '"' << line.Kept << "\"/" << line.Length;
}

using Lines = std::vector<Line>;

class TextLines : public TempFolder {
 protected:
  // The lines as ReadTextLine reads them from a file of these bytes.
  Lines ReadOneByOne(const std::string& bytes) {
    WriteFile("in.txt", bytes);
    TextReader reader;
    EXPECT_TRUE(OpenTextForReading(reader, PathOf("in.txt")));
    Lines lines;
    std::string line;
    while (!AtEndOfText(reader)) {
      const std::size_t length = ReadTextLine(reader, line);
      lines.push_back({line, length});
    }
    CloseText(reader);
    return lines;
  }

  // The whole file read at once, after `skipped` lines read one by one.
  std::string ReadRest(const std::string& bytes, int skipped, const WorkPlan& plan) {
    WriteFile("in.txt", bytes);
    TextReader reader;
    EXPECT_TRUE(OpenTextForReading(reader, PathOf("in.txt")));
    std::string line;
    for (int at = 0; at < skipped; ++at) ReadTextLine(reader, line);
    const WholeText text = ReadRestOfText(plan, reader);
    CloseText(reader);
    return std::string(text.View());
  }
};

Lines Split(const WorkPlan& plan, std::string_view text) {
  Lines lines;
  for (const LineSpan& span : SplitLines(plan, text)) lines.push_back({std::string(KeptLine(text, span)), span.Length});
  return lines;
}

const std::string kLong(300, 'x');

// Line ends of every kind, each one at every block edge when cut finely.
const std::string kTexts[] = {
    "",
    "a",
    "a\r",
    "a\r\n",
    "\r",
    "\r\n",
    "\r\r\n\r",
    "\n\n",
    "ab\r\ncd\ref\r\n\r\ngh",
    "a\nb\r\n\nc\r",            // an LF not right after a CR belongs to the line
    "one\r\ntwo\x1Athree\r\n",  // the input ends at the character 26
    "\x1A\r\nrest",
    "x\r\x1A\n",
    "\r\n" + kLong + "\r\nyz\r\n" + kLong,  // longer than a line keeps
};

TEST_F(TextLines, SplitLikeTheLineReaderWhereverTheBlocksEnd) {
  for (const std::string& bytes : kTexts) {
    const Lines expected = ReadOneByOne(bytes);
    const std::string_view text = std::string_view(bytes).substr(0, bytes.find('\x1A'));
    for (std::size_t block = 1; block <= text.size() + 1; ++block) {
      for (unsigned workers : {1u, 3u, 64u}) {
        EXPECT_EQ(Split({workers, block}, text), expected)
            << testing::PrintToString(bytes) << ", blocks of " << block << ", " << workers << " workers";
      }
    }
  }
}

TEST_F(TextLines, ALineStartsRightBehindACrAndItsLf) {
  for (const std::string& bytes : kTexts) {
    const std::string_view text = std::string_view(bytes).substr(0, bytes.find('\x1A'));
    std::vector<std::size_t> starts;
    for (const LineSpan& span : SplitLines({1, text.size() + 1}, text)) starts.push_back(span.Start);
    for (std::size_t position = 0; position <= text.size(); ++position) {
      std::size_t expected = text.size();
      for (std::size_t start : starts)
        if (start >= position) expected = std::min(expected, start);
      // An empty last line is no line, but its place is still a line start.
      if (position > 0 && text[position - 1] == '\r' && (position == text.size() || text[position] != '\n'))
        expected = std::min(expected, position);
      if (position > 1 && text[position - 2] == '\r' && text[position - 1] == '\n')
        expected = std::min(expected, position);
      EXPECT_EQ(LineStartFrom(text, position), expected) << testing::PrintToString(bytes) << " at " << position;
    }
  }
}

TEST_F(TextLines, TheRestOfAFileUpToTheCharacter26) {
  const std::string big(200000, 'b');  // more than the line reader's buffer holds
  struct Case {
    const char* What;
    std::string Bytes;
    int Skipped;
    std::string Expected;
  };
  const Case cases[] = {
      {"a whole file", "A\r\nB\r\n", 0, "A\r\nB\r\n"},
      {"behind lines read one by one", "A\r\nB\r\nC", 2, "C"},
      {"an LF of the last line read is not part of the rest", "A\r\nB", 1, "B"},
      {"the character 26 and what follows are left out",
       "A\r\nB\x1A"
       "C\r\n",
       1, "B"},
      {"nothing behind a character 26",
       "A\r\n\x1A"
       "B",
       1, ""},
      {"an empty file", "", 0, ""},
      {"larger than the reader's buffer", "H\r\n" + big + "\r\n" + big, 1, big + "\r\n" + big},
      {"a character 26 far into the file", big + "\x1A" + big, 0, big},
      {"the first of characters 26 far apart", "H\r\n" + big + "\x1A" + big + "\x1A" + big, 1, big},
  };
  for (const Case& c : cases) {
    for (const WorkPlan& plan : {WorkPlan{1, 1}, WorkPlan{4, 7}})
      EXPECT_EQ(ReadRest(c.Bytes, c.Skipped, plan), c.Expected) << c.What;
  }
}

// Blocks of a large file are read side by side: a failure in any of them stops.
TEST_F(TextLines, AFailedReadIsTheFatalStop100) {
  WriteFile("in.txt", "A\r\n" + std::string(100000, 'b') + "\r\n");
  for (long nth : {1, 2, 30}) {
    EXPECT_EXIT(
        {
          TextReader reader;
          if (!OpenTextForReading(reader, PathOf("in.txt"))) std::exit(1);
          PlanSystemCallFault(SystemCall::Read, nth, EIO);
          ReadRestOfText({4, 1}, reader);
          std::exit(SystemCallsMade(SystemCall::Read) >= nth ? 0 : 2);
        },
        testing::ExitedWithCode(100), "")
        << "read number " << nth;
  }
}

}  // namespace
