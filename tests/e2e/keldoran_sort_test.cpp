// Whole runs of keldoran that sort: the modes chosen by the arguments, the
// order of the sorted lines with their rewritten first word and callsign
// group, the line ends of the source, DOS-style names, and files whose line
// numbers need more than 16 bits.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "keldoran_runner.hpp"

namespace KeldoranE2e {
namespace {

// A small map file and each of its lines as the body pass stores it.
const std::string kL1 = "Map of the north";
const std::string kL2 = "link section";
// Exercises several rules at once: leading blanks stay in the text but not in the sort key, and
// the group has mixed case, a blank after the comma and entries out of order.
const std::string kL3 = "  qq1ab,JO31AB,2,438.125,25,(qq3ef, QQ2CD#),Relay north";
// The '#' in front is no part of the key, so this line sorts under q and not among the
// punctuation. Its group is empty and must stay "()".
const std::string kL4 = "#qq0abc,JO30AA,1,145.5,10,(),hash";
// Has an empty key and therefore sorts before every line with a letter or digit.
const std::string kL5 = "";
const std::string kL6 = "aa1b,JO30AB,1,145.5,10,(qq0abc),x";
const std::string kTest = Lines({kL1, kL2, kL3, kL4, kL5, kL6});

// Only the first word gets capitals; "of the north" stays as read.
const std::string kB1 = "MAP of the north";
const std::string kB2 = "LINK section";
// The group is put in capitals, freed of its blank and sorted, so QQ2CD# moves ahead of QQ3EF and
// keeps its '#'. The leading blanks and the remaining fields are unchanged.
const std::string kB3 = "  QQ1AB,JO31AB,2,438.125,25,(QQ2CD#,QQ3EF),Relay north";
const std::string kB4 = "#QQ0ABC,JO30AA,1,145.5,10,(),hash";
const std::string kB5 = "";
const std::string kB6 = "AA1B,JO30AB,1,145.5,10,(QQ0ABC),x";

// kTest sorted whole, after a header of its first line, and after a header
// of its first two lines (the second holds "link").
const std::string kWhole = Lines({kB5, kB6, kB2, kB1, kB4, kB3});
// Mixes both spellings on purpose: kL1 is a header line and stays as read, while "link section"
// now belongs to the body and appears as LINK.
const std::string kAfterOne = Lines({kL1, kB5, kB6, kB2, kB4, kB3});
// Both header lines are the unmodified source lines, so "link" keeps its small letters here.
const std::string kAfterTwo = Lines({kL1, kL2, kB5, kB6, kB4, kB3});

// `letter`, then `number` in `digits` digits with leading zeros, and CR LF.
std::string NumberedLine(char letter, int number, int digits) {
  char text[32];
  // The '*' takes its width from `digits`, which therefore precedes `number` in the arguments. For
  // 'Q', 7 and 5 this gives "Q00007" and CR LF, 8 bytes. The width is a minimum: a number with
  // more digits is written in full and makes a longer line.
  std::snprintf(text, sizeof text, "%c%0*d\r\n", letter, digits, number);
  return text;
}

// 31 header lines in falling order, then two body lines.
std::string ThirtyOneHeaderLines() {
  std::string bytes;
  // Runs from h31 down to h01 in small letters, so a header line that was sorted or put in
  // capitals by mistake would show in the comparison.
  for (int number = 31; number >= 1; --number) bytes += NumberedLine('h', number, 2);
  return bytes;
}
// Must stay above kLong and kLongSorted: objects at namespace scope in one source file are
// initialised in the order of their definitions, and both of those copy this string.
const std::string kHeader31 = ThirtyOneHeaderLines();
// 31 is $1F, so a hexadecimal start line skips exactly the header. Reading only the 1 would pull
// 30 of the header lines into the sort. The two body lines bring the expected count to 33.
const std::string kLong = kHeader31 + Lines({"b2", "b1"});
const std::string kLongSorted = kHeader31 + Lines({"B1", "B2"});

// Separates the cases about choosing a mode from those about sort order; it has no state, since
// each run gets its own scratch folder.
class Modes : public testing::TestWithParam<RunCase> {};

// The count in the transcript covers all lines read, header included, so it is 6 for kTest
// whatever the start line.
TEST_P(Modes, WritesTheTargetAndTheCount) { CheckRun(GetParam()); }

// With two arguments, the second may be start line, search word or target, and the result shows
// which was chosen: a target leaves "test" unchanged and creates a file of that name. "$FFFFFFFF"
// is read as -1 and sorts everything like any negative number, while -2147483648 is expected as a
// file name. The empty search word passes over "" and stops at the line of two blanks, which makes
// a header of two lines; with a lone quote, the first line that is not empty is kL1.
INSTANTIATE_TEST_SUITE_P(
    Keldoran, Modes,
    testing::Values(
        RunCase{"WholeFileIntoItself", {{"test", kTest}}, {"test"}, "", CountedRun(6), {{"test", kWhole}}},
        RunCase{"WholeFileIntoAnother",
                {{"test", kTest}},
                {"test", "out"},
                "",
                CountedRun(6),
                {{"test", kTest}, {"out", kWhole}}},
        RunCase{"WholeFileReplacesAnExistingTarget",
                {{"test", kTest}, {"out", "old\r\n"}},
                {"test", "out"},
                "",
                CountedRun(6),
                {{"test", kTest}, {"out", kWhole}}},
        RunCase{
            "StartLineKeepsThatManyLines", {{"test", kTest}}, {"test", "1"}, "", CountedRun(6), {{"test", kAfterOne}}},
        RunCase{"StartLineWithPlusSign", {{"test", kTest}}, {"test", "+1"}, "", CountedRun(6), {{"test", kAfterOne}}},
        RunCase{"StartLineAfterLeadingBlanks",
                {{"test", kTest}},
                {"test", "  1"},
                "",
                CountedRun(6),
                {{"test", kAfterOne}}},
        RunCase{"StartLineTwo", {{"test", kTest}}, {"test", "2"}, "", CountedRun(6), {{"test", kAfterTwo}}},
        RunCase{"HexStartLine", {{"long", kLong}}, {"long", "$1F"}, "", CountedRun(33), {{"long", kLongSorted}}},
        RunCase{"NegativeStartLineSortsAll", {{"test", kTest}}, {"test", "-5"}, "", CountedRun(6), {{"test", kWhole}}},
        RunCase{"StartLineZeroSortsAll", {{"test", kTest}}, {"test", "0"}, "", CountedRun(6), {{"test", kWhole}}},
        RunCase{"EightHexFIsMinusOne", {{"test", kTest}}, {"test", "$FFFFFFFF"}, "", CountedRun(6), {{"test", kWhole}}},
        RunCase{"QuotedSearchWord", {{"test", kTest}}, {"test", "\"link\""}, "", CountedRun(6), {{"test", kAfterTwo}}},
        RunCase{"SearchWordInsideALine",
                {{"test", kTest}},
                {"test", "\"of the\""},
                "",
                CountedRun(6),
                {{"test", kAfterOne}}},
        // A blank line does not hold the empty word; the first line that is
        // not empty (blanks count) does.
        RunCase{"EmptySearchWord",
                {{"test", Lines({"", "  "}) + kTest}},
                {"test", "\"\""},
                "",
                CountedRun(8),
                {{"test", Lines({"", "  ", kB5, kB6, kB2, kB1, kB4, kB3})}}},
        RunCase{"LoneQuoteIsTheEmptySearchWord",
                {{"test", Lines({""}) + kTest}},
                {"test", "\""},
                "",
                CountedRun(7),
                {{"test", Lines({"", kL1, kB5, kB6, kB2, kB4, kB3})}}},
        RunCase{"ThreeArgumentsWithStartLine",
                {{"test", kTest}},
                {"test", "out", "2"},
                "",
                CountedRun(6),
                {{"test", kTest}, {"out", kAfterTwo}}},
        RunCase{"ThreeArgumentsWithLowerCaseHex",
                {{"long", kLong}},
                {"long", "out", "$1f"},
                "",
                CountedRun(33),
                {{"long", kLong}, {"out", kLongSorted}}},
        RunCase{"ThreeArgumentsWithSearchWord",
                {{"test", kTest}},
                {"test", "out", "\"link\""},
                "",
                CountedRun(6),
                {{"test", kTest}, {"out", kAfterTwo}}},
        // Only an argument that both begins and ends with a quote is a
        // search word, and only a number that fits 32 bits is a start line.
        RunCase{"LeadingQuoteOnlyIsATarget",
                {{"test", kTest}},
                {"test", "\"out"},
                "",
                CountedRun(6),
                {{"test", kTest}, {"\"out", kWhole}}},
        RunCase{"TrailingQuoteOnlyIsATarget",
                {{"test", kTest}},
                {"test", "out\""},
                "",
                CountedRun(6),
                {{"test", kTest}, {"out\"", kWhole}}},
        RunCase{"NumberWithALetterIsATarget",
                {{"test", kTest}},
                {"test", "12a"},
                "",
                CountedRun(6),
                {{"test", kTest}, {"12a", kWhole}}},
        RunCase{"NumberWithATrailingBlankIsATarget",
                {{"test", kTest}},
                {"test", "1 "},
                "",
                CountedRun(6),
                {{"test", kTest}, {"1 ", kWhole}}},
        RunCase{"NumberBeyond32BitsIsATarget",
                {{"test", kTest}},
                {"test", "2147483648"},
                "",
                CountedRun(6),
                {{"test", kTest}, {"2147483648", kWhole}}},
        RunCase{"NegativeNumberBeyond32BitsIsATarget",
                {{"test", kTest}},
                {"test", "-2147483648"},
                "",
                CountedRun(6),
                {{"test", kTest}, {"-2147483648", kWhole}}},
        // Header lines are stored as read: no capitals, no group rewritten,
        // a missing ')' is no fault there.
        RunCase{"HeaderLinesStayAsRead",
                {{"test", Lines({"zz (x", "yy (qq0b, qq0a)", "xx qq", "b", "a"})}},
                {"test", "3"},
                "",
                CountedRun(5),
                {{"test", Lines({"zz (x", "yy (qq0b, qq0a)", "xx qq", "A", "B"})}}}),
    CaseName);

// Callsign groups of 55 entries, in falling and in rising order.
std::string ManyCallsigns(bool rising) {
  std::vector<std::string> calls;
  // Five letters with ten digits each give 50 entries, and f0 to f4 below raise them to 55.
  // Running the digit inside the letter yields rising order directly, so the expected group needs
  // no sorting here.
  for (char letter = 'a'; letter <= 'e'; ++letter) {
    // The string around the letter matters: adding two plain chars would add their codes instead
    // of joining them.
    for (char digit = '0'; digit <= '9'; ++digit) calls.push_back(std::string(1, letter) + digit);
  }
  for (char digit = '0'; digit <= '4'; ++digit) calls.push_back(std::string("f") + digit);
  std::string group;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    // The falling order reads the same list from its end: i = 0 takes index 54, which is f4.
    std::string call = calls[rising ? i : calls.size() - 1 - i];
    // Only the rising group stands for the program's output, so only it gets capitals; the falling
    // one is input in small letters.
    if (rising) call[0] = static_cast<char>(call[0] - 'a' + 'A');
    // No separator goes before the first entry. The input uses comma and blank, the output a comma
    // alone. The input group has 55 * 2 + 54 * 2 = 218 characters, and the 7 around it make a line
    // of 225, within the limit of 255.
    group += (group.empty() ? "" : rising ? "," : ", ") + call;
  }
  return group;
}

// Serves the table of small sources below. The plain TEST further down shares the word Order but
// has no parameter and does not use this class.
class Order : public testing::TestWithParam<RunCase> {};

TEST_P(Order, SortsTheBody) { CheckRun(GetParam()); }

// Every case sorts the whole file `m` into itself.
RunCase Sorts(const char* name, const std::string& source, long lines, const std::string& sorted) {
  // RunCase keeps the pointer `name` without copying the text, so callers must pass a string that
  // outlives the tests, such as a literal. `lines` is the number of lines the program reads, which
  // ends at character 26 and can be less than the source seems to hold.
  return RunCase{name, {{"m", source}}, {"m"}, "", CountedRun(lines), {{"m", sorted}}};
}

INSTANTIATE_TEST_SUITE_P(
    Keldoran, Order,
    testing::Values(
        Sorts("WorkedExampleLine", Lines({"  qq1ab,JO31AB,2,438.125,25,(qq3ef, QQ2CD#),Relay north"}), 1,
              Lines({"  QQ1AB,JO31AB,2,438.125,25,(QQ2CD#,QQ3EF),Relay north"})),
        Sorts("CharacterCodeOrder", Lines({"QQ0C", "QQ0A", "qq0d", "QQ0B", "9QQ"}), 5,
              Lines({"9QQ", "QQ0A", "QQ0B", "QQ0C", "QQ0D"})),
        Sorts("KeyStartsAtTheFirstLetterOrDigit", Lines({"QQ0B", "#qq0abc", "  qq0a x"}), 3,
              Lines({"  QQ0A x", "#QQ0ABC", "QQ0B"})),
        // Codes above 127 sort after every letter, and are no letters.
        Sorts("UnsignedCharacterOrder",
              Lines({"qq0a\x84"
                     "b",
                     "qq0az", "\x81qq0a"}),
              3,
              Lines({"\x81QQ0A", "QQ0AZ",
                     "QQ0A\x84"
                     "b"})),
        Sorts("NulIsAnOrdinaryCharacter", Lines({std::string("qq0a\0b", 6), "qq0a"}), 2,
              Lines({"QQ0A", std::string("QQ0A\0b", 6)})),
        Sorts("BlankBeforeLetterAndPrefixFirst", Lines({"QQ0AB", "QQ0A X", "QQ0A"}), 3,
              Lines({"QQ0A", "QQ0A X", "QQ0AB"})),
        Sorts("FirstWordOnlyInCapitals", Lines({"qq0b tail (x)", "  qq0abc-2 link", "QQ0B tail (x)"}), 3,
              Lines({"  QQ0ABC-2 link", "QQ0B tail (X)", "QQ0B tail (X)"})),
        // Equal keys: below the greatest key the later line goes first, at
        // the greatest key it is appended.
        Sorts("EqualKeyBelowTheGreatestGoesFirst", Lines({"B 1", "#A 1", "-A 1"}), 3, Lines({"-A 1", "#A 1", "B 1"})),
        Sorts("EqualToTheGreatestKeyIsAppended", Lines({"#A 1", "-A 1", "/a 1"}), 3, Lines({"#A 1", "-A 1", "/A 1"})),
        Sorts("EmptyKeysGatherInFront", Lines({"", "  ", "QQ0A", ".", "--", "qq0b", "!"}), 7,
              Lines({"!", "--", ".", "", "  ", "QQ0A", "QQ0B"})),
        Sorts("LongLineWithoutLetterHasAnEmptyKey", Lines({"QQ0A", std::string(255, '-')}), 2,
              Lines({std::string(255, '-'), "QQ0A"})),
        Sorts("LineOfExactly255Characters", Lines({"QQ0B", "qq0a " + std::string(250, 'x')}), 2,
              Lines({"QQ0A " + std::string(250, 'x'), "QQ0B"})),
        Sorts("GroupsRewritten",
              Lines({"qq0z,(qq0b; qq0a.9QQ),(zz, yy)", "x (qq0a-1@, qq0a, --)", "y ( , ;)", "w ) no group",
                     "v (qq0a(qq0b)", "u (abcdefgh------, QQ0A)"}),
              6,
              Lines({"QQ0Z,(9QQ,QQ0A,QQ0B),(zz, yy)", "U (ABCDEFGH-----,QQ0A)", "V (QQ0A,QQ0B)", "W ) no group",
                     "X (QQ0A,QQ0A-1@)", "Y ()"})),
        Sorts("GroupOfMoreThanFiftyCallsigns", Lines({"qq0a (" + ManyCallsigns(false) + ")"}), 1,
              Lines({"QQ0A (" + ManyCallsigns(true) + ")"})),
        // Line ends: CR ends a line, with or without the LF after it; a lone
        // LF is part of the line; a last line without an end is read; the
        // input ends at character 26, and the bytes from it on are written
        // back behind the sorted lines as they were.
        Sorts("CarriageReturnAloneEndsALine", "bb\raa\r\n", 2, Lines({"AA", "BB"})),
        Sorts("CarriageReturnTwice", "bb\r\r\naa", 3, Lines({"", "AA", "BB"})),
        Sorts("LoneLineFeedIsPartOfTheLine", "cc\nzz\r\nbb\r\n", 2, Lines({"BB", "CC\nzz"})),
        Sorts("LastLineWithoutLineEnd", "bb\r\naa", 2, Lines({"AA", "BB"})),
        Sorts("EndOfFileCharacter",
              "bb\r\naa\r\n\x1a"
              "cc\r\n",
              2,
              Lines({"AA", "BB"}) + "\x1a"
                                    "cc\r\n"),
        Sorts("EndOfFileCharacterInsideALine", "bb\r\nzz\x1a\r\naa\r\n", 2, Lines({"BB", "ZZ"}) + "\x1a\r\naa\r\n"),
        Sorts("EndOfFileMarkAlone", "bb\r\naa\r\n\x1a", 2, Lines({"AA", "BB"}) + "\x1a"),
        Sorts("EmptyLastLine", "bb\r\n\r\n", 2, Lines({"", "BB"}))),
    CaseName);

// The body order that inserting the lines one by one gives: a line goes
// behind the last one when its key is not less than the last one's, and
// otherwise directly before the first line whose key is not less than its
// own. The first word is put in capitals first.
std::vector<std::string> InsertedOneByOne(const std::vector<std::string>& lines) {
  // Compares with fixed ranges, so the result depends on no locale. Codes above 127 fall outside
  // all three ranges whether char is signed or not.
  const auto isCallsignChar = [](char code) {
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
  };
  std::vector<std::string> texts;
  // Runs parallel to `texts`: the same index holds a line and its key, so each insertion must be
  // made in both at the same place.
  std::vector<std::string> keys;
  // Takes a copy, because the first word is changed in place while the caller still needs the
  // original lines as source.
  for (std::string line : lines) {
    // Ends at line.size() when the line has no letter or digit; the key is then empty.
    std::size_t keyPos = 0;
    while (keyPos < line.size() && !isCallsignChar(line[keyPos])) ++keyPos;
    // Stops at the first other character, so "qq0a-1" becomes "QQ0A-1" and a later word keeps its
    // small letters.
    for (std::size_t at = keyPos; at < line.size() && isCallsignChar(line[at]); ++at) {
      if (line[at] >= 'a' && line[at] <= 'z') line[at] = static_cast<char>(line[at] - 'a' + 'A');
    }
    // Reaches to the end of the line, not just of the first word: "  qq0a x" has the key "QQ0A x".
    // It is cut after the capitals are made, so qq0a and QQ0A count as equal.
    const std::string key = line.substr(keyPos);
    // Appending is the default, which also covers the first line, when there is no last key to
    // compare with.
    std::size_t at = keys.size();
    // The comparison is strict, so a key equal to the last one stays appended. With the last key
    // B, a second A goes before the first A, but a second B goes behind the first. Strings compare
    // their characters as unsigned codes, as the program's order requires.
    if (!keys.empty() && keys.back() > key) {
      // The search needs no bound: the last key is greater than the new one, so the loop stops
      // there at the latest.
      at = 0;
      while (keys[at] < key) ++at;
    }
    texts.insert(texts.begin() + static_cast<std::ptrdiff_t>(at), line);
    keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), key);
  }
  return texts;
}

