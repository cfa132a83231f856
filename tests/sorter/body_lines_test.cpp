/*
 * Checks that a body prepared in blocks, by one or more workers, gives the same result as reading,
 * normalising and inserting its lines one at a time. OneByOne is the plain reference and InBlocks
 * runs PrepareBody under a given plan; both write the text to the same scratch file and reduce
 * what happens to an Outcome. Two Outcomes are equal when the sorted lines agree or when the same
 * first fault is found in the same line. Random texts and a table of edge cases go through both
 * paths.
 */
#include "body_lines.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bounded_string.hpp"
#include "line_list.hpp"
#include "temp_folder.hpp"
#include "text_file.hpp"
#include "text_lines.hpp"

namespace {

// Either Sorted is filled and Fault is None, or Sorted stays empty and the other fields describe
// the first fault. The defaulted comparison covers all of them, so both paths must leave unused
// fields at the same values.
struct Outcome {
  std::vector<std::string> Sorted;  // when no line is faulty
  BodyFault::Kind Fault = BodyFault::Kind::None;
  std::size_t FaultLine = 0;
  std::string Token;
  bool operator==(const Outcome&) const = default;
};

// Lets a failed comparison print both outcomes in readable form.
std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  out << "fault " << static_cast<int>(outcome.Fault) << " in line " << outcome.FaultLine << " " << outcome.Token
      << "\n";
  for (const std::string& line : outcome.Sorted) out << line << "\n";
  return out;
}

