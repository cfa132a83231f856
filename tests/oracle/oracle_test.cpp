/*
 * Feeds map-file bytes held in memory to OracleCheck and OracleSort, and console bytes to
 * ScreenRows, then compares error lists, sorted output and console text with literal expectations.
 * The checker tests follow its two stages: a fault in a record keeps the links from being checked,
 * so the header of the error list and LinksChecked show which stage was reached. The sorter tests
 * cover key order, the rewriting of the first callsign group, the header left untouched in front,
 * and the ways a run ends without a target. Small builders at the top produce lines, headers and
 * running counts, and the tests share no changing state. Case tables name the failing row through
 * SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "checker_oracle.hpp"
#include "console_screen.hpp"
#include "sorter_oracle.hpp"

namespace {

// Each line followed by CR LF, as both programs write them and as most map files hold them.
std::string CrLfLines(const std::vector<std::string>& lines) {
  // The last line gets its CR LF too, and an empty vector gives an empty string. Tests that need
  // other line ends or an unfinished last line pass their bytes directly.
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The number is not padded, so as text "L10" sorts before "L2". Tests that expect a sorted order
// have to allow for that.
std::string Numbered(const std::string& prefix, int number) {
  std::string text = prefix;
  text += std::to_string(number);
  return text;
}

// The running count as it goes to the console: Counts(3) is "1\r2\r3\r", where each number
// overwrites the one before on the screen. Counts(0) is empty, which the cases with no input lines
// rely on.
std::string Counts(int last) {
  std::string counts;
  for (int count = 1; count <= last; ++count) counts += std::to_string(count) + "\r";
  return counts;
}

// The record header stands above faults found in the records; the link header appears once the
// records are sound, even with nothing to report. Both contain the file name MAP.TXT, so they fit
// only runs given that name.
const std::string kRecordHeader = "General error list for MAP.TXT\r\n\r\n";
const std::string kLinkHeader = "Linklist error list for MAP.TXT\r\n\r\n";
// Console text ends its lines with "\n" alone, unlike the CR LF of the error lists and the sorted
// files.
const std::string kBanner = "KELDORAN written by ZANDO (QZ0QQQ)\n";

CheckerOracleResult Check(const std::vector<std::string>& lines) {
  return OracleCheck(CrLfLines(lines), "MAP.TXT", "MAP.ERR");
}

// A record with the given link list and nothing else that could be at fault.
std::string Station(const std::string& callsign, const std::string& links) {
  // Station("QQ1AB", "QQ2CD#") gives "QQ1AB,JO31AB,1, , ,(QQ2CD#),". Type 1 is in range, blank
  // frequency and radius are accepted, and the last comma must stay, because a record without it
  // is reported as "',' missing".
  return callsign + ",JO31AB,1, , ,(" + links + "),";
}

// ---------------------------------------------------------------------------------------------------------------
// The checker's records

struct RecordFault {
  std::string Line;
  // Without the line number in front and the CR LF behind, which the test adds.
  std::string Message;
};

// Most rows have a sound partner in the next test just inside the same limit, so a change to a
// limit should be made in both tables.
TEST(OracleCheckRecords, EachFaultyLineGetsItsMessage) {
  // A sound callsign and locator, so the text appended to it starts at the type field and the
  // fault lies there or further right.
  const std::string base = "QQ1AB,JO31AB,";
  // Text that is no number gives "Type value error", while a number outside 1 to 3 gives "Wrong
  // type value" with the field as written but trimmed: " -1 " is named as "-1". A lone "." passes
  // as a number and so falls in the second group. Exponents may be hexadecimal: 1E$40 means 1E64
  // and fails like it. Frequencies are limited in thousandths: 2147483.648 gives 2147483648, one
  // more than a signed 32-bit integer holds.
  const std::vector<RecordFault> cases = {
      {"", "',' missing"},
      {"QQ1AB", "',' missing"},
      {",JO31AB,2, , ,(),", "',' missing"},
      {"QQ1AB,,2, , ,(),", "',' missing"},
      {"QQ1AB,JO31AB,,1,1,(),", "',' missing"},
      {"QQ1AB,JO31AB,2,, ,(),", "',' missing"},
      {"QQ1AB,JO31AB,2, ,,(),", "',' missing"},
      {"QQ1AB,JO31AB,2, , ,(QQ1AB)", "',' missing"},
      {"QQ1AB,JO31AB,2, , ,(QQ1AB) note", "',' missing"},
      {"QQ1AB-1,JO31AB,2, , ,(),", "Invalid callsign QQ1AB-1"},
      {"qq1ab x,JO31AB,2, , ,(),", "Invalid callsign QQ1AB X"},
      {"qq1ab\t,JO31AB,2, , ,(),", "Invalid callsign QQ1AB\t"},
      {"A-" + std::string(200, 'b') + ",JO31AB,2, , ,(),", "Invalid callsign A-" + std::string(200, 'B')},
      {"QQ1AB,JO31ABC,2, , ,(),", "Locator too long"},
      {"QQ1AB, JO 31 A ,2, , ,(),", "Locator too long"},
      {base + " ,1,1,(),", "Type value error"},
      {base + "3 km, , ,(),", "Type value error"},
      {base + "1.2.3, , ,(),", "Type value error"},
      {base + "1E, , ,(),", "Type value error"},
      {base + "1E+, , ,(),", "Type value error"},
      {base + "1E$, , ,(),", "Type value error"},
      {base + "1E64, , ,(),", "Type value error"},
      {base + "1E-64, , ,(),", "Type value error"},
      {base + "1E$40, , ,(),", "Type value error"},
      {base + "+, , ,(),", "Type value error"},
      {base + "-, , ,(),", "Type value error"},
      {base + "e1, , ,(),", "Type value error"},
      {base + "$2, , ,(),", "Type value error"},
      {base + "2\t, , ,(),", "Type value error"},
      {base + "1 E1, , ,(),", "Type value error"},
      {base + "0.9, , ,(),", "Wrong type value 0.9"},
      {base + "3.01, , ,(),", "Wrong type value 3.01"},
      {base + "4, , ,(),", "Wrong type value 4"},
      {base + " -1 , , ,(),", "Wrong type value -1"},
      {base + "., , ,(),", "Wrong type value ."},
      {base + "2.5e-1, , ,(),", "Wrong type value 2.5e-1"},
      {base + "1E1, , ,(),", "Wrong type value 1E1"},
      {base + "2,abc, ,(),", "Frequency value error"},
      {base + "2,144.8 MHz, ,(),", "Frequency value error"},
      {base + "2,2147483.648, ,(),", "Frequency value error"},
      {base + "2,-2147483.649, ,(),", "Frequency value error"},
      {base + "2,1E63, ,(),", "Frequency value error"},
      {base + "2, ,x,(),", "Radius value error"},
      {base + "2, ,65536,(),", "Radius value error"},
      {base + "2, ,-1,(),", "Radius value error"},
      {base + "2, ,1E5,(),", "Radius value error"},
      {base + "2, ,1E63,(),", "Radius value error"},
      {base + "2, , ,", "'(' missing"},
      {base + "2, , ,   ", "'(' missing"},
      {base + "2, , ,x(QQ1AB),", "'(' missing"},
      {base + "2, , ,(QQ2CD", "')' missing"},
      {base + "2, , ,(", "')' missing"},
      {base + "2, , ,(QQ2CD #),", "Invalid Linklist callsign QQ2CD "},
      {base + "2, , ,(QQ2CD-1),", "Invalid Linklist callsign QQ2CD-1"},
      {base + "2, , ,(qq2cd-1#),", "Invalid Linklist callsign QQ2CD-1"},
      {base + "2, , ,(QQ2CD##),", "Invalid Linklist callsign QQ2CD#"},
      {base + "2, , ,(QQ1AB, qq2cd*),", "Invalid Linklist callsign QQ2CD*"},
      {base + "2, , ,()," + std::string(71, 'c'), "Comment too long"},
  };
  for (const RecordFault& fault : cases) {
    SCOPED_TRACE(fault.Line);
    // The line is the only one in the map, hence the fixed "   1: " in the expected list.
    CheckerOracleResult result = Check({fault.Line});
    // The whole list is compared, so a second message would fail the test. "(QQ2CD" lacks the
    // final ',' as well as the ')', yet only the missing ')' is reported.
    EXPECT_EQ(result.ErrorList, kRecordHeader + "   1: " + fault.Message + "\r\n");
    EXPECT_EQ(result.ErrorCount, 1);
    // A single record fault is enough to keep the links from being checked.
    EXPECT_FALSE(result.LinksChecked);
  }
}

TEST(OracleCheckRecords, SoundLinesPassToTheLinkPhase) {
  // The limits from the accepted side. A radius loses its fraction before the range check, so -0.5
  // and 65535.9 pass while -1 and 65536 do not. A locator may have 6 characters with inner blanks
  // and tabs counted: "jo 3\t1" has exactly 6. A comment may have 70. The lists naming QQ2CD,
  // which has no record, raise nothing because an empty element before it ends the list.
  // QQ1ABCDEFGH and QQ1ABCDEXY agree in their first 8 characters, so that link is a station's link
  // to itself.
  const std::vector<std::string> cases = {
      "QQ1AB,JO31AB,2,438.125,25,(),Relay north",
      "QQ1AB,JO31AB,2,438.125,25,(QQ1AB),Relay north",
      "#QQ1AB,JO31AB,2, , ,(),",
      "   #QQ1AB,JO31AB,2, , ,(),",
      "  QQ1AB , JO31AB , 2 , 1 , 1 , ( QQ1AB ) , note  ",
      "QQ1AB, ,2, , ,(),",
      "QQ1AB,jo 3\t1,2, , ,(),",
      "QQ1AB,JO31AB,1, , ,(),",
      "QQ1AB,JO31AB,3, , ,(),",
      "QQ1AB,JO31AB,2.99, , ,(),",
      "QQ1AB,JO31AB,3.0, , ,(),",
      "QQ1AB,JO31AB,3., , ,(),",
      "QQ1AB,JO31AB,+2, , ,(),",
      "QQ1AB,JO31AB,30E-1, , ,(),",
      "QQ1AB,JO31AB,.3e+1, , ,(),",
      "QQ1AB,JO31AB,2E$0, , ,(),",
      "QQ1AB,JO31AB,0.3E$1, , ,(),",
      "QQ1AB,JO31AB,2,2147483.647, ,(),",
      "QQ1AB,JO31AB,2,-2147483.648, ,(),",
      "QQ1AB,JO31AB,2,-2,-0.5,(),",
      "QQ1AB,JO31AB,2,.,0,(),",
      "QQ1AB,JO31AB,2,-.,65535,(),",
      "QQ1AB,JO31AB,2,1E3,65535.9,(),",
      "QQ1AB,JO31AB,2,1e-$3F,6.5535E4,(),",
      "QQ1AB,JO31AB,2, , ,()," + std::string(70, 'c'),
      "QQ1AB,JO31AB,2, , ,(),a, b) c",
      "QQ1AB,JO31AB,2, , ,()  ,",
      "QQ1AB,JO31AB,2, , ,(QQ1AB) x, note",
      "qq1ab,JO31AB,2, , ,(QQ1AB!),",
      "QQ1ABCDEFGH,JO31AB,2, , ,(QQ1ABCDEXY),",
      "QQ1AB,JO31AB,2, , ,(,QQ2CD),",
      "QQ1AB,JO31AB,2, , ,( ,QQ2CD),",
      "QQ1AB,JO31AB,2, , ,(QQ1AB,,QQ2CD),",
      "QQ1AB,JO31AB,2, , ,(QQ1AB,),",
  };
  for (const std::string& line : cases) {
    SCOPED_TRACE(line);
    CheckerOracleResult result = Check({line});
    // The header alone: these rows must be free of link faults too, so a link added here must lead
    // back to the station itself or stand behind an empty element.
    EXPECT_EQ(result.ErrorList, kLinkHeader);
    EXPECT_EQ(result.ErrorCount, 0);
    EXPECT_TRUE(result.LinksChecked);
  }
}

// A small map and what the checker says about it, used for double entries and for links.
struct MapCase {
  std::string Name;
  std::vector<std::string> Lines;
  // The complete list in the order of output, without header or CR LF; empty when the map is
  // sound.
  std::vector<std::string> Reports;
};

TEST(OracleCheckRecords, DoubleEntriesAreConsecutiveLinesOfOneStation) {
  const std::vector<MapCase> cases = {
      {"second line also faulty further on",
       {Station("QQ1AB", ""), "QQ1AB,JO31AB,1, , ,()"},
       {"   2: QQ1AB: double entry", "   2: ',' missing"}},
      {"same first 8 characters",
       {Station("QQ1ABCDEX", ""), Station("qq1abcdey", "")},
       {"   2: QQ1ABCDEY: double entry"}},
      {"a line failing at its callsign hides nothing",
       {Station("QQ1AB", ""), Station("QQ1AB-1", ""), Station("QQ1AB", "")},
       {"   2: Invalid callsign QQ1AB-1", "   3: QQ1AB: double entry"}},
      {"a line failing after its callsign still counts",
       {"QQ1AB,JO31ABC,1, , ,(),", Station("QQ1AB", "")},
       {"   1: Locator too long", "   2: QQ1AB: double entry"}},
      {"leading '#' is dropped first",
       {"#" + Station("QQ1AB", ""), Station("QQ1AB", "")},
       {"   2: QQ1AB: double entry"}},
      {"the empty callsign of the first line equals the empty previous one",
       {"# ,JO31AB,1, , ,(),"},
       {"   1: : double entry"}},
  };
  for (const MapCase& map : cases) {
    SCOPED_TRACE(map.Name);
    CheckerOracleResult result = Check(map.Lines);
    EXPECT_EQ(result.ErrorList, kRecordHeader + CrLfLines(map.Reports));
    EXPECT_EQ(result.ErrorCount, static_cast<int>(map.Reports.size()));
    EXPECT_FALSE(result.LinksChecked);
  }
}

TEST(OracleCheckRecords, RepeatedStationFurtherApartAddsToTheStation) {
  // Its links are appended and its line number becomes the later line's.
  CheckerOracleResult result = Check({Station("QQ1AA", "QQ1BB"), Station("QQ1BB", ""), Station("QQ1AA", "")});
  EXPECT_EQ(result.ErrorList, kLinkHeader + "   3: QQ1AA: not in QQ1BB's linklist\r\n");
  EXPECT_EQ(result.ErrorCount, 1);
}

// ---------------------------------------------------------------------------------------------------------------
// The checker's lines

TEST(OracleCheckLines, LineEndsAndTheEndOfInput) {
  struct Case {
    std::string Bytes;
    // How many lines the checker must find, which is also the number of faults.
    int Lines;
  };
  // Every line here is a faulty record, so the number of faults is the number of lines read.
  const std::vector<Case> cases = {
      {"", 0},           {"x", 1},
      {"x\r\n", 1},      {"x\r", 1},
      {"x\ry", 2},       {"x\r\ny", 2},
      {"x\ny\n", 1},     {"\n", 1},
      {"\r\n\r\n", 2},   {"\r\r\n", 2},
      {"\x1a", 0},       {"x\x1ay\r\n", 1},
      {"x\r\n\x1ay", 1}, {"x\r\x1a\ny\r\n", 1},
      {"   \r\n", 1},
  };
  // CR ends a line and an LF right after it is skipped, but an LF elsewhere does not end one:
  // "x\ny\n" is a single line, while "\r\r\n" is two. Character 26 ends the input wherever it
  // stands, and text already read in front of it still counts as a line.
  for (const Case& input : cases) {
    // PrintToString escapes the control characters, so the trace of a failing case stays readable.
    SCOPED_TRACE(testing::PrintToString(input.Bytes));
    CheckerOracleResult result = OracleCheck(input.Bytes, "MAP.TXT", "MAP.ERR");
    std::string summary = std::to_string(input.Lines) + " records in " + std::to_string(input.Lines) + " lines\n";
    // The counts must stand directly in front of the summary. For 0 lines Counts is empty and only
    // "0 records in 0 lines" is looked for.
    EXPECT_NE(result.Console.find(Counts(input.Lines) + summary), std::string::npos) << result.Console;
    EXPECT_EQ(result.ErrorCount, input.Lines);
  }
}

TEST(OracleCheckLines, OnlyTheFirst255CharactersOfALineAreRead) {
  // The ',' before the comment is the 256th character: cut away. One character less and it is read.
  const std::string cutAway = "QQ1AA,JO,1, , ,()" + std::string(238, 'x') + ",";
  // The fixed part up to "()" has 17 characters, so 17 + 237 + 1 gives 255. The filler stands
  // between ')' and ',' and therefore does not count as comment, where more than 70 characters
  // would be a fault.
  const std::string kept = "QQ1AA,JO,1, , ,()" + std::string(237, 'x') + ",";
  ASSERT_EQ(cutAway.size(), 256u);

  CheckerOracleResult cut = Check({cutAway, "QQ1BB"});
  EXPECT_EQ(cut.ErrorList, kRecordHeader + "   1: ',' missing\r\n   2: ',' missing\r\n");
  EXPECT_NE(cut.Console.find("2 records in 2 lines\n"), std::string::npos);

  CheckerOracleResult whole = Check({kept, "QQ1BB"});
  EXPECT_EQ(whole.ErrorList, kRecordHeader + "   2: ',' missing\r\n");
}

TEST(OracleCheckLines, LineNumbersOfFiveDigitsWidenTheField) {
  // Round brackets matter here: they make 10001 copies of "x". That gives two numbers of five
  // digits after 9999.
  std::vector<std::string> lines(10001, "x");
  CheckerOracleResult result = Check(lines);
  EXPECT_EQ(result.ErrorCount, 10001);
  EXPECT_TRUE(result.ErrorList.starts_with(kRecordHeader + "   1: ',' missing\r\n   2: ',' missing\r\n"));
  // Numbers are right-aligned in four places, so 9999 fills the field and 10000 makes it wider
  // instead of being cut. The leading "\r\n" proves that no blank stands before 9999.
  EXPECT_NE(result.ErrorList.find("\r\n9999: ',' missing\r\n10000: ',' missing\r\n10001: ',' missing\r\n"),
            std::string::npos);
}

// ---------------------------------------------------------------------------------------------------------------
// The checker's console

TEST(OracleCheckConsole, EmptyMapFile) {
  CheckerOracleResult result = OracleCheck("", "MAP.TXT", "MAP.ERR");
  // With no lines there is no running count, so the summary follows the first line at once. The
  // link stage still runs and leaves its header in the error list.
  EXPECT_EQ(result.Console, "Processing MAP.TXT\n0 records in 0 lines\nNo errors found\n");
  EXPECT_EQ(result.ErrorList, kLinkHeader);
  EXPECT_TRUE(result.LinksChecked);
  EXPECT_EQ(result.ErrorCount, 0);
}

TEST(OracleCheckConsole, RecordFaultsOnTwoOfTwelveLines) {
  std::vector<std::string> lines;
  for (int number = 1; number <= 12; ++number) lines.push_back(Station(Numbered("QQ", number), ""));
  lines[4] = "QQ5,JO31AB,9, , ,(),";
  lines[7] = "QQ7,JO31ABC,1, , ,(),";
  CheckerOracleResult result = Check(lines);
  EXPECT_EQ(result.Console, "Processing MAP.TXT\n" + Counts(12) +
                                "12 records in 12 lines\n3 errors found\n  (See MAP.ERR for Details)\n");
  EXPECT_EQ(result.ErrorList,
            kRecordHeader + "   5: Wrong type value 9\r\n   8: QQ7: double entry\r\n   8: Locator too long\r\n");
  EXPECT_EQ(result.ErrorCount, 3);
  EXPECT_FALSE(result.LinksChecked);
}

TEST(OracleCheckConsole, SoundRecordsWithFaultyLinks) {
  const std::string map =
      "QQ1AB,JO31AB,2,438.125,25,(QQ2CD#,QQ3EF),Relay north\r\n"
      "QQ2CD,JO31CD,1,144.800,10,(QQ1AB),Hilltop\r\n"
      "QQ3EF,JO32EF,3, , ,(QQ4XX),\r\n";
  // File names other than those in Check show that the console and the error list take them from
  // the arguments.
  CheckerOracleResult result = OracleCheck(map, "LINKS.TXT", "LINKS.ERR");
  EXPECT_EQ(result.Console,
            "Processing LINKS.TXT\n1\r2\r3\r3 records in 3 lines\n4 linklist errors found\n"
            "  (See LINKS.ERR for Details)\n");
  // QQ1AB marks its link to QQ2CD with '#' and QQ2CD's link back has no mark, so both ends are
  // reported. QQ3EF does not list QQ1AB. QQ4XX has no record and therefore no line, hence the 0,
  // and it comes last because the order follows the callsigns.
  EXPECT_EQ(result.ErrorList,
            "Linklist error list for LINKS.TXT\r\n\r\n"
            "   1: QQ1AB: wrong linktyp to QQ2CD\r\n"
            "   1: QQ1AB: not in QQ3EF's linklist\r\n"
            "   2: QQ2CD: wrong linktyp to QQ1AB\r\n"
            "   0: QQ4XX: no entry\r\n");
  EXPECT_TRUE(result.LinksChecked);
  EXPECT_EQ(result.ErrorCount, 4);
}

TEST(OracleCheckConsole, SoundMapFile) {
  // The '#' stands at both ends of one link and at neither end of the other, so the types agree.
  CheckerOracleResult result = Check({
      "QQ1AB,JO31AB,2,438.125,25,(QQ2CD#,QQ3EF),Relay north",
      "QQ2CD,JO31CD,1,144.800,10,(QQ1AB#),Hilltop, east side",
      "QQ3EF,JO32EF,3, , ,(QQ1AB),",
  });
  EXPECT_EQ(result.Console, "Processing MAP.TXT\n1\r2\r3\r3 records in 3 lines\nNo errors found\n");
  EXPECT_EQ(result.ErrorList, kLinkHeader);
}

// ---------------------------------------------------------------------------------------------------------------
// The checker's link phase

TEST(OracleCheckLinks, EveryLinkMustBeMutualAndOfOneType) {
  // Stations are taken in callsign order and their links in list order, and each link is compared
  // with the first entry leading back. With QQ1AA listing "QQ1BB#,QQ1BB$" and QQ1BB listing
  // "QQ1AA#", the '#' agrees and the '$' does not, which gives one report. A station linking to
  // itself is compared with its own first entry, so a single self-link cannot disagree. A station
  // without a record is reported once, however often it is named, and the station naming it gets
  // no message of its own.
  const std::vector<MapCase> cases = {
      {"types differ: reported from both ends",
       {Station("QQ1AA", "QQ1BB#"), Station("QQ1BB", "QQ1AA")},
       {"   1: QQ1AA: wrong linktyp to QQ1BB", "   2: QQ1BB: wrong linktyp to QQ1AA"}},
      {"one-sided link", {Station("QQ1AA", "QQ1BB"), Station("QQ1BB", "")}, {"   1: QQ1AA: not in QQ1BB's linklist"}},
      {"one-sided link listed twice",
       {Station("QQ1AA", "QQ1BB,QQ1BB"), Station("QQ1BB", "")},
       {"   1: QQ1AA: not in QQ1BB's linklist", "   1: QQ1AA: not in QQ1BB's linklist"}},
      {"undefined station", {Station("QQ1AA", "QQ1XX")}, {"   0: QQ1XX: no entry"}},
      {"undefined station named twice",
       {Station("QQ1AA", "QQ1XX"), Station("QQ1BB", "QQ1XX")},
       {"   0: QQ1XX: no entry"}},
      {"each entry against the first entry back",
       {Station("QQ1AA", "QQ1BB#,QQ1BB$"), Station("QQ1BB", "QQ1AA#")},
       {"   1: QQ1AA: wrong linktyp to QQ1BB"}},
      {"reports in callsign order, not line order",
       {Station("QQ1BB", "QQ1AA$,QQ1AA#"), Station("QQ1AA", "QQ1BB#")},
       {"   2: QQ1AA: wrong linktyp to QQ1BB", "   1: QQ1BB: wrong linktyp to QQ1AA"}},
      {"single self-link", {Station("QQ1AA", "QQ1AA$")}, {}},
      {"second self-link of another type", {Station("QQ1AA", "QQ1AA#,QQ1AA")}, {"   1: QQ1AA: wrong linktyp to QQ1AA"}},
      {"blank element names the empty callsign", {Station("QQ1AA", "QQ1AA, ,QQ1AA")}, {"   0: : no entry"}},
      {"empty element ends the list", {Station("QQ1AA", "QQ1BB,,QQ1CC"), Station("QQ1BB", "QQ1AA")}, {}},
      {"digits sort before letters",
       {Station("A", "9ZZ"), Station("QQ1AB", "QQ1A")},
       {"   0: 9ZZ: no entry", "   0: QQ1A: no entry"}},
      {"first 8 characters name the station", {Station("QQ1ABCDEX", "QQ2"), Station("QQ2", "QQ1ABCDEY")}, {}},
  };
  for (const MapCase& map : cases) {
    SCOPED_TRACE(map.Name);
    CheckerOracleResult result = Check(map.Lines);
    // An empty Reports leaves just the header, which is how the sound maps are expressed.
    EXPECT_EQ(result.ErrorList, kLinkHeader + CrLfLines(map.Reports));
    EXPECT_EQ(result.ErrorCount, static_cast<int>(map.Reports.size()));
    EXPECT_TRUE(result.LinksChecked);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// The sorter's order

SorterOracleResult SortWhole(const std::vector<std::string>& lines) {
  // With the source as the only argument there is no header, so the lines are all sorted, and the
  // target is the source itself.
  return OracleSort({"MAP.TXT"}, CrLfLines(lines));
}

// Source lines and the lines expected in the target, used for the order of lines and for the
// callsign groups.
struct SortCase {
  std::string Name;
  std::vector<std::string> Lines;
  std::vector<std::string> Sorted;
};

TEST(OracleSortOrder, BodyLinesStandInKeyOrder) {
  // The longest line the sorter accepts, with nothing in it that could start a key, so its key is
  // empty and it goes to the front.
  const std::string noKey(255, '-');
  // The key runs from the first letter or digit, with the first word in capitals. A line whose key
  // equals a stored one goes in front of it, unless that key is the greatest so far, in which case
  // the line is appended. So after "B 1" and " A 1" the line "#A 1" lands before " A 1", but after
  // "A 1" alone it lands behind. Codes compare unsigned: \x82 is 130 and follows 'Z' at 90,
  // whereas as a signed value it would come first.
  const std::vector<SortCase> cases = {
      {"plain order", {"QQ0C", "QQ0A", "QQ0B"}, {"QQ0A", "QQ0B", "QQ0C"}},
      {"first word in capitals, leading blanks kept", {"  qq0abc-2 link"}, {"  QQ0ABC-2 link"}},
      {"key from the first letter or digit", {"QQ0B", "#qq0abc"}, {"#QQ0ABC", "QQ0B"}},
      {"blank before letter, prefix first", {"QQ0AB", "QQ0A X", "QQ0A"}, {"QQ0A", "QQ0A X", "QQ0AB"}},
      {"equal key not greatest goes first", {"B 1", " A 1", "#A 1"}, {"#A 1", " A 1", "B 1"}},
      {"equal greatest key is appended", {"A 1", "#A 1"}, {"A 1", "#A 1"}},
      {"first word only in capitals", {"qq0b x", "QQ0B Y"}, {"QQ0B Y", "QQ0B x"}},
      {"capitals before small letters", {"X-a", "X-B"}, {"X-B", "X-a"}},
      {"letter case of the first word does not count", {"qq0b", "QQ0C", "qq0a"}, {"QQ0A", "QQ0B", "QQ0C"}},
      {"empty key, then digits, then capitals", {"b", "B", "1", " "}, {" ", "1", "B", "B"}},
      {"unsigned character codes", {"A\x82", "AZ"}, {"AZ", "A\x82"}},
      {"blank line after a key goes first", {"QQ0A", ""}, {"", "QQ0A"}},
      {"empty keys appended while no key is stored", {"-", "--"}, {"-", "--"}},
      {"later empty keys in reverse order at the front", {"-", "QQ0A", "--", "---"}, {"---", "--", "-", "QQ0A"}},
      {"255 characters without a letter or digit", {"QQ0A", noKey}, {noKey, "QQ0A"}},
  };
  for (const SortCase& sort : cases) {
    SCOPED_TRACE(sort.Name);
    SorterOracleResult result = SortWhole(sort.Lines);
    // Comparing with a missing target fails too, so this also proves that something was written.
    EXPECT_EQ(result.Target, CrLfLines(sort.Sorted));
    EXPECT_FALSE(result.AsksToSaveAnyway);
    EXPECT_FALSE(result.ShowsHelp);
  }
}

TEST(OracleSortOrder, NothingIsInsertedBeforeTheHeader) {
  SorterOracleResult result = OracleSort({"MAP.TXT", "3"}, CrLfLines({"zz", "(qq0b qq0a)", "qq0a", "B", "A"}));
  // "A" has a smaller key than "zz" but stops behind the third line. The group and the small
  // letters in the header stay as they are.
  EXPECT_EQ(result.Target, CrLfLines({"zz", "(qq0b qq0a)", "qq0a", "A", "B"}));
}

// The bytes from the first character 26 on are not read, and are written
// back behind the sorted lines as they were.
TEST(OracleSortOrder, SourceLinesAsTheSorterReadsThem) {
  struct Case {
    std::string Bytes;
    std::vector<std::string> Sorted;
    // What follows the sorted lines byte for byte, beginning with character 26 itself.
    std::string Rest;
  };
  // A last line without a line end gets CR LF in the target. An LF inside a line stays there and
  // ends the first word, so "b\nx" becomes "B\nx". One literal is split after \x1a because the
  // following C would otherwise be read as a further hexadecimal digit.
  const std::vector<Case> cases = {
      {"B\r\nA", {"A", "B"}, ""},
      {"B\rA\r", {"A", "B"}, ""},
      {"B\r\nA\r\n\x1a"
       "C\r\n",
       {"A", "B"},
       "\x1a"
       "C\r\n"},
      {"B\x1a\r\nA", {"B"}, "\x1a\r\nA"},
      {"b\nx\r\na", {"A", "B\nx"}, ""},
      {"\r\r\n", {"", ""}, ""},
      {"", {}, ""},
  };
  for (const Case& input : cases) {
    SCOPED_TRACE(testing::PrintToString(input.Bytes));
    EXPECT_EQ(OracleSort({"MAP.TXT"}, input.Bytes).Target, CrLfLines(input.Sorted) + input.Rest);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// The sorter's callsign groups

TEST(OracleSortGroups, FirstGroupIsSortedUpcasedAndJoined) {
  // The group reaches from the first '(' to the next ')'. Marks such as '-', '#', '@', '/' and '!'
  // belong to a callsign, while blank, ',', ';', '.', '(' and \x82 separate. A callsign may have 8
  // letters and digits, with marks not counted, and is then cut to 13 characters: "abcdefgh!!!!!!"
  // has 14 and loses its last mark. Pieces made of marks alone are dropped, so a group can end up
  // empty.
  const std::vector<SortCase> cases = {
      {"whole record",
       {"  qq1ab,JO31AB,2,438.125,25,(qq3ef, QQ2CD#),Relay north"},
       {"  QQ1AB,JO31AB,2,438.125,25,(QQ2CD#,QQ3EF),Relay north"}},
      {"comma and blank", {"QQ1AB,x,(qq0b, qq0a),c"}, {"QQ1AB,x,(QQ0A,QQ0B),c"}},
      {"blank alone", {"Q (qq0a qq0b)"}, {"Q (QQ0A,QQ0B)"}},
      {"any other character separates", {"Q (qq0b;qq0a.qq0d(qq0c\x82qq0e)"}, {"Q (QQ0A,QQ0B,QQ0C,QQ0D,QQ0E)"}},
      {"marks stay, prefix first", {"Q (qq0a-1@, qq0a)"}, {"Q (QQ0A,QQ0A-1@)"}},
      {"marks before a callsign stay", {"Q (qq0b, #qq0a)"}, {"Q (#QQ0A,QQ0B)"}},
      {"marks alone vanish", {"Q (--, qq0a)"}, {"Q (QQ0A)"}},
      {"duplicates remain", {"Q (qq0a, QQ0A)"}, {"Q (QQ0A,QQ0A)"}},
      {"digits before letters", {"Q (QQ0, 9QQ)"}, {"Q (9QQ,QQ0)"}},
      {"empty group", {"Q ()"}, {"Q ()"}},
      {"separators only", {"Q ( , ;-- )"}, {"Q ()"}},
      {"8 letters and digits with marks", {"Q (ab-cd/ef@gh#)"}, {"Q (AB-CD/EF@GH#)"}},
      {"cut to 13 characters", {"Q (abcdefgh!!!!!!)"}, {"Q (ABCDEFGH!!!!!)"}},
      {"second group untouched", {"x (qq0b,qq0a) (qq0d,qq0c)"}, {"X (QQ0A,QQ0B) (qq0d,qq0c)"}},
      {"no '(' at all", {"QQ0A ) b"}, {"QQ0A ) b"}},
      {"')' before the '(' does not count", {"q ) (b a)"}, {"Q ) (A,B)"}},
      {"text around the group as written", {"QQ1AB,Jo31ab,(qq0a),Relay North"}, {"QQ1AB,Jo31ab,(QQ0A),Relay North"}},
      {"group inside the first word", {"qq(b a)"}, {"QQ(A,B)"}},
  };
  for (const SortCase& sort : cases) {
    SCOPED_TRACE(sort.Name);
    EXPECT_EQ(SortWhole(sort.Lines).Target, CrLfLines(sort.Sorted));
  }
}

TEST(OracleSortGroups, EveryCallsignOfALargeGroupIsKept) {
  // 60 callsigns, more than a group was once meant to hold, read in descending order.
  std::string group;
  std::vector<std::string> calls;
  for (int number = 59; number >= 0; --number) {
    // The blank after the last callsign adds no empty piece. The finished line has 234 characters,
    // so the group cannot grow much before the limit of 255 stops the run.
    group += Numbered("q", number) + " ";
    calls.push_back(Numbered("Q", number));
  }
  // Order as text, as in the sorter: Q1, Q10, Q11 and so on stand before Q2.
  std::sort(calls.begin(), calls.end());
  std::string joined;
  for (const std::string& call : calls) joined += (joined.empty() ? "" : ",") + call;
  EXPECT_EQ(SortWhole({"X (" + group + ")"}).Target, CrLfLines({"X (" + joined + ")"}));
}

TEST(OracleSortGroups, FaultyGroupsEndTheRunWithAMessage) {
  struct Case {
    std::string Name;
    std::string Line;
    std::string Message;
  };
  // The closing bracket is looked for before the pieces are measured, so an open group with an
  // overlong callsign reports the bracket. An overlong piece is named with its marks and in its
  // own letter case, shortened to 30 characters and not to the 13 of a sound callsign.
  const std::vector<Case> cases = {
      {"9 letters and digits", "QQ1AB,x,(qq0a, abcdefghi, qq0b)", "Zu langes Rufzeichen \"abcdefghi\" in Zeile 3!"},
      {"named as written", "Q (AbCdEfGhI)", "Zu langes Rufzeichen \"AbCdEfGhI\" in Zeile 3!"},
      {"marks belong to the piece", "Q (ab-cd-ef-gh-, abcdefghi-)", "Zu langes Rufzeichen \"abcdefghi-\" in Zeile 3!"},
      {"first overlong piece named", "Q (abcdefghij, klmnopqrs)", "Zu langes Rufzeichen \"abcdefghij\" in Zeile 3!"},
      {"at most 30 characters named", "Q (" + std::string(35, 'k') + ")",
       "Zu langes Rufzeichen \"" + std::string(30, 'k') + "\" in Zeile 3!"},
      {"no ')'", "QQ0A (qq0b", "Fehlende Klammer-Zu in Zeile 3!"},
      {"')' only before the '('", "QQ0A ) x (qq0b", "Fehlende Klammer-Zu in Zeile 3!"},
      {"missing ')' found before the pieces", "QQ0A (abcdefghi", "Fehlende Klammer-Zu in Zeile 3!"},
  };
  for (const Case& fault : cases) {
    SCOPED_TRACE(fault.Name);
    // The faulty line is the third. The line behind it is faulty as well, and the counts ending at
    // 3 show that the run stops before reaching it.
    SorterOracleResult result = SortWhole({"QQ0B", "QQ0A", fault.Line, "QQ0C (abc"});
    EXPECT_EQ(result.Console, kBanner + "1\r2\r3\r" + fault.Message + "\n");
    // A fault leaves no target at all, not even the lines sorted so far.
    EXPECT_EQ(result.Target, std::nullopt);
    EXPECT_FALSE(result.AsksToSaveAnyway);
    EXPECT_FALSE(result.ShowsHelp);
  }
}

TEST(OracleSortGroups, MessageStandsAtTheStartOfTheCountsRow) {
  std::vector<std::string> lines(16, "QQ0A");
  lines.push_back("QQ1AB,x,(qq0a, abcdefghi, qq0b)");
  SorterOracleResult result = SortWhole(lines);
  EXPECT_EQ(result.Console, kBanner + Counts(17) + "Zu langes Rufzeichen \"abcdefghi\" in Zeile 17!\n");
  // The last count ends with "\r", so the message starts in column 1 and covers the "17". This is
  // why row 1 holds nothing but the message and row 2 is empty.
  std::vector<std::string> rows = ScreenRows(result.Console);
  EXPECT_EQ(rows[0], "KELDORAN written by ZANDO (QZ0QQQ)");
  EXPECT_EQ(rows[1], "Zu langes Rufzeichen \"abcdefghi\" in Zeile 17!");
  EXPECT_EQ(rows[2], "");
}

TEST(OracleSortGroups, HeaderLinesAreNotRewritten) {
  // The first two lines would each end the run for want of a ')' if they were in the body. As
  // header lines they pass, and only the third has its group sorted.
  SorterOracleResult result = OracleSort({"MAP.TXT", "2"}, CrLfLines({"(abcdefghi", "x (b a", "(qq0b qq0a)"}));
  EXPECT_EQ(result.Target, CrLfLines({"(abcdefghi", "x (b a", "(QQ0A,QQ0B)"}));
}

// ---------------------------------------------------------------------------------------------------------------
// The sorter's overlong lines

TEST(OracleSortLongLines, ALineOfMoreThan255CharactersStopsTheRun) {
  struct Case {
    std::string Name;
    std::vector<std::string> Arguments;
    std::string Console;
  };
  const std::string source = CrLfLines({"QQ0B", std::string(256, 'x'), "QQ0A"});
  // The count stops at 1 because the overlong line is refused before it is counted, whereas a line
  // with a faulty group has been counted already. Header lines are held to the same limit as the
  // body.
  const std::vector<Case> cases = {
      {"in the body", {"MAP.TXT"}, kBanner + "1\rZeile 2 ist laenger als 255 Zeichen!\n"},
      {"in a header of line numbers", {"MAP.TXT", "5"}, kBanner + "1\rZeile 2 ist laenger als 255 Zeichen!\n"},
      {"in a header up to a word",
       {"MAP.TXT", "OUT", "\"none\""},
       kBanner + "1\rZeile 2 ist laenger als 255 Zeichen!\n"},
  };
  for (const Case& run : cases) {
    SCOPED_TRACE(run.Name);
    SorterOracleResult result = OracleSort(run.Arguments, source);
    EXPECT_EQ(result.Console, run.Console);
    EXPECT_EQ(result.Target, std::nullopt);
    EXPECT_FALSE(result.AsksToSaveAnyway);
  }
  // An overlong first line leaves no count in front of the message, and a missing line end makes
  // no difference.
  SorterOracleResult first = OracleSort({"MAP.TXT"}, std::string(300, 'y'));
  EXPECT_EQ(first.Console, kBanner + "Zeile 1 ist laenger als 255 Zeichen!\n");
  EXPECT_EQ(ScreenRows(first.Console)[1], "Zeile 1 ist laenger als 255 Zeichen!");
}

TEST(OracleSortLongLines, ALineOf255CharactersIsSorted) {
  // 5 characters and 250 more make 255, the greatest length accepted.
  const std::string longest = "QQ0B " + std::string(250, 'x');
  SorterOracleResult result = SortWhole({longest, "QQ0A"});
  EXPECT_EQ(result.Target, CrLfLines({"QQ0A", longest}));
}

// ---------------------------------------------------------------------------------------------------------------
// The sorter's command line

struct CommandCase {
  std::vector<std::string> Arguments;
  std::optional<std::vector<std::string>> Written;  // none: nothing written
  // False unless a row sets it, so the rows that expect help stand out.
  bool ShowsHelp = false;
};

TEST(OracleSortCommandLine, ArgumentsChooseTargetAndHeader) {
  const std::vector<std::string> allSorted = {"LINK here", "QQ0A", "QQ0B", "ZZ header"};
  // Two header lines: "link here" keeps its small letters and its place, and only the last two
  // lines are sorted.
  const std::vector<std::string> twoKept = {"zz header", "link here", "QQ0A", "QQ0B"};
  // One header line: "link here" belongs to the body, so its first word is put in capitals.
  const std::vector<std::string> firstKept = {"zz header", "LINK here", "QQ0A", "QQ0B"};
  // A second argument is a start line if it reads as a number, a search word if it is in quotes,
  // and otherwise a target name, so "2x" sorts everything. A third argument must be a number or a
  // quoted word, or the help appears. Hexadecimal values wrap at 32 bits: -$FFFFFFFE is 2, and
  // $FFFFFFFF is -1, which means no header. The header includes the line holding the word, and an
  // empty word is found in the first line. The search respects letter case, so "Link" is never
  // found and nothing is written.
  const std::vector<CommandCase> cases = {
      {{"test"}, allSorted},
      {{"test", "out"}, allSorted},
      {{"test", "2"}, twoKept},
      {{"test", "+2"}, twoKept},
      {{"test", "0002"}, twoKept},
      {{"test", "$2"}, twoKept},
      {{"test", "$000000002"}, twoKept},
      {{"test", "-$FFFFFFFE"}, twoKept},
      {{"test", "0"}, allSorted},
      {{"test", "-5"}, allSorted},
      {{"test", "$FFFFFFFF"}, allSorted},
      {{"test", "\"link\""}, twoKept},
      {{"test", "\"here\""}, twoKept},
      {{"test", "\"\""}, firstKept},
      {{"test", "\""}, firstKept},
      {{"test", "\"link"}, allSorted},
      {{"test", "link\""}, allSorted},
      {{"test", "2147483648"}, allSorted},
      {{"test", "-2147483648"}, allSorted},
      {{"test", "$100000000"}, allSorted},
      {{"test", "$"}, allSorted},
      {{"test", "+"}, allSorted},
      {{"test", "2x"}, allSorted},
      {{"test", ""}, allSorted},
      {{"test", "\"Link\""}, std::nullopt},
      {{"a", "b", "2"}, twoKept},
      {{"a", "b", "\"link\""}, twoKept},
      {{"a", "b", "c"}, std::nullopt, true},
      {{"a", "b", "\"link"}, std::nullopt, true},
      {{"a", "b", "2x"}, std::nullopt, true},
      {{"?x"}, std::nullopt, true},
      {{"?", "test"}, std::nullopt, true},
      {{"?", "a", "b", "c", "d"}, std::nullopt, true},
      {{"a", "b", "c", "d"}, std::nullopt, true},
  };
  const std::string source = CrLfLines({"zz header", "link here", "QQ0B", "QQ0A"});
  for (const CommandCase& command : cases) {
    SCOPED_TRACE(testing::PrintToString(command.Arguments));
    SorterOracleResult result = OracleSort(command.Arguments, source);
    if (command.Written) {
      EXPECT_EQ(result.Target, CrLfLines(*command.Written));
    } else {
      EXPECT_EQ(result.Target, std::nullopt);
    }
    EXPECT_EQ(result.ShowsHelp, command.ShowsHelp);
    EXPECT_FALSE(result.AsksToSaveAnyway);
    if (command.ShowsHelp) {
      // Only the banner: no running count, so the help comes without a line of the source being
      // counted.
      EXPECT_EQ(result.Console, kBanner);
    }
  }
}

TEST(OracleSortCommandLine, HexadecimalStartLine) {
  std::vector<std::string> lines;
  for (int number = 40; number >= 1; --number) lines.push_back(Numbered("L", number));
  // $1F is 31, so the header is L40 down to L10 and the nine lines L9 to L1 are left for sorting.
  // With one digit each, their order as text is also their order as numbers.
  std::vector<std::string> expected(lines.begin(), lines.begin() + 31);
  for (const char* rest : {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9"}) expected.push_back(rest);
  EXPECT_EQ(OracleSort({"test", "$1F"}, CrLfLines(lines)).Target, CrLfLines(expected));
}

// ---------------------------------------------------------------------------------------------------------------
// The sorter's input that ends inside the header

struct UnchangedCase {
  std::string Name;
  std::vector<std::string> Arguments;
  std::vector<std::string> Lines;
  // Whether the sorter asks to save the unchanged data, which it does when the target name differs
  // from the source name.
  bool Asks;
};

TEST(OracleSortUnchanged, InputEndingInTheHeaderIsNotSorted) {
  const std::vector<std::string> four = {"D", "C", "B", "A"};
  const std::vector<UnchangedCase> cases = {
      {"as many lines as the start line, same target", {"m", "4"}, four, false},
      {"more start lines than lines", {"m", "40000"}, four, false},
      {"word never found", {"m", "\"E\""}, four, false},
      {"named target equal to the source", {"m", "m", "4"}, four, false},
      {"other target", {"m", "out", "4"}, four, true},
      {"target differing in letter case", {"m", "M", "4"}, four, true},
      {"other target, word never found", {"m", "out", "\"E\""}, four, true},
      {"empty source, start line 0", {"m", "0"}, {}, false},
      {"empty source, start line 0, other target", {"m", "out", "0"}, {}, true},
      {"empty source, empty word", {"m", "\"\""}, {}, false},
      {"blank lines only, empty word", {"m", "out", "\"\""}, {"", ""}, true},
  };
  for (const UnchangedCase& run : cases) {
    SCOPED_TRACE(run.Name);
    SorterOracleResult result = OracleSort(run.Arguments, CrLfLines(run.Lines));
    std::string console = kBanner + Counts(static_cast<int>(run.Lines.size()));
    // The question ends in a blank without a line end, so the cursor stays behind it.
    if (run.Asks) console += "Keine Veraenderung vorgenommen!\nDatei trotzdem abspeichern? ";
    EXPECT_EQ(result.Console, console);
    EXPECT_EQ(result.AsksToSaveAnyway, run.Asks);
    // There is no target even when the question is asked; asking and writing are kept apart in the
    // result.
    EXPECT_EQ(result.Target, std::nullopt);
    EXPECT_FALSE(result.ShowsHelp);
  }
}

TEST(OracleSortUnchanged, HeaderThatEndsJustInTimeIsWritten) {
  // One line more than the start line, or the word in the last line: the header is complete.
  EXPECT_EQ(OracleSort({"m", "3"}, CrLfLines({"D", "C", "B", "(b a)"})).Target, CrLfLines({"D", "C", "B", "(A,B)"}));
  // The line containing the word is itself part of the header, so its group is not sorted. The
  // body is empty, yet the target is written without a question.
  SorterOracleResult word = OracleSort({"m", "\"here\""}, CrLfLines({"d", "c", "(b a) here"}));
  EXPECT_EQ(word.Target, CrLfLines({"d", "c", "(b a) here"}));
  EXPECT_FALSE(word.AsksToSaveAnyway);
}

TEST(OracleSortUnchanged, EmptySourceSortedWholeIsAnEmptyTarget) {
  SorterOracleResult result = OracleSort({"m"}, "");
  EXPECT_EQ(result.Target, std::string());
  EXPECT_EQ(result.Console, kBanner);
}

// ---------------------------------------------------------------------------------------------------------------
// The sorter's console

TEST(OracleSortConsole, RunningCountEndsAtTheNumberOfLines) {
  SorterOracleResult result = SortWhole({"E", "D", "C", "B", "A"});
  EXPECT_EQ(result.Console, kBanner + "1\r2\r3\r4\r5\r");
  std::vector<std::string> rows = ScreenRows(result.Console);
  // The five counts overwrite each other in column 1, so only the last remains visible.
  EXPECT_EQ(rows[1], "5");
  EXPECT_EQ(rows[2], "");
}

// ---------------------------------------------------------------------------------------------------------------
// The console screen

TEST(OracleScreen, RowsAfterWriting) {
  struct Case {
    std::string Name;
    std::string Console;
    // Only these leading rows are compared; a final "" checks that nothing spilled into the next
    // row.
    std::vector<std::string> FirstRows;
  };
  // "\r" moves the cursor without erasing, so "abc\rX" leaves "Xbc". After exactly 80 characters
  // the cursor already stands on the next row, so a "\n" moves one row further and leaves a blank
  // row between.
  const std::vector<Case> cases = {
      {"carriage return overwrites", "abc\rX", {"Xbc", ""}},
      {"line end goes to the next row", "ab\ncd\n", {"ab", "cd", ""}},
      {"bell does not move the cursor", "a\ab", {"ab"}},
      {"writing goes on at the next row", std::string(85, 'w'), {std::string(80, 'w'), "wwwww", ""}},
      {"a full row moves the cursor on", std::string(80, 'w') + "\nx", {std::string(80, 'w'), "", "x"}},
  };
  for (const Case& screen : cases) {
    SCOPED_TRACE(screen.Name);
    std::vector<std::string> rows = ScreenRows(screen.Console);
    // Stops the test here if the size is wrong, since the rows are indexed next.
    ASSERT_EQ(rows.size(), 25u);
    for (std::size_t row = 0; row < screen.FirstRows.size(); ++row) EXPECT_EQ(rows[row], screen.FirstRows[row]);
  }
}

TEST(OracleScreen, ScrollsAtTheBottom) {
  std::string console;
  for (int number = 1; number <= 30; ++number) console += Numbered("L", number) + "\n";
  std::vector<std::string> rows = ScreenRows(console);
  ASSERT_EQ(rows.size(), 25u);
  // Thirty line ends put the cursor on row 31 counted from the start. With 25 rows visible, six
  // have scrolled away, so L7 is at the top, L30 is next to last and the cursor's row is blank.
  EXPECT_EQ(rows[0], "L7");
  EXPECT_EQ(rows[23], "L30");
  EXPECT_EQ(rows[24], "");
}

}  // namespace