// Many lines in a scrambled order, few distinct keys and prefixes that make
// lines of equal keys tell apart, lines without any key among them.
TEST(Order, ScrambledLinesWithManyEqualKeys) {
  // None of the prefixes holds a letter or digit, so they never enter the key. They only make
  // lines with equal keys distinguishable, without which a wrong order among them would go
  // unnoticed.
  const std::vector<std::string> prefixes{"", "#", "-", " ", "  ", "*", "!!"};
  // qq0a and QQ0A meet in one key once capitals are made. With the empty word the key starts in
  // the tail, or is empty if the tail is empty too.
  const std::vector<std::string> words{"qq0a", "QQ0A", "qq0b", "a1", "9z", "", "qq0a1", "Q"};
  // After an empty word the tail supplies the first word: " qq0a" then becomes " QQ0A", while
  // behind another word it stays in small letters.
  const std::vector<std::string> tails{"", " x", " y", ",JO31AB", "-1", " qq0a"};
  std::vector<std::string> lines;
  // A fixed start value makes the scrambled lines repeatable, so a failure can be reproduced.
  std::uint32_t state = 12345;
  const auto next = [&state](std::size_t range) {
    // Unsigned 32-bit arithmetic wraps around by definition, which this generator depends on.
    state = state * 1103515245u + 12345u;
    // Uses the upper half of the state, since the low bits of such a generator repeat after short
    // periods. The result lies between 0 and range - 1; `range` must not be 0.
    return static_cast<std::size_t>((state >> 16) % range);
  };
  for (int count = 0; count < 4000; ++count) {
    // There are 7 * 8 * 6 = 336 combinations for 4000 lines, so repeats are certain. The language
    // leaves open which of the three calls to `next` runs first; source and expectation both come
    // from `lines`, so the check holds for any order.
    lines.push_back(prefixes[next(prefixes.size())] + words[next(words.size())] + tails[next(tails.size())]);
  }
  std::string source;
  for (const std::string& line : lines) source += line + "\r\n";
  std::string sorted;
  for (const std::string& line : InsertedOneByOne(lines)) sorted += line + "\r\n";

  // The name can be empty because CaseName is not used for a plain TEST. Writing to "out" also
  // checks that the source stays unchanged.
  CheckRun(RunCase{"", {{"m", source}}, {"m", "out"}, "", CountedRun(4000), {{"m", source}, {"out", sorted}}});
}

