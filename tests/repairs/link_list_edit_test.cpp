#include "link_list_edit.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "record_line.hpp"
#include "record_parser.hpp"

namespace {

const std::string kFront = "QQ1AA,JO31AA,1, , ,";
const std::string kBack = ",comment";

// The callsigns and marks that the record parser reads from the line's list.
std::vector<std::string> ReadEntries(const std::string& line) {
  RecordParse parse;
  ReadRecord(RecordLine(line), parse);
  EXPECT_FALSE(parse.Faulty) << line;
  std::vector<std::string> entries;
  for (const LinkKey& link : parse.Links) {
    std::string callsign;
    for (int shift = 56; shift >= 0 && (link.Key >> shift & 0xFF) != 0; shift -= 8)
      callsign.push_back(static_cast<char>(link.Key >> shift & 0xFF));
    entries.push_back(callsign + (link.LinkType == ' ' ? "" : std::string(1, link.LinkType)));
  }
  return entries;
}

TEST(WithoutEntry, TakesTheEntryOutAndKeepsWhatTheListReads) {
  struct Case {
    const char* List;
    std::size_t Entry;
    const char* Edited;  // none: the entry cannot go
    std::vector<std::string> Read;
  };
  const Case cases[] = {
      {"(QQ1BB,QQ1CC,QQ1DD)", 0, "(QQ1CC,QQ1DD)", {"QQ1CC", "QQ1DD"}},
      {"(QQ1BB,QQ1CC,QQ1DD)", 1, "(QQ1BB,QQ1DD)", {"QQ1BB", "QQ1DD"}},
      {"(QQ1BB,QQ1CC,QQ1DD)", 2, "(QQ1BB,QQ1CC)", {"QQ1BB", "QQ1CC"}},
      {"(QQ1BB, QQ1CC#, QQ1DD)", 1, "(QQ1BB, QQ1DD)", {"QQ1BB", "QQ1DD"}},
      {"(QQ1BB, QQ1CC#, QQ1DD)", 0, "(QQ1CC#, QQ1DD)", {"QQ1CC#", "QQ1DD"}},
      {"(QQ1BB)", 0, "()", {}},
      {"( qq1bb$ )", 0, "(  )", {}},
      {"(QQ1BB,)", 0, "(,)", {}},
      // An empty entry ends the list: what stands behind it must stay unread.
      {"(QQ1BB,,QQ1CC)", 0, "(,,QQ1CC)", {}},
      {"(QQ1BB,QQ1CC,,QQ1DD)", 1, "(QQ1BB,,QQ1DD)", {"QQ1BB"}},
      {"(QQ1BB,QQ1CC,)", 1, "(QQ1BB,)", {"QQ1BB"}},
      // An entry of blanks between two ',' names the empty callsign, and is
      // read only there: never first, never last without a ',' behind it.
      {"(QQ1BB, ,QQ1CC)", 1, "(QQ1BB,QQ1CC)", {"QQ1BB", "QQ1CC"}},
      {"(QQ1BB, ,QQ1CC)", 0, nullptr, {}},
      {"(QQ1BB, , QQ1CC)", 2, "(QQ1BB, ,)", {"QQ1BB", ""}},
      {"(QQ1BB, , QQ1CC,  )", 2, "(QQ1BB, ,,  )", {"QQ1BB", ""}},
      {"(QQ1BB, , QQ1CC ,,QQ1DD)", 2, "(QQ1BB, ,,,QQ1DD)", {"QQ1BB", ""}},
      {"(QQ1BB, , , )", 2, "(QQ1BB, ,, )", {"QQ1BB", ""}},
      {"(QQ1BB, , )", 1, "(QQ1BB, )", {"QQ1BB"}},
      {"(QQ1BB, QQ1CC, ,QQ1DD)", 1, "(QQ1BB,  ,QQ1DD)", {"QQ1BB", "", "QQ1DD"}},
      {"(QQ1BB , QQ1CC)", 0, "(QQ1CC)", {"QQ1CC"}},
      // An entry of a mark alone names the empty callsign too, and may stand first.
      {"(QQ1BB,#, QQ1CC)", 0, "(#, QQ1CC)", {"#", "QQ1CC"}},
  };
  for (const Case& c : cases) {
    const std::string line = kFront + c.List + kBack;
    const std::optional<std::string> edited = WithoutEntry(line, c.Entry);
    if (!c.Edited) {
      EXPECT_FALSE(edited) << c.List << " without " << c.Entry << " gave " << edited.value_or("");
      continue;
    }
    ASSERT_TRUE(edited) << c.List << " without " << c.Entry;
    EXPECT_EQ(*edited, kFront + c.Edited + kBack) << c.List << " without " << c.Entry;
    EXPECT_EQ(ReadEntries(*edited), c.Read) << c.List << " without " << c.Entry;
  }
}

TEST(WithEntryAdded, AddsTheEntryLastInTheListsStyle) {
  struct Case {
    const char* List;
    const char* Edited;
    std::vector<std::string> Read;
  };
  const Case cases[] = {
      {"()", "(QQ1ZZ#)", {"QQ1ZZ#"}},
      {"(  )", "(QQ1ZZ#  )", {"QQ1ZZ#"}},
      {"(QQ1BB)", "(QQ1BB,QQ1ZZ#)", {"QQ1BB", "QQ1ZZ#"}},
      {"(QQ1BB,QQ1CC)", "(QQ1BB,QQ1CC,QQ1ZZ#)", {"QQ1BB", "QQ1CC", "QQ1ZZ#"}},
      {"(QQ1BB, QQ1CC)", "(QQ1BB, QQ1CC, QQ1ZZ#)", {"QQ1BB", "QQ1CC", "QQ1ZZ#"}},
      {"(QQ1BB,QQ1CC, QQ1DD)", "(QQ1BB,QQ1CC, QQ1DD, QQ1ZZ#)", {"QQ1BB", "QQ1CC", "QQ1DD", "QQ1ZZ#"}},
      // A blank in front of a ',' is no blank behind one.
      {"(QQ1BB ,QQ1CC )", "(QQ1BB ,QQ1CC,QQ1ZZ# )", {"QQ1BB", "QQ1CC", "QQ1ZZ#"}},
      {"(QQ1BB,)", "(QQ1BB,QQ1ZZ#,)", {"QQ1BB", "QQ1ZZ#"}},
      {"(QQ1BB,,QQ1CC)", "(QQ1BB,QQ1ZZ#,,QQ1CC)", {"QQ1BB", "QQ1ZZ#"}},
      {"(,QQ1CC)", "(QQ1ZZ#,,QQ1CC)", {"QQ1ZZ#"}},
      {"( , QQ1CC)", "( QQ1ZZ#,, QQ1CC)", {"QQ1ZZ#"}},
      // Only the blanks behind a ',' between read entries count.
      {"(QQ1BB,, QQ1CC)", "(QQ1BB,QQ1ZZ#,, QQ1CC)", {"QQ1BB", "QQ1ZZ#"}},
      // Behind an entry of blanks, which keeps the ',' behind it.
      {"(QQ1BB, ,)", "(QQ1BB, , QQ1ZZ#,)", {"QQ1BB", "", "QQ1ZZ#"}},
      {"(QQ1BB, , ,,QQ1CC)", "(QQ1BB, , , QQ1ZZ#,,QQ1CC)", {"QQ1BB", "", "", "QQ1ZZ#"}},
  };
  for (const Case& c : cases) {
    const std::string line = kFront + c.List + kBack;
    const std::string edited = WithEntryAdded(line, "QQ1ZZ#");
    EXPECT_EQ(edited, kFront + c.Edited + kBack) << c.List;
    EXPECT_EQ(ReadEntries(edited), c.Read) << c.List;
  }
}

TEST(FindLinkList, FindsTheListBehindBlanksAndALeadingHash) {
  const std::string line = "  #qq1aa , JO31AA,1, , 5 ,  ( QQ1BB#, QQ1CC ) x,Hill (north)  ";
  const LinkListPlace list = FindLinkList(line);
  EXPECT_EQ(line[list.Open], '(');
  EXPECT_EQ(line.substr(list.Close, 3), ") x");
  ASSERT_EQ(list.Entries.size(), 2u);
  EXPECT_EQ(line.substr(list.Entries[0].Begin, list.Entries[0].End - list.Entries[0].Begin), "QQ1BB#");
  EXPECT_EQ(line.substr(list.Entries[1].Begin, list.Entries[1].End - list.Entries[1].Begin), "QQ1CC");
  EXPECT_TRUE(list.Spaced);
}

}  // namespace
