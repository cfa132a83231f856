/*
 * Checks the order that lines take in a LineList, once against lists written out by hand and twice
 * against a slow model. Sorted drives the code under test: it creates a list, appends the header,
 * inserts the body and reads the result back through Stored. InsertedOneByOne works out the order
 * with a plain linked list, and the random tests hand one body to both and compare. The generators
 * have fixed seeds, so a failing round repeats.
 */
#include "line_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>
#include <string>

namespace {

using Lines = std::vector<std::string>;

// The views are copied into strings because the list in Sorted is gone by the time its lines are
// compared.
Lines Stored(LineList& list) {
  Lines lines;
  WalkLines(list, [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

Lines Sorted(const Lines& header, const Lines& body) {
  LineList list;
  CreateLineList(list);
  for (const std::string& line : header) AppendLine(list, line);
  for (const std::string& line : body) InsertLineOrdered(list, line);
  return Stored(list);
}

TEST(LineList, KeyPosition) {
  EXPECT_EQ(FindKeyPos("QQ1AB"), 1u);
  EXPECT_EQ(FindKeyPos("  qq0abc-2 link"), 3u);
  EXPECT_EQ(FindKeyPos("#qq0abc"), 2u);
  // Without a letter or digit the result is the length plus 1: 0 gives 1, 4 gives 5, and 255 gives
  // 256, which one byte could not hold.
  EXPECT_EQ(FindKeyPos(""), 1u);
  EXPECT_EQ(FindKeyPos(" -- "), 5u);
  EXPECT_EQ(FindKeyPos(std::string(255, '-')), 256u);
}

TEST(LineList, Placement) {
  struct Case {
    const char* What;
    Lines Header, Body, Expected;
  };
  const Case cases[] = {
      {"ascending key order", {}, {"QQ0C", "QQ0A", "QQ0B"}, {"QQ0A", "QQ0B", "QQ0C"}},
      {"the first word in capitals, text before the key kept",
       {},
       {"  qq0abc-2 link", "#qq0abc"},
       {"#QQ0ABC", "  QQ0ABC-2 link"}},
      {"the key begins at the first letter or digit",
       {},
       {"QQ0ABD", "#qq0abc", "QQ0ABB"},
       {"QQ0ABB", "#QQ0ABC", "QQ0ABD"}},
      {"a blank before a letter, a prefix first", {}, {"QQ0AB", "QQ0A X", "QQ0A"}, {"QQ0A", "QQ0A X", "QQ0AB"}},
      {"digits before capitals before small letters", {}, {"a(x)", "Z", "9"}, {"9", "A(x)", "Z"}},
      {"equal key below the greatest goes in front", {}, {"B 1", "-A 1", "+A 1"}, {"+A 1", "-A 1", "B 1"}},
      {"equal key at the greatest goes behind", {}, {"-A 1", "+A 1"}, {"-A 1", "+A 1"}},
      {"letter case of the first word only", {}, {"qq1ab x", "-QQ1AB x"}, {"QQ1AB x", "-QQ1AB x"}},
      {"a blank line after a keyed line goes first", {}, {"QQ0A", ""}, {"", "QQ0A"}},
      {"blank lines before any key keep their order", {}, {" ", "  ", "QQ0A"}, {" ", "  ", "QQ0A"}},
      {"later keyless lines in reverse order in front",
       {},
       {" ", "QQ0A", "  ", "-", "QQ0B"},
       {"-", "  ", " ", "QQ0A", "QQ0B"}},
      {"the header keeps its place and is not upper-cased",
       {"zz header", "  qq0abc-2 link", "aa"},
       {"B", "A"},
       {"zz header", "  qq0abc-2 link", "aa", "A", "B"}},
      {"a keyless line of 255 characters", {}, {"QQ0A", std::string(255, '-')}, {std::string(255, '-'), "QQ0A"}},
      {"nothing at all", {}, {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Sorted(c.Header, c.Body), c.Expected) << c.What;
}

// The list the lines would form if each were inserted into a linked list:
// behind the tail when its key is not below the tail's, otherwise in front of
// the first line whose key is not below its own.
Lines InsertedOneByOne(const Lines& body) {
  std::list<std::pair<std::string, std::string>> list;  // key, text
  for (std::string text : body) {
    // FindKeyPos counts from 1. A keyless text gives its size here, and substr at the size yields
    // an empty key instead of throwing. The model shares this function with the tested code, so
    // KeyPosition has to check it separately.
    const std::size_t keyPos = FindKeyPos(text) - 1;
    for (std::size_t at = keyPos; at < text.size() && std::isalnum(static_cast<unsigned char>(text[at])); ++at)
      text[at] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[at])));
    const std::string key = text.substr(keyPos);
    if (list.empty() || !(key < list.back().first)) {
      list.emplace_back(key, text);
      continue;
    }
    // The key is below the tail's, so the walk stops at the tail at the latest and needs no test
    // for the end.
    auto place = list.begin();
    while (place->first < key) ++place;
    list.emplace(place, key, text);
  }
  Lines lines;
  for (const auto& [key, text] : list) lines.push_back(text);
  return lines;
}

TEST(LineList, SameOrderAsInsertingOneByOne) {
  std::mt19937 random(2026);
  const char* pieces[] = {"", " ", "-", "a", "A", "b", "B 1", "b 1", "a 2", "A 2", "#a", "c", "C c"};
  for (int round = 0; round < 200; ++round) {
    Lines body;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      // Distinct texts with few distinct keys: a marker before the key.
      std::string text = pieces[random() % std::size(pieces)];
      // The marker holds no letter or digit, so it leaves the key alone. For i = 5 it is "++", and
      // the byte that may follow the piece is '/' - 1 - 1, a '-', which joins the key if there is
      // one.
      text.insert(0, std::string(static_cast<std::size_t>(i % 3), i % 2 ? '+' : '*'));
      body.push_back(text + (random() % 2 ? "" : std::string(1, static_cast<char>('/' - 1 - i % 4))));
    }
    EXPECT_EQ(Sorted({}, body), InsertedOneByOne(body)) << "round " << round;
  }
}

TEST(LineList, ManyLinesSortInTheOrderOfInsertingOneByOne) {
  // Enough lines for the sort to go by the keys' first 8 bytes, with keys
  // that share them all, differ only behind them, end within them, hold a
  // zero byte (the padding of a short key) or repeat.
  std::mt19937 random(18);
  // The length 2 keeps the zero byte, at which a conversion from the bare literal would stop.
  const std::string pieces[] = {
      "QQ1ABCDEFGH",         "QQ1ABCDEFGX", "QQ1ABCDE", "QQ1ABCD", "QQ1ABCDEF",     "QQ2", "Q",
      std::string("A\0", 2), "A",           "zz9",      "ZZ9",     "QQ1ABCDEFGH 2", "9",   "\xE9qq"};
  for (int round = 0; round < 12; ++round) {
    Lines body;
    const int count = 65 + static_cast<int>(random() % 3000);
    for (int i = 0; i < count; ++i) {
      std::string text = pieces[random() % std::size(pieces)];
      text.insert(0, std::string(random() % 2, '-'));
      body.push_back(text + "," + std::to_string(random() % 50));
    }
    // Whole texts are compared, so lines with a leading '-' gather in front and the keys form two
    // mostly rising runs.
    if (round % 3 == 0) std::sort(body.begin(), body.end());  // mostly in order already
    EXPECT_EQ(Sorted({}, body), InsertedOneByOne(body)) << "round " << round;
  }
}

}  // namespace