// DOS-style names: letter case does not matter, and '\' separates folders.
class DosNames : public testing::TestWithParam<RunCase> {};

// The folder check compares names exactly, so it also catches a run that finds the right file but
// leaves a second one in another spelling.
TEST_P(DosNames, FindTheFiles) { CheckRun(GetParam()); }

// Lives in an unnamed namespace, so it does not clash with a constant of the same name in another
// test source.
const std::string kMap = Lines({"qq0b", "qq0a"});
const std::string kMapSorted = Lines({"QQ0A", "QQ0B"});

INSTANTIATE_TEST_SUITE_P(Keldoran, DosNames,
                         testing::Values(RunCase{"UpperCaseNameFindsTheFile",
                                                 {{"map.txt", kMap}},
                                                 {"MAP.TXT"},
                                                 "",
                                                 CountedRun(2),
                                                 {{"map.txt", kMapSorted}}},
                                         RunCase{"BackslashSeparatesFolders",
                                                 {{"sub/map.txt", kMap}},
                                                 {"sub\\map.txt"},
                                                 "",
                                                 CountedRun(2),
                                                 {{"sub/", ""}, {"sub/map.txt", kMapSorted}}},
                                         RunCase{"NewTargetInAFolderKeepsItsName",
                                                 {{"sub/map.txt", kMap}},
                                                 {"SUB\\Map.Txt", "sub\\OUT.TXT"},
                                                 "",
                                                 CountedRun(2),
                                                 {{"sub/", ""}, {"sub/map.txt", kMap}, {"sub/OUT.TXT", kMapSorted}}},
                                         // A name to write is taken as typed: its
                                         // case variant is another file.
                                         RunCase{"TargetBesideItsCaseVariantIsNew",
                                                 {{"map.txt", kMap}, {"Out.txt", "old\r\n"}},
                                                 {"MAP.TXT", "out.txt"},
                                                 "",
                                                 CountedRun(2),
                                                 {{"Out.txt", "old\r\n"}, {"map.txt", kMap}, {"out.txt", kMapSorted}}},

                                         RunCase{"MissingSourceIsNamedAsTyped",
                                                 {{"sub/", ""}},
                                                 {"SUB\\MAP.TXT"},
                                                 "",
                                                 kBannerLine + "Datei \"SUB\\MAP.TXT\" nicht ansprechbar!\n",
                                                 {{"sub/", ""}}}),
                         CaseName);

