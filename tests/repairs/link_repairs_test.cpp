/*
 * Runs PlanRepairs on small texts with headers of different lengths and compares the planned
 * changes, reports and counts with a table. Applied turns the changes into a repaired text and
 * Texts flattens the reports, so that the cases can hold plain strings. Unless the header covers
 * the whole text, the repaired text is the same; the faults and the line credited with the link
 * differ.
 */
#include "link_repairs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Start and Length refer to the original text, so the changes must come in ascending order without
// overlap; otherwise the unsigned `change.Start - copied` would wrap. A Length of 0 inserts:
// "ab()" with "X" at Start 3 gives "ab(X)".
std::string Applied(const std::string& text, const std::vector<ByteChange>& changes) {
  std::string changed;
  std::size_t copied = 0;
  for (const ByteChange& change : changes) {
    changed += text.substr(copied, change.Start - copied) + change.Replacement;
    copied = change.Start + change.Length;
  }
  return changed + text.substr(copied);
}

std::vector<std::string> Texts(const std::vector<ReportedFault>& reports) {
  std::vector<std::string> texts;
  for (const ReportedFault& report : reports) texts.push_back(std::to_string(report.Line) + ": " + report.Message);
  return texts;
}

// A header line that reads as QQ1AB's station line, one that reads as no
// record, then QQ1AB's line (a double entry of the first, were it read) with
// a one-sided link, and QQ2CD's line.
const std::string kTitle = "QQ1AB,JO31AB,1, , ,(QQ2CD),the header's example\r\nLegend\r\n";
const std::string kBody = "QQ1AB,JO31AB,1, , ,(QQ2CD),x\r\nQQ2CD,JO31CD,1, , ,(),y\r\n";
const std::string kBodyFixed = "QQ1AB,JO31AB,1, , ,(QQ2CD),x\r\nQQ2CD,JO31CD,1, , ,(QQ1AB),y\r\n";

TEST(PlanRepairs, LeavesTheHeaderLinesUnreadUnjudgedAndUnchanged) {
  struct Case {
    const char* Name;
    std::size_t HeaderLines;
    std::string Text;
    std::string Repaired;
    std::vector<std::string> Faults;
    // Line numbers include the header: QQ2CD's line is 4 whatever HeaderLines is.
    std::vector<std::string> Notes;
    std::size_t Skipped;
  };
  const Case cases[] = {
      {"no header: the first line is QQ1AB's, the legend faulty and the body's first line a double entry",
       0,
       kTitle + kBody,
       kTitle + kBodyFixed,
       {"2: ',' missing", "3: QQ1AB: double entry"},
       {"4: QQ2CD: added QQ1AB back (line 1 links to QQ2CD)"},
       2},
      {"a header of two lines",
       2,
       kTitle + kBody,
       kTitle + kBodyFixed,
       {},
       {"4: QQ2CD: added QQ1AB back (line 3 links to QQ2CD)"},
       0},
      {"a header of one line: the legend is faulty",
       1,
       kTitle + kBody,
       kTitle + kBodyFixed,
       {"2: ',' missing"},
       {"4: QQ2CD: added QQ1AB back (line 3 links to QQ2CD)"},
       1},
      {"a header of every line and more", 9, kTitle + kBody, kTitle + kBody, {}, {}, 0},
      {"a header that ends in a last line without a line end", 1, "Title", "Title", {}, {}, 0},
  };
  for (const Case& c : cases) {
    RepairOptions options;
    options.HeaderLines = c.HeaderLines;
    const RepairPlan plan = PlanRepairs({1, 1 << 20}, c.Text, options);
    EXPECT_EQ(Applied(c.Text, plan.Changes), c.Repaired) << c.Name;
    EXPECT_EQ(Texts(plan.Faults), c.Faults) << c.Name;
    EXPECT_EQ(Texts(plan.Notes), c.Notes) << c.Name;
    EXPECT_EQ(plan.Counts.SkippedLines, c.Skipped) << c.Name;
    // The table's only repair is one link added back, so a changed text means a count of one.
    EXPECT_EQ(plan.Counts.OneSided, c.Repaired != c.Text ? 1u : 0u) << c.Name;
    // The count stops at the lines present: 9 requested of the four-line text gives 4.
    EXPECT_EQ(plan.Counts.HeaderLines, std::min<std::size_t>(c.HeaderLines, c.Text == "Title" ? 1 : 4)) << c.Name;
  }
}

}  // namespace
