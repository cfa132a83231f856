/*
 * Feeds whole lines to the record parser through the fixture, then compares the fault reports and
 * the stations left in the index. A line holds callsign, locator, type, frequency, radius, a link
 * list in parentheses and a comment, with commas between them. Fields are stored from left to
 * right as they are read, so a fault that ends a line leaves the earlier ones in place. Links
 * point to stations of the same index, which are created when a link names them first.
 */
#include "record_parser.hpp"

#include <gtest/gtest.h>

#include "error_list_fixture.hpp"

namespace {

using ParseRecordTest = ErrorListFixture;

// What follows the callsign on a sound line. The second link is in lower case and has no type
// mark, to show that its callsign is raised to upper case and its type becomes a blank.
const std::string kRest = ",JO31AB,2,438.125,25,(QQ2CD#,qq3ef),Relay north";

TEST_F(ParseRecordTest, FillsTheStationAndItsLinks) {
  EXPECT_EQ(ParseLines({"QQ1AB" + kRest}), Reports{});
  const StationRecord& station = Station("QQ1AB");
  EXPECT_EQ(station.LineNo, 1);
  EXPECT_EQ(station.Locator.View(), "JO31AB");
  EXPECT_EQ(station.StationType, 2);
  // The frequency is kept as a whole number of thousandths: 438.125 becomes 438125.
  EXPECT_EQ(station.Frequency, 438125);
  EXPECT_EQ(station.Radius, 25);
  EXPECT_EQ(station.Comment, "Relay north");
  ASSERT_NE(station.LinkList, nullptr);
  EXPECT_EQ(station.LinkList->Station, &Station("QQ2CD"));
  EXPECT_EQ(station.LinkList->LinkType, '#');
  ASSERT_NE(station.LinkList->Next, nullptr);
  EXPECT_EQ(station.LinkList->Next->Station, &Station("QQ3EF"));
  EXPECT_EQ(station.LinkList->Next->LinkType, ' ');
  EXPECT_EQ(station.LinkList->Next->Next, nullptr);
  // A station known just as the target of a link has line number 0, which tells it from one with a
  // line of its own.
  EXPECT_EQ(Station("QQ2CD").LineNo, 0);
}

// Each line alone, as line 1 of a file; the expected fault lines.
TEST_F(ParseRecordTest, FaultsOfSingleLines) {
  struct Case {
    std::string Line;
    const char* Expected;  // nullptr when the line is sound
  };
  // One character past the limit of 70. Blanks around a comment do not count, so the last case
  // passes with 72 characters after the comma.
  const std::string comment71(71, 'c');
  // A field before the link list may be blank but not empty: ",," is reported as a missing comma.
  // The type is compared with 1 to 3 before its fraction is cut, so 3.01 is refused; the radius is
  // cut first, so 65535.9 and -0.5 pass as 65535 and 0. The frequency times 1000 must fit 32
  // signed bits, hence the limit at 2147483.647. A blank between a linked callsign and its mark
  // makes the callsign invalid.
  const Case cases[] = {
      {"", "',' missing"},
      {"no separator at all", "',' missing"},
      {",JO31AB,2, , ,(),", "',' missing"},
      {"QQ1AB,,2, , ,(),", "',' missing"},
      {"QQ1AB,JO31AB,,, ,(),", "',' missing"},
      {"QQ1AB,JO31AB,2", "',' missing"},
      {"QQ1AB,JO31AB,2, ,, (),", "',' missing"},
      {"QQ1AB-1,JO31AB,2, , ,(),", "Invalid callsign QQ1AB-1"},
      {"qq1a b,JO31AB,2, , ,(),", "Invalid callsign QQ1A B"},
      {"QQ1AB,JO31ABC,2, , ,(),", "Locator too long"},
      {"QQ1AB, ,2, , ,(),", nullptr},
      {"QQ1AB,JO31AB, , , ,(),", "Type value error"},
      {"QQ1AB,JO31AB,two, , ,(),", "Type value error"},
      {"QQ1AB,JO31AB, 0.9 , , ,(),", "Wrong type value 0.9"},
      {"QQ1AB,JO31AB,3.01, , ,(),", "Wrong type value 3.01"},
      {"QQ1AB,JO31AB,4, , ,(),", "Wrong type value 4"},
      {"QQ1AB,JO31AB,-1, , ,(),", "Wrong type value -1"},
      {"QQ1AB,JO31AB,1, , ,(),", nullptr},
      {"QQ1AB,JO31AB,3, , ,(),", nullptr},
      {"QQ1AB,JO31AB,2,3 km, ,(),", "Frequency value error"},
      {"QQ1AB,JO31AB,2,1E64, ,(),", "Frequency value error"},
      {"QQ1AB,JO31AB,2,2147483.647, ,(),", nullptr},
      {"QQ1AB,JO31AB,2,2147483.648, ,(),", "Frequency value error"},
      {"QQ1AB,JO31AB,2,-2147483.648, ,(),", nullptr},
      {"QQ1AB,JO31AB,2,-2147483.649, ,(),", "Frequency value error"},
      {"QQ1AB,JO31AB,2, ,x,(),", "Radius value error"},
      {"QQ1AB,JO31AB,2, ,65535.9,(),", nullptr},
      {"QQ1AB,JO31AB,2, ,65536,(),", "Radius value error"},
      {"QQ1AB,JO31AB,2, ,-0.5,(),", nullptr},
      {"QQ1AB,JO31AB,2, ,-1,(),", "Radius value error"},
      {"QQ1AB,JO31AB,2, , ,", "'(' missing"},
      {"QQ1AB,JO31AB,2, , ,   ", "'(' missing"},
      {"QQ1AB,JO31AB,2, , ,x(),", "'(' missing"},
      {"QQ1AB,JO31AB,2, , ,(QQ2CD", "')' missing"},
      {"QQ1AB,JO31AB,2, , ,(QQ2CD)", "',' missing"},
      {"QQ1AB,JO31AB,2, , ,(QQ2CD #),", "Invalid Linklist callsign QQ2CD "},
      {"QQ1AB,JO31AB,2, , ,(QQ2CD-1),", "Invalid Linklist callsign QQ2CD-1"},
      {"QQ1AB,JO31AB,2, , ,(qq2cd, q.x),", "Invalid Linklist callsign Q.X"},
      {"QQ1AB,JO31AB,2, , ,()," + std::string(70, 'c'), nullptr},
      {"QQ1AB,JO31AB,2, , ,()," + comment71, "Comment too long"},
      {"QQ1AB,JO31AB,2, , ,(), " + std::string(70, 'c') + " ", nullptr},
  };
  for (const Case& c : cases) {
    // The line number stands right-aligned in four places in front of the text.
    const Reports expected = c.Expected ? Reports{std::string("   1: ") + c.Expected} : Reports{};
    EXPECT_EQ(ParseLines({c.Line}), expected) << c.Line;
  }
}

// The stored values of the fields, each on a sound line.
TEST_F(ParseRecordTest, StoredValues) {
  // The fractions of type and radius are cut, 2.99 to 2 and 25.9 to 25, and a blank or a lone
  // point in a number field counts as 0. Callsigns are raised to upper case, while the locator
  // keeps the case it was written in.
  EXPECT_EQ(ParseLines({"qq1ab,jo31ab,2.99,1.5,25.9,(),",   //
                        "QQ2AB, ,1,-2, ,( ),",              //
                        "QQ3AB,JO,3, , ,(QQ1AB) x, note ",  //
                        "QQ4ABCDEXY,JO,1,.,.,(),,with, commas)"}),
            Reports{});
  const StationRecord& first = Station("QQ1AB");
  EXPECT_EQ(first.Locator.View(), "jo31ab");
  EXPECT_EQ(first.StationType, 2);
  EXPECT_EQ(first.Frequency, 1500);
  EXPECT_EQ(first.Radius, 25);
  EXPECT_EQ(Station("QQ2AB").Frequency, -2000);
  EXPECT_EQ(Station("QQ2AB").Radius, 0);
  EXPECT_EQ(Station("QQ2AB").Locator.View(), "");
  EXPECT_EQ(Station("QQ2AB").LinkList, nullptr);
  // Text between the closing parenthesis and the next comma, here " x", is skipped without a
  // report.
  EXPECT_EQ(Station("QQ3AB").Comment, "note");
  EXPECT_EQ(Station("QQ3AB").LinkList->Station, &first);
  // The line says QQ4ABCDEXY; the first 8 characters are kept.
  EXPECT_EQ(Station("QQ4ABCDE").Callsign.View(), "QQ4ABCDE");
  // The first comma after the list ends the search for separators, so later commas and parentheses
  // belong to the comment.
  EXPECT_EQ(Station("QQ4ABCDE").Comment, ",with, commas)");
}

TEST_F(ParseRecordTest, LinkListElements) {
  struct Case {
    const char* List;
    std::vector<std::pair<std::string, char>> Links;
  };
  // An empty element ends the list: after ",," or a comma at the start, even one with blanks
  // before it, nothing more is linked. A blank element between two others does count and links to
  // the station with the empty callsign, as a mark without a callsign does.
  const Case cases[] = {
      {"()", {}},
      {"(,QQ2CD)", {}},
      {"(  , QQ2CD)", {}},
      {"(QQ2CD,,QQ3EF)", {{"QQ2CD", ' '}}},
      {"(QQ2CD,)", {{"QQ2CD", ' '}}},
      {"( qq2cd! , QQ3EF@,QQ4GH$,QQ5%,QQ6&,QQ7# )",
       {{"QQ2CD", '!'}, {"QQ3EF", '@'}, {"QQ4GH", '$'}, {"QQ5", '%'}, {"QQ6", '&'}, {"QQ7", '#'}}},
      {"(QQ2CD, ,QQ3EF)", {{"QQ2CD", ' '}, {"", ' '}, {"QQ3EF", ' '}}},
      {"(QQ1AB,QQ1AB#)", {{"QQ1AB", ' '}, {"QQ1AB", '#'}}},
      {"(#)", {{"", '#'}}},
  };
  for (const Case& c : cases) {
    // The same station is used in every case and links are appended, so the comparison below needs
    // ParseLines to start with a fresh index at each call.
    EXPECT_EQ(ParseLines({std::string("QQ1AB,JO31AB,2, , ,") + c.List + ","}), Reports{}) << c.List;
    std::vector<std::pair<std::string, char>> links;
    for (const LinkEntry* link = Station("QQ1AB").LinkList; link; link = link->Next)
      links.emplace_back(std::string(link->Station->Callsign.View()), link->LinkType);
    EXPECT_EQ(links, c.Links) << c.List;
  }
}

TEST_F(ParseRecordTest, DoubleEntriesAreConsecutiveLinesOfOneStation) {
  EXPECT_EQ(ParseLines({"QQ1AB,JO31AB,2, , ,(),",  // 1
                        "qq1ab,JO31AB,2, , ,(),",  // 2: double entry
                        "QQ1AB,JO31AB,9, , ,(),",  // 3: double entry and a second fault
                        "QQ1ABCDEX,JO,2, , ,(),",  // 4
                        "QQ1ABCDEY,JO,2, , ,(),",  // 5: the same first 8 characters
                        "QQ2AB,JO,2, , ,(),",      // 6
                        "bad-call,JO,2, , ,(),",   // 7: fails before the comparison
                        "QQ2AB,JO,2, , ,(),",      // 8: still a double entry
                        "QQ1AB,JO,2, , ,(),"}),    // 9: comes back, not consecutive
            (Reports{"   2: QQ1AB: double entry", "   3: QQ1AB: double entry", "   3: Wrong type value 9",
                     "   5: QQ1ABCDEY: double entry", "   7: Invalid callsign BAD-CALL", "   8: QQ2AB: double entry"}));
  // A returning callsign uses its old record, which takes the number of the latest line.
  EXPECT_EQ(Station("QQ1AB").LineNo, 9);
}

TEST_F(ParseRecordTest, AFaultKeepsWhatWasStoredBeforeIt) {
  EXPECT_EQ(ParseLines({"QQ1AB,JO31AB,2,145.5,10,(QQ2CD#),first",  //
                        "QQ3EF,JO,2, , ,(),",                      //
                        "QQ1AB,JO32,2,x, ,(QQ9ZZ),second",         //
                        "QQ4GH,JO,2, , ,(QQ5IJ,bad-1,QQ6KL),"}),
            (Reports{"   3: Frequency value error", "   4: Invalid Linklist callsign BAD-1"}));
  const StationRecord& station = Station("QQ1AB");
  EXPECT_EQ(station.LineNo, 3);
  EXPECT_EQ(station.Locator.View(), "JO32");
  EXPECT_EQ(station.Frequency, 145500);
  EXPECT_EQ(station.Radius, 10);
  EXPECT_EQ(station.Comment, "first");
  const LinkEntry* links = Station("QQ4GH").LinkList;
  ASSERT_NE(links, nullptr);
  EXPECT_EQ(links->Station, &Station("QQ5IJ"));
  ASSERT_NE(links->Next, nullptr);
  // The faulty element leaves an entry without a station at the end of the chain, so code that
  // walks the links of such a record must expect a null Station.
  EXPECT_EQ(links->Next->Station, nullptr);
  EXPECT_EQ(links->Next->Next, nullptr);
  // Elements after the faulty one are not read, so their stations are not created either.
  EXPECT_EQ(FindStation(index_, "QQ6KL"), nullptr);
}

TEST_F(ParseRecordTest, LinksOfALaterLineFollowThoseOfTheEarlierOne) {
  // QQ3EF stands in between because two lines of QQ1AB in a row would be reported as a double
  // entry.
  EXPECT_EQ(ParseLines({"QQ1AB,JO,2, , ,(QQ2CD),", "QQ3EF,JO,2, , ,(),", "QQ1AB,JO,2, , ,(QQ4GH#),"}), Reports{});
  const LinkEntry* links = Station("QQ1AB").LinkList;
  ASSERT_NE(links, nullptr);
  ASSERT_NE(links->Next, nullptr);
  EXPECT_EQ(links->Station->Callsign.View(), "QQ2CD");
  EXPECT_EQ(links->Next->Station->Callsign.View(), "QQ4GH");
  EXPECT_EQ(links->Next->LinkType, '#');
}

}  // namespace