// Line counts beyond 32767: 40005 lines in falling order.
std::string FallingLines(int count) {
  std::string bytes;
  // Five digits keep each line at 8 bytes for counts up to 99999, and make the order of the texts
  // equal to the order of the numbers.
  for (int number = count; number >= 1; --number) bytes += NumberedLine('Q', number, 5);
  return bytes;
}
std::string RisingLines(int from, int to) {
  std::string bytes;
  // Both ends are included, and `from` greater than `to` gives an empty string.
  for (int number = from; number <= to; ++number) bytes += NumberedLine('Q', number, 5);
  return bytes;
}

// Kept apart because its sources are large: 40005 lines of 8 bytes are 320040 bytes.
class ManyLines : public testing::TestWithParam<RunCase> {};

// Held in a signed 16-bit number, 40005 would turn into -25531, so a narrow counter shows in the
// printed count, in the start line or in the line number of a message.
TEST_P(ManyLines, CountBeyond16Bits) { CheckRun(GetParam()); }

const std::string kFalling = FallingLines(40005);

INSTANTIATE_TEST_SUITE_P(Keldoran, ManyLines,
                         testing::Values(RunCase{"WholeFileSorts",
                                                 {{"big", kFalling}},
                                                 {"big"},
                                                 "",
                                                 CountedRun(40005),
                                                 {{"big", RisingLines(1, 40005)}}},
                                         RunCase{"StartLine40000",
                                                 {{"big", kFalling}},
                                                 {"big", "40000"},
                                                 "",
                                                 CountedRun(40005),
                                                 {{"big", kFalling.substr(0, 40000 * 8) + RisingLines(1, 5)}}},
                                         RunCase{"StartLineBeyondTheEndLeavesTheFile",
                                                 {{"big", kFalling}},
                                                 {"big", "40005"},
                                                 "",
                                                 CountedRun(40005),
                                                 {{"big", kFalling}}},
                                         RunCase{"MissingBracketInLine40006",
                                                 {{"big", kFalling + Lines({"bad (x"})}},
                                                 {"big", "40000"},
                                                 "",
                                                 kBannerLine + "Fehlende Klammer-Zu in Zeile 40006!\n",
                                                 {{"big", kFalling + Lines({"bad (x"})}}},
                                         RunCase{"OverlongCallsignInLine40006",
                                                 {{"big", kFalling + Lines({"bad (abcdefghi)"})}},
                                                 {"big"},
                                                 "",
                                                 kBannerLine + "Zu langes Rufzeichen \"abcdefghi\" in Zeile 40006!\n",
                                                 {{"big", kFalling + Lines({"bad (abcdefghi)"})}}},
                                         RunCase{"OverlongLine40006",
                                                 {{"big", kFalling + Lines({std::string(256, 'x')})}},
                                                 {"big"},
                                                 "",
                                                 kBannerLine + "Zeile 40006 ist laenger als 255 Zeichen!\n",
                                                 {{"big", kFalling + Lines({std::string(256, 'x')})}}}),
                         CaseName);

}  // namespace
}  // namespace KeldoranE2e
