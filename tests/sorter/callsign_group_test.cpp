/*
 * Runs NormaliseCallsignGroup over single lines, which it rewrites in place, and compares the line
 * and the outcome with a table. The first bracketed group is upcased, split at its separators,
 * sorted and joined with commas, while the text around it and later groups keep their form. Faulty
 * groups must leave the line as it was. SplitCallsigns is also called directly, to see what is
 * stored of an overlong callsign.
 */
#include "callsign_group.hpp"

#include <gtest/gtest.h>

namespace {

TEST(CallsignGroup, Rewrites) {
  struct Case {
    std::string Line;
    std::string Expected;
  };
  // The order is that of the characters, so 9QQ comes before QQ0. A token of signs alone, such as
  // --, is dropped, but equal callsigns are both kept.
  const Case cases[] = {
      {"no group here", "no group here"},
      {"a ) but no opening", "a ) but no opening"},
      {"X,(qq0b, qq0a),rest", "X,(QQ0A,QQ0B),rest"},
      {"(qq0a qq0b)", "(QQ0A,QQ0B)"},
      {"(qq0b;qq0a.qq0c(qq0d)", "(QQ0A,QQ0B,QQ0C,QQ0D)"},
      {"(qq0a-1@, qq0a)", "(QQ0A,QQ0A-1@)"},
      {"(--, qq0a)", "(QQ0A)"},
      {"(qq0a, QQ0A)", "(QQ0A,QQ0A)"},
      {"(QQ0, 9QQ)", "(9QQ,QQ0)"},
      {"()", "()"},
      {"( ;, . )", "()"},
      {"(ABCDEFGH!!--//)", "(ABCDEFGH!!--/)"},
      {"(abcdefgh#)", "(ABCDEFGH#)"},
      {"(b) and (d, c)", "(B) and (d, c)"},
      {"  qq1ab,JO31AB,2,438.125,25,(qq3ef, QQ2CD#),Relay north",
       "  qq1ab,JO31AB,2,438.125,25,(QQ2CD#,QQ3EF),Relay north"},
      {"Keep Case (x) Tail Case", "Keep Case (X) Tail Case"},
  };
  for (const Case& c : cases) {
    std::string line = c.Line;
    const GroupOutcome outcome = NormaliseCallsignGroup(line);
    EXPECT_EQ(outcome.Form, GroupOutcome::Kind::Normalised) << c.Line;
    EXPECT_EQ(line, c.Expected) << c.Line;
  }
}

TEST(CallsignGroup, Faults) {
  struct Case {
    std::string Line;
    GroupOutcome::Kind Kind;
    std::string Token;
  };
  // Signs do not count towards the limit: a-b-c-d-e-f-g-h-i fails for its nine letters, not its 17
  // characters. The first token at fault is reported in its typed case, cut to 30 characters.
  const Case cases[] = {
      {"QQ1AB,(qq2cd", GroupOutcome::Kind::MissingClosingBracket, ""},
      {"a ) then ( no closing", GroupOutcome::Kind::MissingClosingBracket, ""},
      {"(qq0a, abcdefghi, abcdefghij)", GroupOutcome::Kind::CallsignTooLong, "abcdefghi"},
      {"(a-b-c-d-e-f-g-h-i)", GroupOutcome::Kind::CallsignTooLong, "a-b-c-d-e-f-g-h-i"},
      {std::string("(").append(40, 'q').append(")"), GroupOutcome::Kind::CallsignTooLong, std::string(30, 'q')},
  };
  for (const Case& c : cases) {
    std::string line = c.Line;
    const GroupOutcome outcome = NormaliseCallsignGroup(line);
    EXPECT_EQ(outcome.Form, c.Kind) << c.Line;
    EXPECT_EQ(outcome.Token, c.Token) << c.Line;
    EXPECT_EQ(line, c.Line);
  }
}

TEST(CallsignGroup, KeepsMoreThanFiftyCallsigns) {
  // Sixty callsigns in descending order.
  std::string line = "(";
  std::string expected = "(";
  for (int i = 10; i < 70; ++i) {
    // The input counts down from 69 to 10 and the expected text counts up. With two digits
    // throughout, text order and number order agree.
    line.append(i == 10 ? "q" : ",q").append(std::to_string(79 - i));
    expected.append(i == 10 ? "Q" : ",Q").append(std::to_string(i));
  }
  line.push_back(')');
  expected.push_back(')');
  ASSERT_EQ(NormaliseCallsignGroup(line).Form, GroupOutcome::Kind::Normalised);
  EXPECT_EQ(line, expected);
}

TEST(CallsignGroup, StoresAtMost13CharactersOfACallsign) {
  // The calls are views, so the string for the upcased text is declared first and outlives them.
  std::string upcased;
  std::vector<std::string_view> calls;
  // The token has eight letters and six signs, 14 characters in all. It passes the length check,
  // and its last sign is cut off.
  EXPECT_EQ(SplitCallsigns("abcdefgh######, x", upcased, calls), std::nullopt);
  EXPECT_EQ(calls, (std::vector<std::string_view>{"ABCDEFGH#####", "X"}));
}

}  // namespace