std::vector<std::string> Walked(LineList& list) {
  std::vector<std::string> lines;
  WalkLines(list, [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

class BodyLines : public TempFolder {
 protected:
  // Line by line: read, normalise, insert, as far as the first fault.
  Outcome OneByOne(const std::string& text) {
    WriteFile("map.txt", text);
    TextReader input;
    EXPECT_TRUE(OpenTextForReading(input, PathOf("map.txt")));
    LineList list;
    CreateLineList(list);
    Outcome outcome;
    std::string line;
    for (std::size_t index = 0; !AtEndOfText(input); ++index) {
      // The returned length is tested, not the string. A line of 255 characters passes and one of
      // 256 is a fault, which comes before any look at its callsign group.
      if (ReadTextLine(input, line) > kLineCapacity) {
        outcome = {{}, BodyFault::Kind::LineTooLong, index, {}};
        break;
      }
      const GroupOutcome group = NormaliseCallsignGroup(line);
      if (group.Form != GroupOutcome::Kind::Normalised) {
        const auto kind = group.Form == GroupOutcome::Kind::MissingClosingBracket
                              ? BodyFault::Kind::MissingClosingBracket
                              : BodyFault::Kind::CallsignTooLong;
        outcome = {{}, kind, index, group.Token};
        break;
      }
      InsertLineOrdered(list, line);
    }
    CloseText(input);
    // A fault leaves the lines before it in the list. They are not reported, because InBlocks
    // returns none in that case either.
    if (outcome.Fault == BodyFault::Kind::None) outcome.Sorted = Walked(list);
    return outcome;
  }

  Outcome InBlocks(const std::string& text, const WorkPlan& plan) {
    WriteFile("map.txt", text);
    TextReader input;
    EXPECT_TRUE(OpenTextForReading(input, PathOf("map.txt")));
    LineList list;
    CreateLineList(list);
    // The plan and the text must be in the list before PrepareBody, which gets nothing but the
    // list. The file can be closed by then, as the rest of it has been read into BodyText.
    list.Plan = plan;
    list.BodyText = ReadRestOfText(plan, input);
    CloseText(input);
    const PreparedBody body = PrepareBody(list);
    std::size_t prepared = 0;
    for (std::size_t blockLines : body.BlockLines) prepared += blockLines;
    EXPECT_EQ(prepared, list.Body.size());
    if (body.Fault.Form != BodyFault::Kind::None) {
      EXPECT_EQ(prepared, body.Fault.Line) << "the lines before the fault, and no other";
      return {{}, body.Fault.Form, body.Fault.Line, body.Fault.Token};
    }
    return {Walked(list), BodyFault::Kind::None, 0, {}};
  }
};

// Lines whose keys often agree, in front of or behind the greatest key so far.
std::string BodyText(unsigned seed, int lines, bool withFaults) {
  // The small word lists make equal keys frequent, so a block merge that changed the order of
  // equal lines would show up.
  static const char* const kStarts[] = {"", "-", "+", " ", "#", "  --"};
  static const char* const kWords[] = {"qq1ab", "QQ1AB", "qq1a", "QQ2", "a", "9z", "zz", ""};
  static const char* const kGroups[] = {"", " (qq2, QQ1#)", "(b a)", "()", " (x/1,,y-2) tail (z)", "(@@ q)"};
  // The first lacks its closing bracket; the other two hold a callsign that is too long, the last
  // one behind a sound callsign.
  static const char* const kFaults[] = {" (qq1", " (abcdefghi)", " (ok, QQ123456789#)"};
  // The standard fixes the numbers this generator gives for a seed, so a failing seed can be run
  // again with the same text.
  std::mt19937 random(seed);
  std::string text;
  for (int line = 0; line < lines; ++line) {
    text += kStarts[random() % std::size(kStarts)];
    text += kWords[random() % std::size(kWords)];
    text += random() % 3 == 0 ? " link" : "";
    if (withFaults && random() % 40 == 0) {
      text += kFaults[random() % std::size(kFaults)];
    } else if (withFaults && random() % 60 == 0) {
      // 260 characters exceed the 255 that a line may have.
      text += std::string(260, 'x');
    } else {
      text += kGroups[random() % std::size(kGroups)];
    }
    // About one line in eight ends in a bare CR, so blocks must not be cut at CR LF alone.
    text += random() % 8 == 0 ? "\r" : "\r\n";
  }
  // The unclosed group stands behind a 0x1A byte. If only one of the two paths read on past that
  // byte, it alone would report a fault.
  if (random() % 2 == 0)
    text +=
        "\x1A"
        "qq9 (unclosed\r\n";
  return text;
}

// One worker with large blocks, one worker with the smallest blocks, and several workers with
// small blocks, so that even short texts can be divided.
const WorkPlan kPlans[] = {{1, 1024}, {1, 1}, {3, 1}, {8, 2}, {16, 1}};

TEST_F(BodyLines, BlocksGiveTheLineByLineOrderAndTheFirstFault) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    for (bool withFaults : {false, true}) {
      // The texts grow with the seed, from 6 lines to 240, not counting the tail behind the 0x1A.
      const std::string text = BodyText(seed, static_cast<int>(seed * 6), withFaults);
      const Outcome expected = OneByOne(text);
      for (const WorkPlan& plan : kPlans)
        ASSERT_EQ(InBlocks(text, plan), expected)
            << "seed " << seed << ", " << plan.Workers << " workers, blocks of " << plan.MinBlockItems << "\n"
            << testing::PrintToString(text);
    }
  }
}

TEST_F(BodyLines, EdgeCases) {
  // The 0x1A literal is split from the next one because the letter b is a hex digit and would
  // otherwise join the escape.
  const std::string cases[] = {
      "",
      "\x1A"
      "b\r\na",
      "b\r\na",                                        // no line end at the end
      "b\r\n\r\na\r\n",                                // an empty line
      "b\nx\r\na\r",                                   // an LF inside a line
      std::string(255, 'q') + "\r\n" + "a (q)\r\n",    // the longest line kept
      "a\r\n" + std::string(256, 'q') + "\r\n",        // one character too many
      "b (c, a)\r\nz (q\r\n" + std::string(300, 'q'),  // the first of two faults
  };
  for (const std::string& text : cases) {
    const Outcome expected = OneByOne(text);
    for (const WorkPlan& plan : kPlans) EXPECT_EQ(InBlocks(text, plan), expected) << testing::PrintToString(text);
  }
}

}  // namespace
