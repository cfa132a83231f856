// The built velfix on a table of small map files: for each, the diff it
// shows, the bytes it writes, its summary and exit status, the diff applied
// with patch and git apply, and a second run on the result.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "velfix_runner.hpp"

namespace {

using test_support::ReadFileBytes;
using test_support::ScratchDir;
using test_support::WriteFileBytes;

// A station line ending in CR LF.
std::string S(const std::string& callsign, const std::string& list, const std::string& comment = "c") {
  return callsign + ",JO31AA,1, , ," + list + "," + comment + "\r\n";
}

// The line without its CR LF, padded with trailing blanks to `length` characters, and its CR LF.
std::string Padded(const std::string& line, std::size_t length) {
  std::string text = line.substr(0, line.size() - 2);
  text.resize(length, ' ');
  return text + "\r\n";
}

// A line of the file (ending in its line feed) as a line of a diff's hunk.
std::string c(const std::string& line) { return " " + line; }
std::string r(const std::string& line) { return "-" + line; }
std::string a(const std::string& line) { return "+" + line; }

std::string Hunk(const std::string& range, std::initializer_list<std::string> lines) {
  std::string text = "@@ " + range + " @@\n";
  for (const std::string& line : lines) text += line;
  return text;
}

struct FileCase {
  const char* name;
  std::vector<std::string> flags;
  std::string before;
  std::string after;
  std::string hunks;  // the diff behind its two header lines
  const char* summary;
  int exitStatus;  // of the run that writes
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

const std::string kA1 = S("QQ1AA", "(QQ1BB#)");
const std::string kB1 = S("QQ1BB", "(QQ1CC)");
const std::string kB1Fixed = S("QQ1BB", "(QQ1CC,QQ1AA#)");
const std::string kC1 = S("QQ1CC", "(QQ1BB)");
const std::string kOneSidedHunk = Hunk("-1,3 +1,3", {c(kA1), r(kB1), a(kB1Fixed), c(kC1)});
const std::string kShortB = S("QQ1BB", "(QQ1CC)", "b");

const char* const kOneAdded =
    "1 one-sided link added back, 0 links to stations without a line left, 0 mistyped links left, 0 repairs refused "
    "by the line limit";

std::vector<FileCase> Cases() {
  const std::string bothA = S("QQ1AA", "(QQ1BB)");
  const std::string bothB = S("QQ1BB", "()");
  const std::string bothC = S("QQ1CC", "(QQ1AA$)");
  const std::string missingA = S("QQ1AA", "(QQ1BB, QQ9ZZ, QQ1CC)");
  const std::string missingB = S("QQ1BB", "(QQ1AA)");
  const std::string missingC = S("QQ1CC", "(QQ1AA)");
  const std::string header = "Velmark map, region north\r\nCallsign,Locator,Type,Frequency,Radius,(Links),Comment\r\n";
  const std::string tail = "\x1a" + S("QQ1EE", "(QQ1AA)") + "\r\nQQ";
  const std::string longB = Padded(kShortB, 249);  // ",QQ1AA#" makes 256
  const std::string fitB = Padded(kShortB, 248);
  const std::string fitBFixed = Padded(S("QQ1BB", "(QQ1CC,QQ1AA#)", "b"), 255);
  const std::string twiceA = S("QQ1AA", "(QQ1BB,QQ1BB)");
  const std::string marksA = S("QQ1AA", "(QQ1BB#, QQ1BB$)");
  const std::string hashA = "  #qq1aa,JO31AA,1, , ,(qq1bb&),a  \r\n";
  const std::string blankB = S("QQ1BB", "( )");
  const std::string lastB = "QQ1BB,JO31AA,1, , ,(),b\nc";
  return {
      {"one-sided, mark carried over, list without blanks", {}, kA1 + kB1 + kC1, kA1 + kB1Fixed + kC1, kOneSidedHunk,
       kOneAdded, 0},
      {"one-sided both ways, one added to an empty list",
       {},
       bothA + bothB + bothC,
       S("QQ1AA", "(QQ1BB,QQ1CC$)") + S("QQ1BB", "(QQ1AA)") + bothC,
       Hunk("-1,3 +1,3", {r(bothA), r(bothB), a(S("QQ1AA", "(QQ1BB,QQ1CC$)")), a(S("QQ1BB", "(QQ1AA)")), c(bothC)}),
       "2 one-sided links added back, 0 links to stations without a line left, 0 mistyped links left, 0 repairs "
       "refused by the line limit",
       0},
      {"one-sided both ways, dropped",
       {"--drop-one-sided"},
       bothA + bothB + bothC,
       S("QQ1AA", "()") + bothB + S("QQ1CC", "()"),
       Hunk("-1,3 +1,3", {r(bothA), a(S("QQ1AA", "()")), c(bothB), r(bothC), a(S("QQ1CC", "()"))}),
       "2 one-sided links dropped, 0 links to stations without a line left, 0 mistyped links left, 0 repairs refused "
       "by the line limit",
       0},
      {"a link to a station without a line, dropped from a list with blanks",
       {"--drop-missing"},
       missingA + missingB + missingC,
       S("QQ1AA", "(QQ1BB, QQ1CC)") + missingB + missingC,
       Hunk("-1,3 +1,3", {r(missingA), a(S("QQ1AA", "(QQ1BB, QQ1CC)")), c(missingB), c(missingC)}),
       "0 one-sided links added back, 1 link to stations without a line dropped, 0 mistyped links left, 0 repairs "
       "refused by the line limit",
       0},
      {"a link to a station without a line, left without --drop-missing",
       {},
       missingA + missingB + missingC,
       missingA + missingB + missingC,
       "",
       "0 one-sided links added back, 1 link to stations without a line left, 0 mistyped links left, 0 repairs "
       "refused by the line limit",
       1},
      {"a list with blanks gets a blank",
       {},
       S("QQ1AA", "(QQ1BB)") + S("QQ1BB", "(QQ1CC, QQ1DD)") + S("QQ1CC", "(QQ1BB)") + S("QQ1DD", "(QQ1BB)"),
       S("QQ1AA", "(QQ1BB)") + S("QQ1BB", "(QQ1CC, QQ1DD, QQ1AA)") + S("QQ1CC", "(QQ1BB)") + S("QQ1DD", "(QQ1BB)"),
       Hunk("-1,4 +1,4", {c(S("QQ1AA", "(QQ1BB)")), r(S("QQ1BB", "(QQ1CC, QQ1DD)")),
                          a(S("QQ1BB", "(QQ1CC, QQ1DD, QQ1AA)")), c(S("QQ1CC", "(QQ1BB)")), c(S("QQ1DD", "(QQ1BB)"))}),
       kOneAdded, 0},
      {"a repair to 256 characters refused",
       {},
       kA1 + longB + kC1,
       kA1 + longB + kC1,
       "",
       "0 one-sided links added back, 0 links to stations without a line left, 0 mistyped links left, 1 repair "
       "refused by the line limit",
       1},
      {"a line longer than 255 characters already gets no entry",
       {},
       kA1 + Padded(kShortB, 260) + kC1,
       kA1 + Padded(kShortB, 260) + kC1,
       "",
       "0 one-sided links added back, 0 links to stations without a line left, 0 mistyped links left, 1 repair "
       "refused by the line limit",
       1},
      {"a line longer than 255 characters already loses no entry",
       {"--drop-one-sided"},
       Padded(kA1, 260) + kShortB + kC1,
       Padded(kA1, 260) + kShortB + kC1,
       "",
       "0 one-sided links dropped, 0 links to stations without a line left, 0 mistyped links left, 1 repair refused "
       "by the line limit",
       1},
      {"a repair to 255 characters made", {}, kA1 + fitB + kC1, kA1 + fitBFixed + kC1,
       Hunk("-1,3 +1,3", {c(kA1), r(fitB), a(fitBFixed), c(kC1)}), kOneAdded, 0},
      {"a header block",
       {},
       header + kA1 + kB1 + kC1,
       header + kA1 + kB1Fixed + kC1,
       Hunk("-1,5 +1,5", {c("Velmark map, region north\r\n"),
                          c("Callsign,Locator,Type,Frequency,Radius,(Links),Comment\r\n"), c(kA1), r(kB1), a(kB1Fixed),
                          c(kC1)}),
       kOneAdded, 0},
      {"a final character 26 and what follows it",
       {},
       kA1 + kB1 + kC1 + tail,
       kA1 + kB1Fixed + kC1 + tail,
       Hunk("-1,5 +1,5", {c(kA1), r(kB1), a(kB1Fixed), c(kC1), c("\x1a" + S("QQ1EE", "(QQ1AA)")), c("\r\n")}),
       kOneAdded, 0},
      {"a station named twice in one list", {}, twiceA + bothB, twiceA + S("QQ1BB", "(QQ1AA)"),
       Hunk("-1,2 +1,2", {c(twiceA), r(bothB), a(S("QQ1BB", "(QQ1AA)"))}), kOneAdded, 0},
      {"a station named twice with two marks: the first one is added, the other stays mistyped",
       {},
       marksA + bothB,
       marksA + S("QQ1BB", "(QQ1AA#)"),
       Hunk("-1,2 +1,2", {c(marksA), r(bothB), a(S("QQ1BB", "(QQ1AA#)"))}),
       "1 one-sided link added back, 0 links to stations without a line left, 1 mistyped link left, 0 repairs "
       "refused by the line limit",
       1},
      {"a station named twice, dropped",
       {"--drop-one-sided"},
       twiceA + bothB,
       S("QQ1AA", "()") + bothB,
       Hunk("-1,2 +1,2", {r(twiceA), a(S("QQ1AA", "()")), c(bothB)}),
       "1 one-sided link dropped, 0 links to stations without a line left, 0 mistyped links left, 0 repairs refused "
       "by the line limit",
       0},
      {"a callsign in small letters behind blanks and '#', added in capitals",
       {},
       hashA + blankB,
       hashA + S("QQ1BB", "(QQ1AA& )"),
       Hunk("-1,2 +1,2", {c(hashA), r(blankB), a(S("QQ1BB", "(QQ1AA& )"))}),
       kOneAdded, 0},
      {"a callsign of more than 8 characters, added as written",
       {},
       S("QQ1ABCDEX", "(QQ1BB)") + bothB,
       S("QQ1ABCDEX", "(QQ1BB)") + S("QQ1BB", "(QQ1ABCDEX)"),
       Hunk("-1,2 +1,2", {c(S("QQ1ABCDEX", "(QQ1BB)")), r(bothB), a(S("QQ1BB", "(QQ1ABCDEX)"))}),
       kOneAdded, 0},
      {"a mistyped link left",
       {},
       kA1 + S("QQ1BB", "(QQ1AA$)"),
       kA1 + S("QQ1BB", "(QQ1AA$)"),
       "",
       "0 one-sided links added back, 0 links to stations without a line left, 1 mistyped link left, 0 repairs "
       "refused by the line limit",
       1},
      {"a line feed inside a line and no line end at the end",
       {},
       bothA + lastB,
       bothA + "QQ1BB,JO31AA,1, , ,(QQ1AA),b\nc",
       Hunk("-1,3 +1,3", {c(bothA), "-QQ1BB,JO31AA,1, , ,(),b\n", "+QQ1BB,JO31AA,1, , ,(QQ1AA),b\n",
                          " c\n\\ No newline at end of file\n"}),
       kOneAdded, 0},
  };
}

// The summary of a run that writes, as a run that does not write words it.
std::string Unwritten(std::string summary) {
  for (const auto& [done, toDo] : {std::pair{" added back", " to add back"}, {" dropped", " to drop"}})
    if (const std::size_t at = summary.find(done); at != std::string::npos) summary.replace(at, std::strlen(done), toDo);
  return summary;
}

class VelfixFiles : public testing::TestWithParam<FileCase> {};

TEST_P(VelfixFiles, DiffWriteAndSecondRun) {
  const FileCase& c = GetParam();
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", c.before);
  const std::string diff = c.hunks.empty() ? "" : "--- map.txt\n+++ map.txt\n" + c.hunks;
  const bool repairs = c.before != c.after;

  std::vector<std::string> args = c.flags;
  args.push_back("map.txt");
  const test_support::RunResult shown = RunVelfix(dir, args);
  EXPECT_EQ(shown.out, diff);
  EXPECT_TRUE(shown.err.ends_with(Unwritten(c.summary) + ": map.txt not changed\n")) << shown.err;
  EXPECT_EQ(shown.exit_code, repairs ? 1 : c.exitStatus) << shown.err;
  EXPECT_EQ(ReadFileBytes(dir / "map.txt"), c.before);

  args.insert(args.begin(), {"-o", "out.txt"});
  const test_support::RunResult written = RunVelfix(dir, args);
  EXPECT_EQ(written.out, std::string(c.summary) + ": out.txt written\n");
  EXPECT_EQ(written.exit_code, c.exitStatus) << written.err;
  EXPECT_EQ(ReadFileBytes(dir / "out.txt"), c.after);
  EXPECT_EQ(ReadFileBytes(dir / "map.txt"), c.before);

  if (repairs) {
    // The diff, as velfix prints it, applied by both tools.
    WriteFileBytes(dir / "fix.diff", shown.out);
    std::filesystem::create_directory(dir / "patched");
    std::filesystem::create_directory(dir / "applied");
    WriteFileBytes(dir / "patched" / "map.txt", c.before);
    const test_support::RunResult patched = RunTool("patch", {"-p0", "-i", "../fix.diff"}, dir / "patched");
    EXPECT_EQ(patched.exit_code, 0) << patched.out << patched.err;
    EXPECT_EQ(ReadFileBytes(dir / "patched" / "map.txt"), c.after);
    WriteFileBytes(dir / "applied" / "map.txt", c.before);
    const test_support::RunResult applied = RunTool("git", {"apply", "-p0", "../fix.diff"}, dir / "applied");
    EXPECT_EQ(applied.exit_code, 0) << applied.out << applied.err;
    EXPECT_EQ(ReadFileBytes(dir / "applied" / "map.txt"), c.after);
  }

  // The repaired file needs no repair.
  std::vector<std::string> checkArgs = c.flags;
  checkArgs.insert(checkArgs.end(), {"--check", "out.txt"});
  const test_support::RunResult again = RunVelfix(dir, checkArgs);
  EXPECT_EQ(again.out.find("0 one-sided links"), 0u) << again.out;
  EXPECT_EQ(again.exit_code, c.exitStatus);
}

INSTANTIATE_TEST_SUITE_P(SmallFiles, VelfixFiles, testing::ValuesIn(Cases()));

}  // namespace
