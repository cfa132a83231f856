// The built velfix on a table of small map files: for each, the diff it
// shows, the bytes it writes, its notes, summary and exit status, the diff
// applied with patch and git apply, a second run on the result, and the count
// of link faults that its summary gives for velcheck against velcheck's own
// error list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "velfix_runner.hpp"

namespace {

using TestSupport::ReadFileBytes;
using TestSupport::ScratchDir;
using TestSupport::WriteFileBytes;

// A station line ending in CR LF.
std::string StationLine(const std::string& callsign, const std::string& list, const std::string& comment = "c") {
  // The text between callsign and list has 14 characters, so QQ1BB with the list (QQ1CC) and the
  // comment b makes 5 + 14 + 7 + 2 = 28 characters before CR LF. The cases on the line limit build
  // on such lengths.
  return callsign + ",JO31AA,1, , ," + list + "," + comment + "\r\n";
}

// The line without its CR LF, padded with trailing blanks to `length` characters, and its CR LF.
std::string Padded(const std::string& line, std::size_t length) {
  // The last two characters are cut without a look at them, so only a line with its CR LF may be
  // passed in.
  std::string text = line.substr(0, line.size() - 2);
  // resize also cuts, so a length below that of the text would take away its end without a word.
  // kShortB has 28 characters and gets 220 blanks for a length of 248.
  text.resize(length, ' ');
  return text + "\r\n";
}

// A line of the file (ending in its line feed) as a line of a diff's hunk.
std::string Context(const std::string& line) { return " " + line; }
// The sign goes in front of the line with its own CR LF, so the CR stays inside the diff line as
// it is in the map file. The last case has a lone line feed and a missing line end, and spells out
// those diff lines by hand.
std::string Removed(const std::string& line) { return "-" + line; }
std::string Added(const std::string& line) { return "+" + line; }

// Builds one hunk from lines that already carry their sign. The range is taken as given and not
// counted from the lines, so both have to change together: two context lines, one removed and one
// added need "-1,3 +1,3", as a context line counts on both sides.
std::string Hunk(const std::string& range, std::initializer_list<std::string> lines) {
  std::string text = "@@ " + range + " @@\n";
  for (const std::string& line : lines) text += line;
  return text;
}

// One row of the table: the input, the flags and all that velfix has to give for them. The rows
// are filled by position, so a new field changes the meaning of each value behind it in every row.
struct FileCase {
  const char* Name;
  // These go before the file name in all three velfix runs, the second run on the result included.
  std::vector<std::string> Flags;
  // Where Before and After are equal, the test expects no repair: it then wants no diff, leaves
  // out patch and git apply, and takes ExitStatus for the run that only shows.
  std::string Before;
  std::string After;
  std::string Hunks;  // the diff behind its two header lines
  // The summary up to the colon before the file name, worded as for a run that writes. Unwritten()
  // turns it into the wording of the run that only shows the diff.
  const char* Summary;
  const char* Velcheck;            // the summary's line on velcheck's counts
  std::vector<std::string> Notes;  // the faults and notes on standard error, each behind "map.txt:"
  // It is 1 where a link fault is left after the repairs and 0 where none is. A run that only
  // shows the diff gives 1 for a pending repair too, so the test does not use this value there.
  int ExitStatus;                  // of the run that writes
};

// GoogleTest finds this function by its argument type and prints the case by its name when a test
// fails, in place of a dump of the object's bytes.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.Name; }

// Three stations with one fault: QQ1AA links to QQ1BB with the mark '#', and QQ1BB does not
// answer, while QQ1BB and QQ1CC name each other.
const std::string kA1 = StationLine("QQ1AA", "(QQ1BB#)");
const std::string kB1 = StationLine("QQ1BB", "(QQ1CC)");
// The answer goes to the end of the list, takes over the mark of the link that it answers, and has
// no blank after the comma because the list has none.
const std::string kB1Fixed = StationLine("QQ1BB", "(QQ1CC,QQ1AA#)");
const std::string kC1 = StationLine("QQ1CC", "(QQ1BB)");
// Built from the constants above, which must stay above it: objects in one source file are
// initialised in the order of their definitions, and a line defined further down would still be
// empty here.
const std::string kOneSidedHunk = Hunk("-1,3 +1,3", {Context(kA1), Removed(kB1), Added(kB1Fixed), Context(kC1)});
// The same links as kB1 with another comment, used where the length of the line matters. It has 28
// characters before CR LF.
const std::string kShortB = StationLine("QQ1BB", "(QQ1CC)", "b");

// Summary of the cases in which one link is added back and nothing else is wrong. All the counts
// are given even when they are 0, and the singular is used for 1 only.
const char* const kOneAdded =
    "1 one-sided link added back, links to 0 stations without a line left, 0 mistyped links left, 0 repairs refused "
    "by the line limit";
// "The same" stands where velcheck's number equals the faults that velfix counts itself. Where the
// two differ, the line has the wording of perEntry below.
const char* const kSameOne = "velcheck counts the same 1 link fault";
const char* const kSameTwo = "velcheck counts the same 2 link faults";
// A refused repair leaves the first number at 0 and is counted at the end, so these cases exit
// with 1 although the file is not changed.
const char* const kOneRefused =
    "0 one-sided links added back, links to 0 stations without a line left, 0 mistyped links left, 1 repair "
    "refused by the line limit";

// Builds the rows of the table. The lines that several rows share are named first, so that the
// input, the result and the hunk of a row use the same bytes, and a difference between them is one
// that the row spells out.
std::vector<FileCase> Cases() {
  const std::string bothA = StationLine("QQ1AA", "(QQ1BB)");
  const std::string bothB = StationLine("QQ1BB", "()");
  const std::string bothC = StationLine("QQ1CC", "(QQ1AA$)");
  // QQ9ZZ stands in the middle of a list with blanks. Dropped, it must take one comma and one
  // blank with it, so that (QQ1BB, QQ9ZZ, QQ1CC) becomes (QQ1BB, QQ1CC).
  const std::string missingA = StationLine("QQ1AA", "(QQ1BB, QQ9ZZ, QQ1CC)");
  const std::string missingB = StationLine("QQ1BB", "(QQ1AA)");
  const std::string missingC = StationLine("QQ1CC", "(QQ1AA)");
  const std::string header = "Velmark map, region north\r\nCallsign,Locator,Type,Frequency,Radius,(Links),Comment\r\n";
  // QQ1EE links to QQ1AA without an answer, but stands behind character 26. The row expects no
  // repair for it, which shows that nothing from there on is read as a record, while the bytes are
  // still kept in the output and in the diff's context.
  const std::string tail = "\x1a" + StationLine("QQ1EE", "(QQ1AA)") + "\r\nQQ";
  const std::string longB = Padded(kShortB, 249);  // ",QQ1AA#" makes 256
  // The longest line that can still take the entry: ",QQ1AA#" has 7 characters, and 248 + 7 = 255.
  // With longB, one character longer, the same repair is refused, so the two rows pin the limit
  // from both sides.
  const std::string fitB = Padded(kShortB, 248);
  // The text grows from 28 to 35 characters and 35 + 220 = 255, so the 220 trailing blanks of fitB
  // must all be kept; the repair may not gain room by cutting them.
  const std::string fitBFixed = Padded(StationLine("QQ1BB", "(QQ1CC,QQ1AA#)", "b"), 255);
  // Two entries but one link. One answer from QQ1BB settles both, and a drop has to take out both,
  // so velfix counts 1 repair where velcheck counts 2 faults.
  const std::string twiceA = StationLine("QQ1AA", "(QQ1BB,QQ1BB)");
  // One answer cannot match both marks. The first entry decides, QQ1BB gets QQ1AA#, and the entry
  // with '$' is then a mistyped link, so the run still ends with 1.
  const std::string marksA = StationLine("QQ1AA", "(QQ1BB#, QQ1BB$)");
  // The callsign is found behind blanks and a '#' and is added as QQ1AA in capitals. The line
  // itself is only context in the diff: its small letters and blanks must stay as they are.
  const std::string hashA = "  #qq1aa,JO31AA,1, , ,(qq1bb&),a  \r\n";
  // A list of one blank counts as empty: the entry goes in before the blank, without a comma, and
  // gives (QQ1AA& ).
  const std::string blankB = StationLine("QQ1BB", "( )");
  // A line feed without a CR does not end the record, but it ends a line for diff tools. The two
  // map lines are therefore three lines in the hunk, and the last of them needs the "No newline"
  // marker.
  const std::string lastB = "QQ1BB,JO31AA,1, , ,(),b\nc";
  // Its empty list makes a link to QQ2CD one-sided. In (QQ2CD, ,QQ3EF) dropping that link would
  // put the entry of blanks first, the list would be read as empty and QQ3EF would be lost, so
  // that row expects a refusal.
  const std::string noBack = "QQ2CD,JO31CD,1, , ,(),y\r\n";
  // QQ3EF answers QQ1AB, so only the link to QQ2CD is one-sided in the two rows that use this
  // line. In the second, (QQ3EF, , QQ2CD,) becomes (QQ3EF, ,,): the callsign goes with the blank
  // before it, and the three commas stay.
  const std::string backToAB = "QQ3EF,JO32EF,3, , ,(QQ1AB),z\r\n";
  // The entry of blanks in the middle is a link to a station without a line, just like QQ9ZZ. Both
  // go in one run and leave (QQ2CD,,  ), which the second run must accept with status 0: what is
  // left there counts as no link.
  const std::string blanksAB = "QQ1AB,JO31AB,2, , ,(QQ2CD, , QQ9ZZ,  ),x\r\n";
  // Used where the answer stands in a line that cannot be relied on. Once the only line of QQ2CD
  // has a faulty locator, once the answer is in a double entry; in both rows the link is left and
  // reported, and not counted as one-sided or missing.
  const std::string toCD = "QQ1AB,JO31AB,2, , ,(QQ2CD),x\r\n";
  // Both stations name each other, but with '#' on one side and '$' on the other. velfix does not
  // choose between the marks: it counts one mistyped link and leaves it, while velcheck reports it
  // from both sides.
  const std::string mistypedB = StationLine("QQ1BB", "(QQ1AA$)");
  const char* const addedBack = "2: QQ1BB: added QQ1AA back (line 1 links to QQ1BB)";
  const char* const addedMarked = "2: QQ1BB: added QQ1AA# back (line 1 links to QQ1BB)";
  // For rows where velcheck's number is higher than velfix's: a link named twice in one list, or a
  // mistyped link, which is in two lists. The test compares the number in this text with
  // velcheck's own list.
  const char* const perEntry =
      "velcheck counts 2 link faults: one for each entry that it reports, where velfix counts "
      "each link once";
  return {
      {"one-sided, mark carried over, list without blanks",
       {},
       kA1 + kB1 + kC1,
       kA1 + kB1Fixed + kC1,
       kOneSidedHunk,
       kOneAdded,
       kSameOne,
       {addedMarked},
       0},
      {"one-sided both ways, one added to an empty list",
       {},
       bothA + bothB + bothC,
       StationLine("QQ1AA", "(QQ1BB,QQ1CC$)") + StationLine("QQ1BB", "(QQ1AA)") + bothC,
       Hunk("-1,3 +1,3", {Removed(bothA), Removed(bothB), Added(StationLine("QQ1AA", "(QQ1BB,QQ1CC$)")),
                          Added(StationLine("QQ1BB", "(QQ1AA)")), Context(bothC)}),
       "2 one-sided links added back, links to 0 stations without a line left, 0 mistyped links left, 0 repairs "
       "refused by the line limit",
       kSameTwo,
       {"1: QQ1AA: added QQ1CC$ back (line 3 links to QQ1AA)", addedBack},
       0},
      {"one-sided both ways, dropped",
       {"--drop-one-sided"},
       bothA + bothB + bothC,
       StationLine("QQ1AA", "()") + bothB + StationLine("QQ1CC", "()"),
       Hunk("-1,3 +1,3", {Removed(bothA), Added(StationLine("QQ1AA", "()")), Context(bothB), Removed(bothC),
                          Added(StationLine("QQ1CC", "()"))}),
       "2 one-sided links dropped, links to 0 stations without a line left, 0 mistyped links left, 0 repairs refused "
       "by the line limit",
       kSameTwo,
       {"1: QQ1AA: dropped QQ1BB, as QQ1BB does not link back",
        "3: QQ1CC: dropped QQ1AA$, as QQ1AA does not link back"},
       0},
      {"a link to a station without a line, dropped from a list with blanks",
       {"--drop-missing"},
       missingA + missingB + missingC,
       StationLine("QQ1AA", "(QQ1BB, QQ1CC)") + missingB + missingC,
       Hunk("-1,3 +1,3",
            {Removed(missingA), Added(StationLine("QQ1AA", "(QQ1BB, QQ1CC)")), Context(missingB), Context(missingC)}),
       "0 one-sided links added back, links to 1 station without a line dropped, 0 mistyped links left, 0 repairs "
       "refused by the line limit",
       kSameOne,
       {"1: QQ1AA: dropped QQ9ZZ, which has no line"},
       0},
      {"a link to a station without a line, left without --drop-missing",
       {},
       missingA + missingB + missingC,
       missingA + missingB + missingC,
       "",
       "0 one-sided links added back, links to 1 station without a line left, 0 mistyped links left, 0 repairs "
       "refused by the line limit",
       kSameOne,
       {"1: QQ1AA: link to QQ9ZZ, which has no line, left as it is"},
       1},
      {"a station without a line named by two stations counts once, as velcheck counts it",
       {},
       StationLine("QQ1AA", "(QQ1BB, QQ9ZZ)") + StationLine("QQ1BB", "(QQ9ZZ,QQ1AA)"),
       StationLine("QQ1AA", "(QQ1BB, QQ9ZZ)") + StationLine("QQ1BB", "(QQ9ZZ,QQ1AA)"),
       "",
       "0 one-sided links added back, links to 1 station without a line left, 0 mistyped links left, 0 repairs "
       "refused by the line limit",
       kSameOne,
       {"1: QQ1AA: link to QQ9ZZ, which has no line, left as it is",
        "2: QQ1BB: link to QQ9ZZ, which has no line, left as it is"},
       1},
      {"a station without a line named by two stations, dropped from both",
       {"--drop-missing"},
       StationLine("QQ1AA", "(QQ1BB, QQ9ZZ)") + StationLine("QQ1BB", "(QQ9ZZ,QQ1AA)"),
       StationLine("QQ1AA", "(QQ1BB)") + StationLine("QQ1BB", "(QQ1AA)"),
       Hunk("-1,2 +1,2",
            {Removed(StationLine("QQ1AA", "(QQ1BB, QQ9ZZ)")), Removed(StationLine("QQ1BB", "(QQ9ZZ,QQ1AA)")),
             Added(StationLine("QQ1AA", "(QQ1BB)")), Added(StationLine("QQ1BB", "(QQ1AA)"))}),
       "0 one-sided links added back, links to 1 station without a line dropped, 0 mistyped links left, 0 repairs "
       "refused by the line limit",
       kSameOne,
       {"1: QQ1AA: dropped QQ9ZZ, which has no line", "2: QQ1BB: dropped QQ9ZZ, which has no line"},
       0},
      {"entries of blanks beside links to stations without a line, all dropped in one run",
       {"--drop-missing"},
       blanksAB + "QQ2CD,JO31CD,1, , ,(QQ1AB),y\r\n",
       "QQ1AB,JO31AB,2, , ,(QQ2CD,,  ),x\r\nQQ2CD,JO31CD,1, , ,(QQ1AB),y\r\n",
       Hunk("-1,2 +1,2", {Removed(blanksAB), Added("QQ1AB,JO31AB,2, , ,(QQ2CD,,  ),x\r\n"),
                          Context("QQ2CD,JO31CD,1, , ,(QQ1AB),y\r\n")}),
       "0 one-sided links added back, links to 2 stations without a line dropped, 0 mistyped links left, 0 repairs "
       "refused by the line limit",
       kSameTwo,
       {"1: QQ1AB: dropped an entry of blanks, which has no line", "1: QQ1AB: dropped QQ9ZZ, which has no line"},
       0},
      {"a first entry before an entry of blanks is not dropped: the list would be read as empty",
       {"--drop-one-sided"},
       "QQ1AB,JO31AB,2, , ,(QQ2CD, ,QQ3EF),x\r\n" + noBack + backToAB,
       "QQ1AB,JO31AB,2, , ,(QQ2CD, ,QQ3EF),x\r\n" + noBack + backToAB,
       "",
       "0 one-sided links dropped, links to 1 station without a line left, 0 mistyped links left, 0 repairs refused "
       "by the line limit, 1 drop refused beside blanks",
       kSameTwo,
       {"1: QQ1AB: link to the empty callsign, which has no line, left as it is",
        "1: QQ1AB: not in QQ2CD's linklist, not repaired: the entry of blanks behind it would no longer be read"},
       1},
      {"a last entry behind an entry of blanks dropped with its blanks",
       {"--drop-one-sided"},
       "QQ1AB,JO31AB,2, , ,(QQ3EF, , QQ2CD,),x\r\n" + noBack + backToAB,
       "QQ1AB,JO31AB,2, , ,(QQ3EF, ,,),x\r\n" + noBack + backToAB,
       Hunk("-1,3 +1,3", {Removed("QQ1AB,JO31AB,2, , ,(QQ3EF, , QQ2CD,),x\r\n"),
                          Added("QQ1AB,JO31AB,2, , ,(QQ3EF, ,,),x\r\n"), Context(noBack), Context(backToAB)}),
       "1 one-sided link dropped, links to 1 station without a line left, 0 mistyped links left, 0 repairs refused "
       "by the line limit",
       kSameTwo,
       {"1: QQ1AB: link to the empty callsign, which has no line, left as it is",
        "1: QQ1AB: dropped QQ2CD, as QQ2CD does not link back"},
       1},
      {"a link to a station whose line is faulty is no link to a missing station",
       {"--drop-missing"},
       toCD + "QQ2CD,JO31CDX,1, , ,(QQ1AB),y\r\n",
       toCD + "QQ2CD,JO31CDX,1, , ,(QQ1AB),y\r\n",
       "",
       "0 one-sided links added back, links to 0 stations without a line dropped, 0 mistyped links left, 0 repairs "
       "refused by the line limit, 1 link left beside faulty lines",
       "velcheck checks no link, since 1 line is faulty",
       {"2: Locator too long", "1: QQ1AB: link to QQ2CD, left as it is: line 2 is faulty"},
       1},
      {"a link answered in a double entry is not one-sided",
       {},
       toCD + noBack + "QQ2CD,JO31CD,1, , ,(QQ1AB),y\r\n",
       toCD + noBack + "QQ2CD,JO31CD,1, , ,(QQ1AB),y\r\n",
       "",
       "0 one-sided links added back, links to 0 stations without a line left, 0 mistyped links left, 0 repairs "
       "refused by the line limit, 1 link left beside faulty lines",
       "velcheck checks no link, since 1 line is faulty",
       {"3: QQ2CD: double entry", "1: QQ1AB: link to QQ2CD, left as it is: the answer is in a double entry on line 3"},
       1},
      {"a list with blanks gets a blank",
       {},
       StationLine("QQ1AA", "(QQ1BB)") + StationLine("QQ1BB", "(QQ1CC, QQ1DD)") + StationLine("QQ1CC", "(QQ1BB)") +
           StationLine("QQ1DD", "(QQ1BB)"),
       StationLine("QQ1AA", "(QQ1BB)") + StationLine("QQ1BB", "(QQ1CC, QQ1DD, QQ1AA)") +
           StationLine("QQ1CC", "(QQ1BB)") + StationLine("QQ1DD", "(QQ1BB)"),
       Hunk("-1,4 +1,4", {Context(StationLine("QQ1AA", "(QQ1BB)")), Removed(StationLine("QQ1BB", "(QQ1CC, QQ1DD)")),
                          Added(StationLine("QQ1BB", "(QQ1CC, QQ1DD, QQ1AA)")),
                          Context(StationLine("QQ1CC", "(QQ1BB)")), Context(StationLine("QQ1DD", "(QQ1BB)"))}),
       kOneAdded,
       kSameOne,
       {addedBack},
       0},
      {"a repair to 256 characters refused",
       {},
       kA1 + longB + kC1,
       kA1 + longB + kC1,
       "",
       kOneRefused,
       kSameOne,
       {"1: QQ1AA: not in QQ1BB's linklist, not repaired: line 2 would be longer than 255 characters"},
       1},
      {"a line longer than 255 characters already gets no entry",
       {},
       kA1 + Padded(kShortB, 260) + kC1,
       kA1 + Padded(kShortB, 260) + kC1,
       "",
       kOneRefused,
       kSameOne,
       {"1: QQ1AA: not in QQ1BB's linklist, not repaired: line 2 is longer than 255 characters"},
       1},
      {"a line longer than 255 characters already loses no entry",
       {"--drop-one-sided"},
       Padded(kA1, 260) + kShortB + kC1,
       Padded(kA1, 260) + kShortB + kC1,
       "",
       "0 one-sided links dropped, links to 0 stations without a line left, 0 mistyped links left, 1 repair refused "
       "by the line limit",
       kSameOne,
       {"1: QQ1AA: not in QQ1BB's linklist, not repaired: line 1 is longer than 255 characters"},
       1},
      {"a repair to 255 characters made",
       {},
       kA1 + fitB + kC1,
       kA1 + fitBFixed + kC1,
       Hunk("-1,3 +1,3", {Context(kA1), Removed(fitB), Added(fitBFixed), Context(kC1)}),
       kOneAdded,
       kSameOne,
       {addedMarked},
       0},
      {"a header block",
       {},
       header + kA1 + kB1 + kC1,
       header + kA1 + kB1Fixed + kC1,
       Hunk("-1,5 +1,5", {Context("Velmark map, region north\r\n"),
                          Context("Callsign,Locator,Type,Frequency,Radius,(Links),Comment\r\n"), Context(kA1),
                          Removed(kB1), Added(kB1Fixed), Context(kC1)}),
       kOneAdded,
       "velcheck checks no link, since 2 lines are faulty",
       {"1: Invalid callsign VELMARK MAP", "2: Locator too long",
        "4: QQ1BB: added QQ1AA# back (line 3 links to QQ1BB)"},
       0},
      {"a final character 26 and what follows it",
       {},
       kA1 + kB1 + kC1 + tail,
       kA1 + kB1Fixed + kC1 + tail,
       Hunk("-1,5 +1,5", {Context(kA1), Removed(kB1), Added(kB1Fixed), Context(kC1),
                          Context("\x1a" + StationLine("QQ1EE", "(QQ1AA)")), Context("\r\n")}),
       kOneAdded,
       kSameOne,
       {addedMarked},
       0},
      {"a station named twice in one list",
       {},
       twiceA + bothB,
       twiceA + StationLine("QQ1BB", "(QQ1AA)"),
       Hunk("-1,2 +1,2", {Context(twiceA), Removed(bothB), Added(StationLine("QQ1BB", "(QQ1AA)"))}),
       kOneAdded,
       perEntry,
       {addedBack},
       0},
      {"a station named twice with two marks: the first one is added, the other stays mistyped",
       {},
       marksA + bothB,
       marksA + StationLine("QQ1BB", "(QQ1AA#)"),
       Hunk("-1,2 +1,2", {Context(marksA), Removed(bothB), Added(StationLine("QQ1BB", "(QQ1AA#)"))}),
       "1 one-sided link added back, links to 0 stations without a line left, 1 mistyped link left, 0 repairs "
       "refused by the line limit",
       kSameTwo,
       {"1: QQ1AA: wrong linktyp to QQ1BB once repaired: QQ1BB links back as QQ1AA#, but another entry gives '$'",
        addedMarked},
       1},
      {"a station named twice, dropped",
       {"--drop-one-sided"},
       twiceA + bothB,
       StationLine("QQ1AA", "()") + bothB,
       Hunk("-1,2 +1,2", {Removed(twiceA), Added(StationLine("QQ1AA", "()")), Context(bothB)}),
       "1 one-sided link dropped, links to 0 stations without a line left, 0 mistyped links left, 0 repairs refused "
       "by the line limit",
       perEntry,
       {"1: QQ1AA: dropped QQ1BB, as QQ1BB does not link back", "1: QQ1AA: dropped QQ1BB, as QQ1BB does not link back"},
       0},
      {"a callsign in small letters behind blanks and '#', added in capitals",
       {},
       hashA + blankB,
       hashA + StationLine("QQ1BB", "(QQ1AA& )"),
       Hunk("-1,2 +1,2", {Context(hashA), Removed(blankB), Added(StationLine("QQ1BB", "(QQ1AA& )"))}),
       kOneAdded,
       kSameOne,
       {"2: QQ1BB: added QQ1AA& back (line 1 links to QQ1BB)"},
       0},
      {"a callsign of more than 8 characters, added as the station's name of 8",
       {},
       StationLine("QQ1ABCDEX", "(QQ1BB)") + bothB,
       StationLine("QQ1ABCDEX", "(QQ1BB)") + StationLine("QQ1BB", "(QQ1ABCDE)"),
       Hunk("-1,2 +1,2",
            {Context(StationLine("QQ1ABCDEX", "(QQ1BB)")), Removed(bothB), Added(StationLine("QQ1BB", "(QQ1ABCDE)"))}),
       kOneAdded,
       kSameOne,
       {"2: QQ1BB: added QQ1ABCDE back (line 1 links to QQ1BB)"},
       0},
      {"a mistyped link left",
       {},
       kA1 + mistypedB,
       kA1 + mistypedB,
       "",
       "0 one-sided links added back, links to 0 stations without a line left, 1 mistyped link left, 0 repairs "
       "refused by the line limit",
       perEntry,
       {"1: QQ1AA: wrong linktyp to QQ1BB, left as it is: this line gives '#', line 2 gives '$'"},
       1},
      {"a mistyped link's note names the line that gives the other mark",
       {},
       kA1 + mistypedB + StationLine("QQ1CC", "(QQ1BB)") + StationLine("QQ1BB", "(QQ1CC)"),
       kA1 + mistypedB + StationLine("QQ1CC", "(QQ1BB)") + StationLine("QQ1BB", "(QQ1CC)"),
       "",
       "0 one-sided links added back, links to 0 stations without a line left, 1 mistyped link left, 0 repairs "
       "refused by the line limit",
       perEntry,
       {"1: QQ1AA: wrong linktyp to QQ1BB, left as it is: this line gives '#', line 2 gives '$'"},
       1},
      {"a line feed inside a line and no line end at the end",
       {},
       bothA + lastB,
       bothA + "QQ1BB,JO31AA,1, , ,(QQ1AA),b\nc",
       Hunk("-1,3 +1,3", {Context(bothA), "-QQ1BB,JO31AA,1, , ,(),b\n", "+QQ1BB,JO31AA,1, , ,(QQ1AA),b\n",
                          " c\n\\ No newline at end of file\n"}),
       kOneAdded,
       kSameOne,
       {addedBack},
       0},
  };
}

// The summary of a run that writes, as a run that does not write words it.
std::string Unwritten(std::string summary) {
  // Each wording is replaced at its first place only. That is enough because no row passes both
  // drop flags. With --drop-missing both replacements apply: "links added back" becomes "links to
  // add back" and "without a line dropped" becomes "without a line to drop".
  for (const auto& [done, toDo] : {std::pair{" added back", " to add back"}, {" dropped", " to drop"}})
    if (const std::size_t at = summary.find(done); at != std::string::npos)
      summary.replace(at, std::strlen(done), toDo);
  return summary;
}

// The lines of standard error that name the map file, without its name.
std::vector<std::string> Notes(const TestSupport::RunResult& run) {
  std::vector<std::string> notes;
  for (std::size_t at = 0; at < run.Err.size();) {
    // Without a last line feed find gives npos, and min turns it into the end of the text, so an
    // unfinished last line is still looked at and the loop then ends.
    const std::size_t end = std::min(run.Err.find('\n', at), run.Err.size());
    const std::string line = run.Err.substr(at, end - at);
    // The prefix has 8 characters, so "map.txt:2: QQ1BB: added" gives "2: QQ1BB: added". The
    // summary names the file too, but not at the start of its line, and is left out.
    if (line.rfind("map.txt:", 0) == 0) notes.push_back(line.substr(8));
    at = end + 1;
  }
  return notes;
}

// The summary's lines, on standard output behind the diff or on standard error.
bool HasSummary(const TestSupport::RunResult& run, const std::string& diff, const std::string& summary) {
  // Standard output may hold the diff alone or the diff and the summary, and nothing else. A stray
  // note there fails the check even if the summary is found.
  const bool outClean = run.Out == diff || run.Out == diff + summary;
  return outClean && (run.Out + run.Err).find(summary) != std::string::npos;
}

// The error lines of velcheck's list for the file, and whether it checked the links.
std::pair<std::size_t, bool> VelcheckList(const ScratchDir& dir, const std::string& name, const std::string& list) {
  const TestSupport::RunResult checked = RunIn(VELCHECK_PATH, {name}, dir.Path());
  // velcheck ends with 0 even when it finds faults, so the faults have to be read from the list
  // that it writes.
  EXPECT_EQ(checked.ExitCode, 0) << checked.Out;
  // A list that was not written counts as no faults and links not checked, which then fails
  // against a row that expects a count.
  const std::string errors = ReadFileBytes(dir / list).value_or("");
  const std::size_t lines = static_cast<std::size_t>(std::count(errors.begin(), errors.end(), '\n'));
  // Two lines of the list are its title and the empty line behind it: 4 line feeds mean 2 faults.
  // The title also tells whether the links were checked, since velcheck writes another list when
  // it stops at faulty lines.
  return {lines < 2 ? 0 : lines - 2, errors.rfind("Linklist error list", 0) == 0};
}

// The fixture holds nothing but the row. Each test makes its own scratch folder, so the rows
// cannot disturb each other.
class VelfixFiles : public testing::TestWithParam<FileCase> {};

// Takes one row through the whole tool: a run that shows the diff, velcheck on the same input, a
// run that writes to another file, the diff applied by both tools, and a second run on the written
// file. The later steps use what the first ones left in the folder.
TEST_P(VelfixFiles, DiffWriteAndSecondRun) {
  const FileCase& c = GetParam();
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", c.Before);
  // A row without hunks expects no output at all, not a diff of two header lines.
  const std::string diff = c.Hunks.empty() ? "" : "--- map.txt\n+++ map.txt\n" + c.Hunks;
  const bool repairs = c.Before != c.After;

  std::vector<std::string> args = c.Flags;
  args.push_back("map.txt");
  const TestSupport::RunResult shown = RunVelfix(dir, args);
  // The whole of standard output is compared, so neither the notes nor the summary may be mixed
  // into a diff that is meant for patch.
  EXPECT_EQ(shown.Out, diff);
  EXPECT_TRUE(shown.Err.ends_with(Unwritten(c.Summary) + ": map.txt not changed\n" + c.Velcheck + "\n")) << shown.Err;
  EXPECT_EQ(Notes(shown), c.Notes) << shown.Err;
  // A pending repair gives 1 even in rows whose ExitStatus is 0, because the file on disk still
  // has the fault.
  EXPECT_EQ(shown.ExitCode, repairs ? 1 : c.ExitStatus) << shown.Err;
  EXPECT_EQ(ReadFileBytes(dir / "map.txt"), c.Before);

  // velcheck's own count of the same file's link faults, or its general list.
  const auto [velcheckFaults, linksChecked] = VelcheckList(dir, "map.txt", "MAP.ERR");
  const std::string velcheck = c.Velcheck;
  // The text and velcheck must agree on whether the links were checked at all. Only then does the
  // number in the text count link faults; in "since 1 line is faulty" it counts lines.
  EXPECT_EQ(linksChecked, velcheck.rfind("velcheck counts ", 0) == 0) << velcheck;
  if (linksChecked) {
    // The first digit starts the number: "velcheck counts the same 2 link faults" gives 2, to be
    // equal to the lines in velcheck's list.
    const std::size_t number = velcheck.find_first_of("0123456789");
    EXPECT_EQ(std::stoul(velcheck.substr(number)), velcheckFaults) << velcheck;
  }

  // Put at the front, so that the map file stays the last argument.
  args.insert(args.begin(), {"-o", "out.txt"});
  const TestSupport::RunResult written = RunVelfix(dir, args);
  EXPECT_TRUE(HasSummary(written, "", std::string(c.Summary) + ": out.txt written\n" + c.Velcheck + "\n"))
      << written.Out << written.Err;
  EXPECT_EQ(Notes(written), c.Notes);
  EXPECT_EQ(written.ExitCode, c.ExitStatus) << written.Err;
  EXPECT_EQ(ReadFileBytes(dir / "out.txt"), c.After);
  // With -o the input must stay as it was; the steps below and the comparison with After rely on
  // two separate files.
  EXPECT_EQ(ReadFileBytes(dir / "map.txt"), c.Before);

  // Rows without a repair have an empty diff, which gives the tools nothing to apply.
  if (repairs) {
    // The diff, as velfix prints it, applied by both tools.
    WriteFileBytes(dir / "fix.diff", shown.Out);
    // Each tool gets a folder with its own fresh map.txt. The diff names the file as map.txt and
    // -p0 keeps that name, so both find it in their working folder.
    std::filesystem::create_directory(dir / "patched");
    std::filesystem::create_directory(dir / "applied");
    WriteFileBytes(dir / "patched" / "map.txt", c.Before);
    const TestSupport::RunResult patched = RunTool("patch", {"-p0", "-i", "../fix.diff"}, dir / "patched");
    EXPECT_EQ(patched.ExitCode, 0) << patched.Out << patched.Err;
    EXPECT_EQ(ReadFileBytes(dir / "patched" / "map.txt"), c.After);
    WriteFileBytes(dir / "applied" / "map.txt", c.Before);
    const TestSupport::RunResult applied = RunTool("git", {"apply", "-p0", "../fix.diff"}, dir / "applied");
    EXPECT_EQ(applied.ExitCode, 0) << applied.Out << applied.Err;
    EXPECT_EQ(ReadFileBytes(dir / "applied" / "map.txt"), c.After);
  }

  // The repaired file needs no repair, and velfix's diff of it is empty.
  std::vector<std::string> againArgs = c.Flags;
  // The same flags again, but without -o: a repair still pending would show as a diff and as a
  // count above 0.
  againArgs.push_back("out.txt");
  const TestSupport::RunResult again = RunVelfix(dir, againArgs);
  // The line feed in front lets the search below find the summary on the first line as well. With
  // it, "10 one-sided links" cannot pass for "0 one-sided links".
  const std::string both = "\n" + again.Out + again.Err;
  EXPECT_NE(both.find("\n0 one-sided links"), std::string::npos) << both;
  EXPECT_EQ(both.find("--- out.txt"), std::string::npos) << both;
  // What the first run could not repair is still there, so the status is the same: a repair
  // refused by the line limit gives 1 again.
  EXPECT_EQ(again.ExitCode, c.ExitStatus);
}

// GoogleTest numbers the rows from 0 in the order of the table, so a row put in the middle shifts
// the numbers behind it. The row's name appears in the parameter that is printed on failure.
INSTANTIATE_TEST_SUITE_P(SmallFiles, VelfixFiles, testing::ValuesIn(Cases()));

// After velfix has added the link back for a callsign of 9 characters,
// keldoran sorts the file and velcheck finds every link mutual.
TEST(VelfixWithKeldoranAndVelcheck, TheEntryAddedForALongCallsignIsAccepted) {
  // The added entry is cut to the first 8 characters, QQ1ABCDE, while the station's own line keeps
  // all 9. The test shows that the other two tools take the short form for the same station.
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", "QQ1ABCDEF,JO31AB,2, , ,(QQ2CD),x\r\nQQ2CD,JO31CD,1, , ,(),y\r\n");
  const TestSupport::RunResult fixed = RunVelfix(dir, {"--write", "map.txt"});
  ASSERT_EQ(fixed.ExitCode, 0) << fixed.Out << fixed.Err;
  const TestSupport::RunResult sorted = RunIn(KELDORAN_PATH, {"map.txt", "sorted.txt"}, dir.Path());
  // This is keldoran's message for a callsign that is too long; an entry added with all 9
  // characters is what it guards against.
  EXPECT_EQ(sorted.Out.find("Zu langes Rufzeichen"), std::string::npos) << sorted.Out;
  EXPECT_EQ(ReadFileBytes(dir / "sorted.txt"),
            "QQ1ABCDEF,JO31AB,2, , ,(QQ2CD),x\r\nQQ2CD,JO31CD,1, , ,(QQ1ABCDE),y\r\n");
  const TestSupport::RunResult checked = RunIn(VELCHECK_PATH, {"sorted.txt"}, dir.Path());
  EXPECT_NE(checked.Out.find("\nNo errors found\n"), std::string::npos) << checked.Out;
}

}  // namespace
