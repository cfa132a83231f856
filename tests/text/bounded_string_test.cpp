/*
 * Runs the text helpers on literal inputs: cutting to a capacity, slicing, searching and deleting
 * by position, packing leading bytes into a key, and testing character sets. The tests share no
 * state, so their order doesn't matter. Helpers that change their argument in place get a
 * std::string copy of the literal, and that copy is compared afterwards.
 */
#include "bounded_string.hpp"

#include <gtest/gtest.h>

#include "char_sets.hpp"
#include "trim_blanks.hpp"
#include "upcase.hpp"

TEST(BoundedString, StoringCutsToCapacity) {
  EXPECT_EQ(Bounded("QQ1ABCDEX", 8), "QQ1ABCDE");
  EXPECT_EQ(Bounded("QQ1A", 8), "QQ1A");
  EXPECT_EQ(Bounded("", 8), "");
  // Join takes no capacity from the caller: 200 + 100 = 300 characters are cut to 255.
  EXPECT_EQ(Join(std::string(200, 'a'), std::string(100, 'b')).size(), 255u);
  EXPECT_EQ(Join("ab", "cd"), "abcd");
}

TEST(BoundedString, Take) {
  struct Case {
    const char* Text;
    long Position, Count;
    const char* Expected;
  };
  // Positions count from 1. One below 1 acts as 1 without shortening the count, so -5 with 2 still
  // gives "ab".
  const Case cases[] = {
      {"abcdef", 2, 3, "bcd"}, {"abcdef", 0, 2, "ab"}, {"abcdef", -5, 2, "ab"},
      {"abcdef", 5, 10, "ef"}, {"abcdef", 6, 1, "f"},  {"abcdef", 7, 1, ""},
      {"abcdef", 2, -1, ""},   {"abcdef", 2, 0, ""},   {"", 1, 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Take(c.Text, c.Position, c.Count), c.Expected) << c.Text << " " << c.Position << " " << c.Count;
}

TEST(BoundedString, Search) {
  EXPECT_EQ(Search(",", "QQ1AB,JO31"), 6);
  EXPECT_EQ(Search("ab", "xxabab"), 3);
  EXPECT_EQ(Search("z", "abc"), 0);
  // An empty pattern is found at 1, but in an empty text the result is 0; std::string::find plus
  // one would give 1 for both.
  EXPECT_EQ(Search("", "abc"), 1);
  EXPECT_EQ(Search("", ""), 0);
  EXPECT_EQ(Search("a", ""), 0);
  EXPECT_EQ(Search("abcd", "abc"), 0);
}

TEST(BoundedString, Delete) {
  struct Case {
    const char* Text;
    long Position, Count;
    const char* Expected;
  };
  // A count past the end takes what is left: 5 with 10 removes "ef" only.
  const Case cases[] = {
      {"abcdef", 2, 2, "adef"},   {"abcdef", 5, 10, "abcd"},   {"abcdef", 7, 1, "abcdef"},
      {"abcdef", 1, 0, "abcdef"}, {"abcdef", 1, -3, "abcdef"}, {"abcdef", 1, 6, ""},
  };
  for (const Case& c : cases) {
    std::string text = c.Text;
    Delete(text, c.Position, c.Count);
    EXPECT_EQ(text, c.Expected) << c.Text << " " << c.Position << " " << c.Count;
  }
}

TEST(BoundedString, ComparesByUnsignedCodeWithPrefixFirst) {
  EXPECT_LT(std::string("QQ1A"), std::string("QQ1AB"));
  EXPECT_LT(std::string("9ZZ"), std::string("A"));
  // The fifth character decides, blank (32) against 'B' (66), so the longer text comes first.
  EXPECT_LT(std::string("QQ0A X"), std::string("QQ0AB"));
  EXPECT_LT(std::string("Z"), std::string("\x81"));  // code 129 sorts after every ASCII code
  EXPECT_LT(std::string(""), std::string(" "));
  EXPECT_NE(std::string("A"), std::string("A "));
}

// The key of a text's first eight bytes orders as the texts do, shorter
// texts padded with zeros, codes from 128 up after the others.
TEST(BoundedString, LeadingBytesAreABigEndianKey) {
  // The first byte fills the top eight bits. Bytes from the ninth on are ignored, so texts that
  // share their first eight have equal keys.
  const struct {
    std::string_view Text;
    std::uint64_t Key;
  } cases[] = {
      {"", 0},
      {"A", 0x4100000000000000},
      {"QQ1ABCD", 0x5151314142434400},
      {"QQ1ABCDE", 0x5151314142434445},
      {"QQ1ABCDEFGH", 0x5151314142434445},
      {"\xFF\x01\x02\x03\x04\x05\x06\x07\x08", 0xFF01020304050607},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadingBytes(c.Text), c.Key) << c.Text;
}

TEST(Upcase, ChangesOnlyAsciiLetters) {
  // '`' and '{' are the neighbours of 'a' and 'z', where a range one too wide would show.
  std::string text = "qq1ab-z{`\x84\x94";
  UpcaseText(text);
  EXPECT_EQ(text, "QQ1AB-Z{`\x84\x94");
}

TEST(TrimBlanks, RemovesOnlyBlanksAtBothEnds) {
  struct Case {
    const char* Text;
    const char* Expected;
  };
  // A tab is no blank here: it stays in front while the blank behind goes.
  const Case cases[] = {{"  ab c  ", "ab c"}, {"\tab ", "\tab"}, {"    ", ""}, {"", ""}, {"x", "x"}};
  for (const Case& c : cases) {
    std::string text = c.Text;
    TrimBlanks(text);
    EXPECT_EQ(text, c.Expected);
  }
}

TEST(CharSets, Members) {
  EXPECT_TRUE(InSet(CallsignChars, 'z') && InSet(CallsignChars, '0') && !InSet(CallsignChars, '-'));
  // Looping over a std::string leaves out the literal's closing NUL, which a loop over the array
  // would test too.
  for (char c : std::string("!#$%&-/@")) EXPECT_TRUE(InSet(CallsignMarkChars, c)) << c;
  EXPECT_FALSE(InSet(LinkTypeChars, '-'));
  EXPECT_FALSE(InSet(LinkTypeChars, '/'));
  EXPECT_FALSE(InSet(CheckCallsignChars, 'a'));
  // '\xAF' is negative where char is signed, so InSet has to treat it as code 175.
  EXPECT_TRUE(InSet(StartFieldChars, '!') && InSet(StartFieldChars, '\xAF'));
  EXPECT_FALSE(InSet(StartFieldChars, ' ') || InSet(StartFieldChars, '\xB0'));
  EXPECT_EQ(YesNoChars.count(), 4u);
}

// A file name is typed as a Linux user writes it, or the DOS way; a blank,
// wildcards, quotes and the other characters stay out of the name fields.
TEST(CharSets, FileNameChars) {
  for (char c : std::string("azAZ09.:\\/-_+~")) EXPECT_TRUE(InSet(FileNameChars, c)) << c;
  for (char c : std::string(" *?\"'<>|,;=#$%&!@()[]{}^`\t\x7f\x84\xe1")) EXPECT_FALSE(InSet(FileNameChars, c)) << c;
}
