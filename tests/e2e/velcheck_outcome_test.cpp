// Whole runs of velcheck on small map files: the console output byte for
// byte (progress counter with its carriage returns included), the error
// list byte for byte and the exit code.

#include <gtest/gtest.h>

#include <string>

#include "velcheck_runner.hpp"

namespace VelcheckE2e {
namespace {

using TestSupport::ListFolder;
using TestSupport::ReadFileBytes;
using TestSupport::ScratchDir;
using TestSupport::WriteFileBytes;

const std::string kGeneralHeader = "General error list for MAP.TXT\r\n\r\n";
const std::string kLinkHeader = "Linklist error list for MAP.TXT\r\n\r\n";
const std::string kSeeDetails = "  (See MAP.ERR for Details)\n";

struct OutcomeCase {
  const char* Name;
  std::string MapFile;
  std::string ExpectedStdout;
  std::string ExpectedErrorList;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.Name; }

class Outcome : public testing::TestWithParam<OutcomeCase> {};

TEST_P(Outcome, ConsoleErrorListAndExitCode) {
  const OutcomeCase& c = GetParam();
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", c.MapFile);

  const TestSupport::RunResult run = RunVelcheck(dir.Path(), {"map.txt"});

  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, c.ExpectedStdout);
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(ReadFileBytes(dir / "MAP.ERR"), c.ExpectedErrorList);
  EXPECT_EQ(ReadFileBytes(dir / "map.txt"), c.MapFile) << "the map file was changed";
  EXPECT_EQ(ListFolder(dir.Path()), "MAP.ERR\nmap.txt\n");
}

// Lines with every kind of record fault. Line 3 is sound but links to a
// station that never links back: that is not reported, because the link
// phase does not run after record faults. Line 4 fails at its callsign, so
// line 5 is still a double entry of line 3, and has a second fault.
const std::string kRecordFaults =
    "Velmark map of the northern region\r\n"
    "\r\n"
    "  #QQ1AB,JO31AB,2,438.125,25,(QQ2CD#),North\r\n"
    "QQ1AB-1,JO31AB,2, , ,(),SSID\r\n"
    "qq1ab,JO31ABC,2, , ,(),\r\n"
    "QQ2CD,JO31CD,0.9, , ,(),\r\n"
    "QQ3EF,JO32EF, x , , ,(),\r\n"
    "QQ4GH,JO33GH,1,3 km, ,(),\r\n"
    "QQ5IJ,JO34IJ,1, ,65536,(),\r\n"
    "QQ6KL,JO35KL,1, , ,QQ1AB),\r\n"
    "QQ7MN,JO36MN,1, , ,(QQ1AB,\r\n"
    "QQ8OP,JO37OP,1, , ,(QQ1AB, qq2cd #),\r\n"
    "QQ9QR,JO38QR,1, , ,(QQ1AB)\r\n"
    "QQ9ST,JO39ST,1, , ,()," +
    std::string(71, 'x') +
    "\r\n"
    "QQ9UV, ,1,5000000, ,(),\r\n"
    "QQ1ABCDEX, ,1, , ,(),\r\n"
    "qq1abcdey, ,1, , ,(),\r\n";

const std::string kRecordFaultList = kGeneralHeader +
                                     "   1: ',' missing\r\n"
                                     "   2: ',' missing\r\n"
                                     "   4: Invalid callsign QQ1AB-1\r\n"
                                     "   5: QQ1AB: double entry\r\n"
                                     "   5: Locator too long\r\n"
                                     "   6: Wrong type value 0.9\r\n"
                                     "   7: Type value error\r\n"
                                     "   8: Frequency value error\r\n"
                                     "   9: Radius value error\r\n"
                                     "  10: '(' missing\r\n"
                                     "  11: ')' missing\r\n"
                                     "  12: Invalid Linklist callsign QQ2CD \r\n"
                                     "  13: ',' missing\r\n"
                                     "  14: Comment too long\r\n"
                                     "  15: Frequency value error\r\n"
                                     "  17: QQ1ABCDEY: double entry\r\n";

// Sound records with faulty links: reported in callsign order (digits
// first), not in line order; a type mismatch from both ends; a station that
// is only named, once, with line number 0.
const std::string kLinkFaults =
    "QQ5XY,JO40XY,2,430.1,15,(QQ1AB$, QQ2CD),Valley\r\n"
    "QQ2CD,JO31CD,1,145.6,10,(QQ1AB#,QQ3EF),Hill\r\n"
    "QQ1AB,JO31AB,2,438.125,25,(QQ2CD,QQ9ZZ),North\r\n"
    "QQ3EF,JO32EF,3, , ,(),Tower\r\n"
    "9A1AA, ,1, , ,(9A1AA,QQ3EF,QQ9ZZ),Self\r\n";

const std::string kLinkFaultList = kLinkHeader +
                                   "   5: 9A1AA: not in QQ3EF's linklist\r\n"
                                   "   3: QQ1AB: wrong linktyp to QQ2CD\r\n"
                                   "   2: QQ2CD: wrong linktyp to QQ1AB\r\n"
                                   "   2: QQ2CD: not in QQ3EF's linklist\r\n"
                                   "   1: QQ5XY: not in QQ1AB's linklist\r\n"
                                   "   1: QQ5XY: not in QQ2CD's linklist\r\n"
                                   "   0: QQ9ZZ: no entry\r\n";

// Mutual links of matching types, written in the ways the format allows:
// blanks around fields, lower case, a leading '#', text dropped between ')'
// and ',', commas and brackets in a comment, numbers with fractions.
const std::string kSoundMap =
    "QQ1AB,JO31AB,2,438.125,25,(QQ2CD#,qq3ef),Relay north\r\n"
    "  qq2cd , JO31CD , 1 , 145.6 , 10 , ( QQ1AB# ) old, Hill site, (north)\r\n"
    "#QQ3EF,jo32ef,3, , ,(QQ1AB),\r\n"
    "QQ4GH,AB,1.5,-2,25.9,(),\r\n";

// 17 characters of record, then blanks up to character 185, then a comment
// that fills the line to exactly 255 characters; more follows on the line.
const std::string kLongLine = "QQ1AB, ,1, , ,()," + std::string(168, ' ') + std::string(70, 'c') +
                              std::string(10, 'd') + "\r\nQQ2CD, ,1, , ,(),\r\n";

INSTANTIATE_TEST_SUITE_P(
    Velcheck, Outcome,
    testing::Values(
        OutcomeCase{"SoundMap", kSoundMap, "Processing MAP.TXT\n1\r2\r3\r4\r4 records in 4 lines\nNo errors found\n",
                    kLinkHeader},
        OutcomeCase{"RecordFaults", kRecordFaults,
                    "Processing MAP.TXT\n" + Progress(17) + "17 records in 17 lines\n16 errors found\n" + kSeeDetails,
                    kRecordFaultList},
        OutcomeCase{"LinkFaults", kLinkFaults,
                    "Processing MAP.TXT\n1\r2\r3\r4\r5\r5 records in 5 lines\n"
                    "7 linklist errors found\n" +
                        kSeeDetails,
                    kLinkFaultList},
        OutcomeCase{"OneFaultStillSaysErrors", "QQ1AB,JO31AB7,1, , ,(),\r\n",
                    "Processing MAP.TXT\n1\r1 records in 1 lines\n1 errors found\n" + kSeeDetails,
                    kGeneralHeader + "   1: Locator too long\r\n"},
        OutcomeCase{"EmptyFile", "", "Processing MAP.TXT\n0 records in 0 lines\nNo errors found\n", kLinkHeader},
        // The last line is read although no line end follows it: otherwise
        // QQ2CD would be an undefined station.
        OutcomeCase{"LastLineWithoutLineEnd", "QQ1AB, ,1, , ,(QQ2CD),\r\nQQ2CD, ,1, , ,(),",
                    "Processing MAP.TXT\n1\r2\r2 records in 2 lines\n1 linklist errors found\n" + kSeeDetails,
                    kLinkHeader + "   1: QQ1AB: not in QQ2CD's linklist\r\n"},
        OutcomeCase{"CarriageReturnAloneEndsALine", "QQ1AB, ,1, , ,(QQ2CD),\rQQ2CD, ,1, , ,(QQ1AB),\r",
                    "Processing MAP.TXT\n1\r2\r2 records in 2 lines\nNo errors found\n", kLinkHeader},
        // LF is an ordinary character: the whole file is one line, and
        // QQ2CD stands only in that line's comment.
        OutcomeCase{"LineFeedAloneIsNoLineEnd", "QQ1AB, ,1, , ,(QQ2CD),c\nQQ2CD, ,1, , ,(QQ1AB),d\n",
                    "Processing MAP.TXT\n1\r1 records in 1 lines\n1 linklist errors found\n" + kSeeDetails,
                    kLinkHeader + "   0: QQ2CD: no entry\r\n"},
        // Only the one LF right after the CR belongs to the line end; the
        // second starts the next line's callsign.
        OutcomeCase{"SecondLineFeedBelongsToTheNextLine", "QQ1AB, ,1, , ,(),\r\n\nQQ2CD, ,1, , ,(),\r\n",
                    "Processing MAP.TXT\n1\r2\r2 records in 2 lines\n1 errors found\n" + kSeeDetails,
                    kGeneralHeader + "   2: Invalid callsign \nQQ2CD\r\n"},
        // Character 26 ends the input, also inside a line; what follows it
        // (here an overlong comment and a faulty line) is never read.
        OutcomeCase{"Character26EndsTheInput",
                    "QQ1AB, ,1, , ,(),North\x1a" + std::string(80, 'x') + "\r\nno record\r\n",
                    "Processing MAP.TXT\n1\r1 records in 1 lines\nNo errors found\n", kLinkHeader},
        OutcomeCase{"Character26AtTheStart", "\x1aQQ1AB\r\n",
                    "Processing MAP.TXT\n0 records in 0 lines\nNo errors found\n", kLinkHeader},
        // An entry of blanks between two others names the empty callsign, a
        // station like any other: it sorts first, and QX5ZKJ's link to QQ2CD
        // is mutual whichever slots the callsigns' keys fall in.
        OutcomeCase{"EmptyCallsignBesideOthers", "QX5ZKJ, ,3, ,10,(QQ2CD),G\r\nQQ2CD, ,2, ,10,(A, , QX5ZKJ),x\r\n",
                    "Processing MAP.TXT\n1\r2\r2 records in 2 lines\n2 linklist errors found\n" + kSeeDetails,
                    kLinkHeader + "   0: : no entry\r\n   0: A: no entry\r\n"},
        // A '#' and blanks before the first ',' give the empty callsign a
        // line of its own (the line is trimmed before its '#' goes).
        OutcomeCase{"EmptyCallsignWithALine",
                    "QX5ZKJ, ,3, ,10,(QQ2CD),G\r\nQQ2CD, ,2, ,10,(A, , QX5ZKJ),x\r\n#  , ,1, , ,(QQ2CD#),e\r\n"
                    "A, ,1, , ,(QQ2CD),a\r\n",
                    "Processing MAP.TXT\n1\r2\r3\r4\r4 records in 4 lines\n2 linklist errors found\n" + kSeeDetails,
                    kLinkHeader + "   3: : wrong linktyp to QQ2CD\r\n   2: QQ2CD: wrong linktyp to \r\n"},
        // Only 255 characters are taken (a 70-character comment); the rest
        // of the line is skipped, and the next line is line 2.
        OutcomeCase{"LongLineIsCutAt255", kLongLine,
                    "Processing MAP.TXT\n1\r2\r2 records in 2 lines\nNo errors found\n", kLinkHeader}),
    [](const testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.Name); });

