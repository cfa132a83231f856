/*
 * Runs the fault search over small map texts and compares the line, message and spans of each
 * finding. Every test builds its text, hands it to Found, which blocks it, reads the model and
 * then searches, and turns the resulting byte spans back into words with Covered. Expectations can
 * thus be read as the marked text rather than as offsets.
 */
#include "map_findings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// End is one past the last byte covered, so equal Start and End give an empty string; a Start
// beyond the text makes substr throw.
std::string Covered(const std::string& text, const MapSpan& span) {
  return text.substr(span.Start, span.End - span.Start);
}

// The findings of a text, from its model read whole (which they refer to),
// the text held in blocks of a few lines.
struct Found {
  Found(const std::string& text, std::size_t headerLines) {
    Bytes.CutBytes = 16;
    SetBlockText(Bytes, text, WorkPlan{});
    Model = ReadMapModel(MachineWorkPlan(), text, headerLines);
    Findings = FindMapFaults({&Bytes, text.size(), ModelLineCount(Model)}, Model);
  }
  BlockText Bytes;
  MapModel Model;
  // Declared last so that it is destroyed before the model it refers to.
  MapFindings Findings;
};

TEST(MapFindings, EachRecordFaultCoversTheFieldAtFault) {
  struct Case {
    std::string Line;
    const char* Message;
    std::string Covered;
  };
  // Spans keep the file's spelling and leave out blanks around a field, while messages may show it
  // changed: qq1ab-1 is reported as QQ1AB-1. Where a comma is missing, the span runs to the end of
  // the line and keeps a leading blank, as in " x".
  const Case cases[] = {
      {"  qq1ab-1 ,JO,1,1,1,(),", "Invalid callsign QQ1AB-1", "qq1ab-1"},
      {"QQ1AB,JO31ABC,1,1,1,(),", "Locator too long", "JO31ABC"},
      {"QQ1AB,JO, x ,1,1,(),", "Type value error", "x"},
      {"QQ1AB,JO,4,1,1,(),", "Wrong type value 4", "4"},
      {"QQ1AB,JO,1,1.2.3,1,(),", "Frequency value error", "1.2.3"},
      {"QQ1AB,JO,1,1,km,(),", "Radius value error", "km"},
      {"QQ1AB,JO,1,1,1, QQ2AB),", "'(' missing", "QQ2AB),"},
      {"QQ1AB,JO,1,1,1,(QQ2AB, x", "')' missing", "(QQ2AB, x"},
      {"QQ1AB,JO,1,1,1,(QQ2AB, qq 3#),", "Invalid Linklist callsign QQ 3", "qq 3#"},
      {"QQ1AB,JO,1,1,1,(),  " + std::string(71, 'c'), "Comment too long", std::string(71, 'c')},
      {"QQ1AB,JO,1,1,1,() x", "',' missing", " x"},
      {"QQ1AB,JO,,1,1,(),", "',' missing", ",1,1,(),"},
      {"QQ1AB", "',' missing", "QQ1AB"},
  };
  for (const Case& test : cases) {
    // The sound line in front takes 20 bytes with its line end, so the tested line is number 1
    // counted from 0, and qq1ab-1 after two blanks covers bytes 22 to 29. Offsets counted from the
    // line's own start would fail.
    const std::string text = "QQ0AA,JO,1,1,1,(),\r\n" + test.Line + "\r\n";
    const Found read(text, 0);
    const MapFindings& found = read.Findings;
    // An assertion, because Findings[0] below needs an element; a failure also ends the remaining
    // cases.
    ASSERT_EQ(found.Findings.size(), 1u) << test.Line;
    const MapFinding& finding = found.Findings[0];
    EXPECT_EQ(finding.Kind, FindingKind::Record) << test.Line;
    EXPECT_EQ(finding.Line, 1u) << test.Line;
    EXPECT_EQ(finding.Message, test.Message) << test.Line;
    EXPECT_EQ(Covered(text, finding.Span), test.Covered) << test.Line;
  }
}

// Each finding: velcheck's line, what is marked there, the span repaired, the message and the related span.
TEST(MapFindings, LinksAreJudgedAmongTheSoundLinesOnVelchecksLine) {
  const std::string text =
      "Title of the map\r\n"                               // 0: a header line, never judged
      "QQ1AB,JO,1,1,1,(QQ2AB#, QQ3AB, QQ4AB, QQ5AB),\r\n"  // 1
      "QQ2AB,JO,1,1,1,(QQ1AB),\r\n"                        // 2: mistyped back
      "QQ3AB,JO,1,1,1,(),\r\n"                             // 3: does not list QQ1AB
      "QQ4AB,JOXXXXXX,1,1,1,(QQ1AB),\r\n"                  // 4: faulty
      "qq1ab,JO,1,1,1,(QQ6AB),\r\n"                        // 5: QQ1AB again, not next to line 1: no double entry
      "QQ6AB,JO,1,1,1,(),\r\n";                            // 6
  const Found read(text, 1);
  const MapFindings& found = read.Findings;
  std::vector<std::string> seen;
  for (const MapFinding& finding : found.Findings)
    seen.push_back(std::to_string(finding.Line) + " " + Covered(text, finding.Shown) + " " +
                   Covered(text, finding.Span) + " " + finding.Message +
                   (finding.Related ? " | " + Covered(text, *finding.Related) : ""));
  // QQ1AB's link faults are velcheck's on its last line, 5; a station without a line stays at its entries.
  const std::vector<std::string> expected = {
      "1 QQ4AB QQ4AB QQ4AB: no entry: its line 5 is faulty | QQ4AB,JOXXXXXX,1,1,1,(QQ1AB),",
      "1 QQ5AB QQ5AB QQ5AB: no entry",
      "2 QQ1AB QQ1AB QQ2AB: wrong linktyp to QQ1AB | QQ2AB#",
      "4 JOXXXXXX JOXXXXXX Locator too long",
      "5 qq1ab QQ2AB# QQ1AB: wrong linktyp to QQ2AB | QQ1AB",
      "5 qq1ab QQ3AB QQ1AB: not in QQ3AB's linklist | QQ3AB,JO,1,1,1,(),",
      "5 QQ6AB QQ6AB QQ1AB: not in QQ6AB's linklist | QQ6AB,JO,1,1,1,(),",
  };
  // Comparing whole vectors also checks the order of the findings.
  EXPECT_EQ(seen, expected);
}

TEST(MapFindings, ADoubleEntryCoversTheCallsignAndComesFirst) {
  // The second line has two faults, so a double entry must not keep its other fields from being
  // judged.
  const std::string text = "QQ1AB,JO,1,1,1,(),\r\nqq1ab ,JO,9,1,1,(),\r\n";
  const Found read(text, 0);
  const MapFindings& found = read.Findings;
  ASSERT_EQ(found.Findings.size(), 2u);
  EXPECT_EQ(found.Findings[0].Kind, FindingKind::DoubleEntry);
  EXPECT_EQ(found.Findings[0].Message, "QQ1AB: double entry");
  EXPECT_EQ(Covered(text, found.Findings[0].Span), "qq1ab");
  EXPECT_EQ(found.Findings[1].Message, "Wrong type value 9");
}

}  // namespace
