/*
 * Parses a small map, judges the links of one station and compares the judgements as short texts,
 * which show the partner, the two link types and the verdict in list order. The fault lines of the
 * parser are not looked at here.
 */
#include "link_judgement.hpp"

#include <gtest/gtest.h>

#include "error_list_fixture.hpp"

namespace {

using JudgeLinksOfTest = ErrorListFixture;

std::string Line(const std::string& callsign, const std::string& links) {
  return callsign + ",JO31AB,2,438.125,25,(" + links + "),comment";
}

// "TO FROMTYPE BACKTYPE VERDICT" for each judgement of the station.
std::vector<std::string> Describe(const std::vector<LinkJudgement>& judged) {
  // Indexed by the verdict's numeric value, so the order must be that of the enumeration.
  static const char* const kVerdicts[] = {"mutual", "one-sided", "mistyped", "no-entry"};
  std::vector<std::string> out;
  // An absent mark takes a blank of its own, so an unmarked mutual link reads "B", four blanks,
  // "mutual". `To` is followed for every verdict, so a partner without a line needs a record too.
  for (const LinkJudgement& link : judged)
    out.push_back(std::string(link.To->Callsign.View()) + " " + link.FromType + link.BackType + " " +
                  kVerdicts[static_cast<int>(link.Verdict)]);
  return out;
}

TEST_F(JudgeLinksOfTest, EachEntryAgainstThePartnersFirstLinkBack) {
  struct Case {
    const char* What;
    std::vector<std::string> Lines;
    std::vector<std::string> Expected;  // for the first line's station
  };
  const Case cases[] = {
      {"no links", {Line("A", "")}, {}},
      {"mutual, same type", {Line("A", "B#"), Line("B", "A#")}, {"B ## mutual"}},
      {"mutual, no marks", {Line("A", "B"), Line("B", "A")}, {"B    mutual"}},
      {"types differ", {Line("A", "B#"), Line("B", "A")}, {"B #  mistyped"}},
      {"no link back", {Line("A", "B!"), Line("B", "C")}, {"B !  one-sided"}},
      {"partner without a line", {Line("A", "X%")}, {"X %  no-entry"}},
      {"the first link back decides", {Line("A", "B#"), Line("B", "A$,A#")}, {"B #$ mistyped"}},
      {"list order, repeats kept",
       {Line("A", "C,B@,C"), Line("B", "A@"), Line("C", "")},
       {"C    one-sided", "B @@ mutual", "C    one-sided"}},
      {"a self-link", {Line("A", "A!")}, {"A !! mutual"}},
  };
  // Shared by all cases: each call must replace what the one before left.
  std::vector<LinkJudgement> judged;
  for (const Case& c : cases) {
    ParseLines(c.Lines);
    // Takes one character as the callsign, so the first line's station must have a one-letter
    // name.
    JudgeLinksOf(Station(c.Lines.front().substr(0, 1)), judged);
    EXPECT_EQ(Describe(judged), c.Expected) << c.What;
    // Compares addresses: `From` must point at the record in the index, not at a copy.
    for (const LinkJudgement& link : judged) EXPECT_EQ(link.From, &Station(c.Lines.front().substr(0, 1)));
  }
}

// The hyphen makes b-d invalid. Neither it nor the C behind it is judged, and the blank judgement
// put in beforehand must be gone.
TEST_F(JudgeLinksOfTest, AnEntryLeftByARejectedCallsignIsPassedOver) {
  ParseLines({Line("A", "B,b-d,C"), Line("B", "A")});
  std::vector<LinkJudgement> judged{LinkJudgement{}};
  JudgeLinksOf(Station("A"), judged);
  EXPECT_EQ(Describe(judged), (std::vector<std::string>{"B    mutual"}));
}

}  // namespace