// Files of more than 32767 lines: the counters keep going, and numbers of
// five digits push the colon of an error-list line one column right.
struct LongFileCase {
  const char* Name;
  std::string (*Line)(int number);  // the map-file line with this number
  std::string ExpectedTail;         // stdout after the progress counter
  std::string ExpectedErrorList;
};

void PrintTo(const LongFileCase& c, std::ostream* os) { *os << c.Name; }

constexpr int kLongFileLines = 40000;

// Station A<number>, linking to `links`.
std::string StationLine(int number, const std::string& links = "") {
  std::string line = "A";
  line += std::to_string(number);
  line += ", ,1, , ,(" + links + "),";
  return line;
}

class LongFile : public testing::TestWithParam<LongFileCase> {};

TEST_P(LongFile, CountsAndNumbersAreWrittenWhole) {
  const LongFileCase& c = GetParam();
  std::string mapFile;
  for (int number = 1; number <= kLongFileLines; ++number) mapFile += c.Line(number) + "\r\n";
  ScratchDir dir;
  WriteFileBytes(dir / "big.txt", mapFile);

  const TestSupport::RunResult run = RunVelcheck(dir.Path(), {"big.txt"});

  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, "Processing BIG.TXT\n" + Progress(kLongFileLines) + c.ExpectedTail);
  EXPECT_EQ(ReadFileBytes(dir / "BIG.ERR"), c.ExpectedErrorList);
}

