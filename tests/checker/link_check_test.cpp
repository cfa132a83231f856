/*
 * Runs small maps through the parser and the link check and compares the reports in order.
 * CheckLinks first demands that the lines parse without a fault and then starts a new list, so
 * each expected report comes from the link check alone.
 */
#include "link_check.hpp"

#include <gtest/gtest.h>

#include "error_list_fixture.hpp"

namespace {

using CheckLinkListsTest = ErrorListFixture;

// A station line with the given link list; the other fields are sound.
std::string Line(const std::string& callsign, const std::string& links) {
  // The links go in as written: "B#,B$" gives two entries, "" an empty list.
  return callsign + ",JO31AB,2,438.125,25,(" + links + "),comment";
}

TEST_F(CheckLinkListsTest, Scenarios) {
  struct Case {
    const char* What;
    std::vector<std::string> Lines;
    Reports Expected;
  };
  // In the case of the first link back, A lists B# and B$ while B lists A#. B# agrees with that #,
  // B$ doesn't and is reported; B's own A# is compared with A's first entry, B#, and passes.
  const Case cases[] = {
      {"empty index", {}, {}},
      {"mutual links of the same type", {Line("A", "B#"), Line("B", "A#")}, {}},
      {"types differ: reported from both ends",
       {Line("A", "B#"), Line("B", "A")},
       {"   1: A: wrong linktyp to B", "   2: B: wrong linktyp to A"}},
      {"one-sided link: reported once, on the listing station",
       {Line("A", "B"), Line("B", "")},
       {"   1: A: not in B's linklist"}},
      {"one-sided link listed twice",
       {Line("A", "B,B"), Line("B", "")},
       {"   1: A: not in B's linklist", "   1: A: not in B's linklist"}},
      {"undefined station: once, with line 0, nothing on the listing line",
       {Line("A", "X"), Line("C", "X#")},
       {"   0: X: no entry"}},
      {"each entry compared with the first link back",
       {Line("A", "B#,B$"), Line("B", "A#")},
       {"   1: A: wrong linktyp to B"}},
      {"the first of two links back decides",
       {Line("A", "B#"), Line("B", "A$,A#")},
       {"   1: A: wrong linktyp to B", "   2: B: wrong linktyp to A"}},
      {"a self-link is in order", {Line("A", "A!")}, {}},
      {"reports come in callsign order, not line order",
       {Line("QQ3", "QQ1"), Line("QQ2", "QQ1"), Line("QQ1", "")},
       {"   2: QQ2: not in QQ1's linklist", "   1: QQ3: not in QQ1's linklist"}},
      {"digits before letters, a prefix first",
       {Line("AB", "A"), Line("A", ""), Line("9Z", "ZZ")},
       {"   1: AB: not in A's linklist", "   0: ZZ: no entry"}},
  };
  // ParseLines empties the index and the parser state, so callsigns can recur from case to case.
  for (const Case& c : cases) EXPECT_EQ(CheckLinks(c.Lines), c.Expected) << c.What;
}

}  // namespace