INSTANTIATE_TEST_SUITE_P(
    Velcheck, LongFile,
    testing::Values(LongFileCase{"RecordFaults",
                                 [](int number) {
                                   const bool empty = number == 9999 || number == 10000 || number == 32767 ||
                                                      number == 32768 || number == kLongFileLines;
                                   return empty ? std::string() : StationLine(number);
                                 },
                                 "40000 records in 40000 lines\n5 errors found\n  (See BIG.ERR for Details)\n",
                                 "General error list for BIG.TXT\r\n\r\n"
                                 "9999: ',' missing\r\n"
                                 "10000: ',' missing\r\n"
                                 "32767: ',' missing\r\n"
                                 "32768: ',' missing\r\n"
                                 "40000: ',' missing\r\n"},
                    LongFileCase{"LinkFaults",
                                 [](int number) {
                                   if (number == 32768 || number == kLongFileLines) {
                                     return StationLine(number, "A1");
                                   }
                                   return StationLine(number);
                                 },
                                 "40000 records in 40000 lines\n2 linklist errors found\n"
                                 "  (See BIG.ERR for Details)\n",
                                 "Linklist error list for BIG.TXT\r\n\r\n"
                                 "32768: A32768: not in A1's linklist\r\n"
                                 "40000: A40000: not in A1's linklist\r\n"}),
    [](const testing::TestParamInfo<LongFileCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace VelcheckE2e
