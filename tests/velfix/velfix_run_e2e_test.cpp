// The built velfix as a whole: the repaired file checked by the built
// velcheck (and drawn by velmap), --write in place through a symbolic link
// and with the file's mode, --check, and the runs that it refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "failing_outputs.hpp"
#include "velfix_runner.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::ReadFileBytes;
using test_support::RunResult;
using test_support::ScratchDir;
using test_support::WriteFileBytes;

const fs::path kVelcheck = VELCHECK_PATH;
const fs::path kVelmap = VELMAP_PATH;

// Every kind of link: AA-BB mutual, AA to CC one-sided, AA-DD mistyped, AA to
// a station without a line, EE to AA one-sided.
const std::string kNetwork =
    "QQ1AA,JO31AA,1,145.500,20,(QQ1BB#,QQ1CC,QQ1DD$,QQ9ZZ),Hill\r\n"
    "QQ1BB,JO31AB,2,433.000, ,(QQ1AA#),\r\n"
    "QQ1CC,JO32AA,3, ,5,(),Valley\r\n"
    "QQ1DD,JO41AA,2, , ,(QQ1AA@),Ridge\r\n"
    "QQ1EE, ,1, , ,(QQ1AA),no locator\r\n";

// The error list that velcheck writes for the file (named in capitals, as velcheck names it).
std::string VelcheckErrors(const ScratchDir& dir, const std::string& name, const std::string& errorList) {
  const RunResult checked = RunIn(kVelcheck, {name}, dir.path());
  EXPECT_EQ(checked.exit_code, 0) << checked.out;
  return ReadFileBytes(dir / errorList).value_or("no error list");
}

TEST(VelfixWithVelcheck, NoOneSidedLinkLeftAndTheMistypedOnesStillReported) {
  ScratchDir dir;
  WriteFileBytes(dir / "net.txt", kNetwork);
  EXPECT_EQ(VelcheckErrors(dir, "net.txt", "NET.ERR"),
            "Linklist error list for NET.TXT\r\n\r\n"
            "   1: QQ1AA: not in QQ1CC's linklist\r\n"
            "   1: QQ1AA: wrong linktyp to QQ1DD\r\n"
            "   4: QQ1DD: wrong linktyp to QQ1AA\r\n"
            "   5: QQ1EE: not in QQ1AA's linklist\r\n"
            "   0: QQ9ZZ: no entry\r\n");
  struct Case {
    std::vector<std::string> flags;
    const char* errors;
  };
  const Case cases[] = {
      {{}, "   1: QQ1AA: wrong linktyp to QQ1DD\r\n   4: QQ1DD: wrong linktyp to QQ1AA\r\n   0: QQ9ZZ: no entry\r\n"},
      {{"--drop-one-sided", "--drop-missing"},
       "   1: QQ1AA: wrong linktyp to QQ1DD\r\n   4: QQ1DD: wrong linktyp to QQ1AA\r\n"},
  };
  for (const Case& c : cases) {
    WriteFileBytes(dir / "fixed.txt", kNetwork);
    std::vector<std::string> args = c.flags;
    args.insert(args.end(), {"--write", "fixed.txt"});
    const RunResult fixed = RunVelfix(dir, args);
    EXPECT_EQ(fixed.exit_code, 1) << fixed.out << fixed.err;  // the mistyped link is left
    EXPECT_NE(fixed.err.find("fixed.txt:1: QQ1AA: wrong linktyp to QQ1DD, left as it is: this line gives '$', "
                             "line 4 gives '@'\n"),
              std::string::npos)
        << fixed.err;
    EXPECT_EQ(VelcheckErrors(dir, "fixed.txt", "FIXED.ERR"),
              std::string("Linklist error list for FIXED.TXT\r\n\r\n") + c.errors)
        << testing::PrintToString(c.flags);
  }
}

// The example: the diff for its one-sided link, then --write, after which
// velmap draws no one-sided link and velcheck, on a copy without the lines
// that it stops at (the four header lines and line 9, whose locator is too
// long), reports none.
TEST(VelfixWithVelcheck, TheExampleRepaired) {
  ScratchDir dir;
  const std::string example = ReadFileBytes(EXAMPLE_PATH).value();
  WriteFileBytes(dir / "velmark.txt", example);
  const RunResult shown = RunVelfix(dir, {"velmark.txt"});
  EXPECT_EQ(shown.exit_code, 1);
  EXPECT_NE(shown.out.find("+QR1KA,JO42XM,1,433.650,12.5,(QQ6XY%, QR4SO&, QQ1CD%, QQ7JK),Radio club\r\n"),
            std::string::npos)
      << shown.out;
  EXPECT_NE(shown.err.find("velmark.txt:1: ',' missing\n"), std::string::npos) << shown.err;

  const RunResult written = RunVelfix(dir, {"--write", "velmark.txt"});
  EXPECT_EQ(written.out.substr(0, 29), "1 one-sided link added back, ") << written.out;
  const RunResult drawn = RunIn(kVelmap, {"velmark.txt", "velmark.svg"}, dir.path());
  EXPECT_NE(drawn.out.find("(0 one-sided, 1 mistyped)"), std::string::npos) << drawn.out;

  std::istringstream repaired(ReadFileBytes(dir / "velmark.txt").value());
  std::string sound;
  int number = 0;
  for (std::string line; std::getline(repaired, line);)
    if (++number > 4 && number != 9) sound += line + "\n";
  WriteFileBytes(dir / "body.txt", sound);
  const std::string errors = VelcheckErrors(dir, "body.txt", "BODY.ERR");
  EXPECT_EQ(errors.find("Linklist error list"), 0u) << errors;
  EXPECT_EQ(errors.find("linklist\r\n"), std::string::npos) << errors;
  EXPECT_NE(errors.find("wrong linktyp"), std::string::npos) << errors;
}

const std::string kOneSided = "QQ1AA,JO31AA,1, , ,(QQ1BB),a\r\nQQ1BB,JO31AB,1, , ,(),b\r\n";
const std::string kRepaired = "QQ1AA,JO31AA,1, , ,(QQ1BB),a\r\nQQ1BB,JO31AB,1, , ,(QQ1AA),b\r\n";

TEST(VelfixWrite, ReplacesTheFileBehindASymbolicLinkAndKeepsItsMode) {
  ScratchDir dir;
  fs::create_directory(dir / "real");
  WriteFileBytes(dir / "real" / "map.txt", kOneSided);
  fs::permissions(dir / "real" / "map.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("real/map.txt", dir / "link.txt");
  const RunResult written = RunVelfix(dir, {"--write", "link.txt"});
  EXPECT_EQ(written.exit_code, 0) << written.err;
  EXPECT_EQ(written.out,
            "1 one-sided link added back, links to 0 stations without a line left, 0 mistyped links "
            "left, 0 repairs refused by the line limit: link.txt written\n"
            "velcheck counts the same 1 link fault\n");
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(ReadFileBytes(dir / "real" / "map.txt"), kRepaired);
  EXPECT_EQ(fs::status(dir / "real" / "map.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(test_support::ListFolder(dir.path()), "link.txt\nreal/\nreal/map.txt\n");
}

TEST(VelfixWrite, ASoundFileIsNotWrittenAgain) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kRepaired);
  struct stat before {};
  ASSERT_EQ(::stat((dir / "map.txt").c_str(), &before), 0);
  const RunResult written = RunVelfix(dir, {"--write", "map.txt"});
  EXPECT_EQ(written.exit_code, 0);
  EXPECT_NE(written.out.find(": map.txt not changed\n"), std::string::npos) << written.out;
  struct stat after {};
  ASSERT_EQ(::stat((dir / "map.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

// Not even the faulty line is reported.
TEST(VelfixCheck, PrintsOnlyTheSummaryAndFailsWhileARepairIsDue) {
  ScratchDir dir;
  const std::string faulty = kOneSided + "QQ1CC,JO31AAXX,1, , ,(),c\r\n";
  WriteFileBytes(dir / "map.txt", faulty);
  const RunResult due = RunVelfix(dir, {"--check", "map.txt"});
  EXPECT_EQ(due.exit_code, 1);
  EXPECT_EQ(due.out,
            "1 one-sided link to add back, links to 0 stations without a line left, 0 mistyped links left, "
            "0 repairs refused by the line limit: map.txt not changed\n"
            "velcheck checks no link, since 1 line is faulty\n");
  EXPECT_EQ(due.err, "");
  EXPECT_EQ(ReadFileBytes(dir / "map.txt"), faulty);
  WriteFileBytes(dir / "map.txt", kRepaired);
  EXPECT_EQ(RunVelfix(dir, {"--check", "map.txt"}).exit_code, 0);
}

TEST(VelfixRefuses, UsageErrorsFilesThatCannotBeReadOrWrittenAndTheMapFileAsOutput) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kOneSided);
  fs::create_hard_link(dir / "map.txt", dir / "hard.txt");
  fs::create_symlink("map.txt", dir / "soft.txt");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    const char* err;
  };
  const Case cases[] = {
      {{}, "velfix: no map file given\nTry 'velfix --help' for more information.\n"},
      {{"--write", "-o", "x.txt", "map.txt"},
       "velfix: -o and --write exclude each other\nTry 'velfix --help' for more information.\n"},
      {{"missing.txt"}, "velfix: cannot read the map file missing.txt: No such file or directory\n"},
      {{"."}, "velfix: cannot read the map file .: Is a directory\n"},
      {{"fifo"}, "velfix: cannot read the map file fifo: not a regular file\n"},
      {{"--write", "/dev/stdin"},
       "velfix: --write cannot replace /dev/stdin: it is no regular file or names a descriptor (standard input, a "
       "pipe); use -o OUT\n"},
      {{"--header", "-1", "map.txt"},
       "velfix: --header needs a number of lines, 0 or more, not '-1'\nTry 'velfix --help' for more information.\n"},
      {{"-o", "hard.txt", "map.txt"}, "velfix: the output hard.txt would replace the map file map.txt\n"},
      {{"-o", "soft.txt", "map.txt"}, "velfix: the output soft.txt would replace the map file map.txt\n"},
      {{"-o", "MAP.TXT", "map.txt"}, "velfix: the output MAP.TXT would replace the map file map.txt\n"},
      {{"-o", "map.txt", "map.txt"}, "velfix: the output map.txt would replace the map file map.txt\n"},
      {{"-o", "nowhere/out.txt", "map.txt"},
       "map.txt:2: QQ1BB: added QQ1AA back (line 1 links to QQ1BB)\n"
       "velfix: cannot write nowhere/out.txt: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const RunResult refused = RunVelfix(dir, c.args);
    EXPECT_EQ(refused.exit_code, 2) << testing::PrintToString(c.args);
    EXPECT_EQ(refused.err, c.err) << testing::PrintToString(c.args);
  }
  EXPECT_EQ(ReadFileBytes(dir / "map.txt"), kOneSided);
  EXPECT_EQ(test_support::ListFolder(dir.path()), "fifo\nhard.txt\nmap.txt\nsoft.txt\n");
}

// The diff alone on standard output, under the name that patch and git
// apply find from the working folder, however the map file was named; the
// summary on standard error.
TEST(VelfixDiff, IsACleanPatchUnderTheFilesOwnName) {
  ScratchDir dir;
  fs::create_directory(dir / "sub");
  struct Case {
    const char* argument;
    const char* file;
    const char* header;  // patch takes a name with a blank up to a tab
  };
  for (const Case& c : {Case{"map.txt", "map.txt", "--- map.txt\n+++ map.txt\n"},
                        Case{"MAP.TXT", "map.txt", "--- map.txt\n+++ map.txt\n"},
                        Case{"./map.txt", "map.txt", "--- map.txt\n+++ map.txt\n"},
                        Case{"sub/../map.txt", "map.txt", "--- map.txt\n+++ map.txt\n"},
                        Case{"sub/..//./map.txt", "map.txt", "--- map.txt\n+++ map.txt\n"},
                        Case{"sub/../my map.txt", "my map.txt", "--- my map.txt\t\n+++ my map.txt\t\n"}}) {
    SCOPED_TRACE(c.argument);
    const fs::path map = dir / c.file;
    WriteFileBytes(map, kOneSided);
    const RunResult shown = RunVelfix(dir, {c.argument});
    EXPECT_EQ(shown.exit_code, 1);
    EXPECT_EQ(shown.out.find(std::string(c.header) + "@@ "), 0u) << shown.out;
    EXPECT_EQ(shown.err, std::string(c.argument) +
                             ":2: QQ1BB: added QQ1AA back (line 1 links to QQ1BB)\n"
                             "1 one-sided link to add back, links to 0 stations without a line left, 0 mistyped links "
                             "left, 0 repairs refused by the line limit: " +
                             std::string(c.argument) +
                             " not changed\n"
                             "velcheck counts the same 1 link fault\n");
    WriteFileBytes(dir / "fix.diff", shown.out);
    const RunResult patched = RunTool("patch", {"-p0", "-i", "fix.diff"}, dir.path());
    EXPECT_EQ(patched.exit_code, 0) << patched.out << patched.err;
    EXPECT_EQ(ReadFileBytes(map), kRepaired);
    WriteFileBytes(map, kOneSided);
    const RunResult applied = RunTool("git", {"apply", "-p0", "fix.diff"}, dir.path());
    EXPECT_EQ(applied.exit_code, 0) << applied.out << applied.err;
    EXPECT_EQ(ReadFileBytes(map), kRepaired);
  }
}

// The manual page's example as written, with the built velfix: it patches
// when there is a repair, and leaves the file alone when velfix fails.
TEST(VelfixDiff, TheManualPagesExampleWorksAsWritten) {
  ScratchDir dir;
  const std::string example =
      "\"$VELFIX\" map.txt > fix.diff; test $? -lt 2 && test -s fix.diff && patch -p0 < fix.diff";
  struct Case {
    const char* name;
    bool mapExists;
    const char* after;
  };
  for (const Case& c : {Case{"a repair", true, kRepaired.c_str()}, Case{"no map file", false, nullptr}}) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "map.txt");
    if (c.mapExists) WriteFileBytes(dir / "map.txt", kOneSided);
    test_support::RunOptions options;
    options.working_dir = dir.path();
    options.child_setup = [] { ::setenv("VELFIX", VELFIX_PATH, 1); };
    const RunResult run = test_support::RunAndWait("/bin/sh", {"-c", example}, options);
    EXPECT_EQ(ReadFileBytes(dir / "map.txt"), c.after ? std::optional<std::string>(c.after) : std::nullopt)
        << run.out << run.err;
    EXPECT_EQ(run.exit_code, c.mapExists ? 0 : 1) << run.err;
  }
}

// A standard output that takes nothing ends the run with 2 and the system's
// words, whatever velfix writes there.
TEST(VelfixOutput, AFailedStandardOutputEndsWithItsReason) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kOneSided);
  for (const test_support::FailingOutput& output : test_support::kFailingOutputs) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"map.txt"}, {"--check", "map.txt"}, {"-o", "out.txt", "map.txt"}, {"--version"}}) {
      SCOPED_TRACE(std::string(output.name) + testing::PrintToString(args));
      test_support::RunOptions options;
      options.working_dir = dir.path();
      options.child_setup = output.setup;
      const RunResult run = test_support::RunAndWait(kVelfix, args, options);
      EXPECT_EQ(run.exit_code, 2);
      EXPECT_TRUE(run.err.ends_with(std::string("velfix: cannot write standard output: ") + output.reason + "\n"))
          << run.err;
    }
  }
  EXPECT_EQ(ReadFileBytes(dir / "map.txt"), kOneSided);
}

// -o /dev/stdout, with standard output appended to a log: the repaired file
// goes into the log behind what it held, and the log is the same file still;
// -o /dev/null writes to the device.
TEST(VelfixOutput, AnOutputThatIsNoRegularFileIsWrittenThrough) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kOneSided);
  WriteFileBytes(dir / "log", "earlier\n");
  struct stat before {};
  ASSERT_EQ(::stat((dir / "log").c_str(), &before), 0);
  test_support::RunOptions options;
  options.working_dir = dir.path();
  options.child_setup = [] { ::dup2(::open("log", O_WRONLY | O_APPEND), STDOUT_FILENO); };
  const RunResult run = test_support::RunAndWait(kVelfix, {"-o", "/dev/stdout", "map.txt"}, options);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err,
            "map.txt:2: QQ1BB: added QQ1AA back (line 1 links to QQ1BB)\n"
            "1 one-sided link added back, links to 0 stations without a line left, 0 mistyped links left, "
            "0 repairs refused by the line limit: /dev/stdout written\n"
            "velcheck counts the same 1 link fault\n");
  EXPECT_EQ(ReadFileBytes(dir / "log"), "earlier\n" + kRepaired);
  struct stat after {};
  ASSERT_EQ(::stat((dir / "log").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFileBytes(dir / "map.txt"), kOneSided);
  EXPECT_EQ(test_support::ListFolder(dir.path()), "log\nmap.txt\n");

  // A device is written to as well, and stays the device.
  const RunResult device = RunVelfix(dir, {"-o", "/dev/null", "map.txt"});
  EXPECT_EQ(device.exit_code, 0) << device.err;
  EXPECT_EQ(device.out,
            "1 one-sided link added back, links to 0 stations without a line left, 0 mistyped links "
            "left, 0 repairs refused by the line limit: /dev/null written\n"
            "velcheck counts the same 1 link fault\n");
  EXPECT_EQ(device.err, "map.txt:2: QQ1BB: added QQ1AA back (line 1 links to QQ1BB)\n");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// The other names of a file with hard links keep the old file, and the run
// says so.
TEST(VelfixWrite, SaysThatItBreaksHardLinks) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kOneSided);
  fs::create_hard_link(dir / "map.txt", dir / "other.txt");
  const RunResult written = RunVelfix(dir, {"--write", "map.txt"});
  EXPECT_EQ(written.exit_code, 0);
  EXPECT_EQ(written.err,
            "map.txt:2: QQ1BB: added QQ1AA back (line 1 links to QQ1BB)\n"
            "velfix: map.txt had 2 hard links: only this name has the repaired file, the others keep the old one\n");
  EXPECT_EQ(ReadFileBytes(dir / "map.txt"), kRepaired);
  EXPECT_EQ(ReadFileBytes(dir / "other.txt"), kOneSided);
}

TEST(VelfixHelp, HelpAndVersion) {
  ScratchDir dir;
  const RunResult help = RunVelfix(dir, {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.find("Usage: velfix "), 0u);
  const RunResult version = RunVelfix(dir, {"--version"});
  EXPECT_EQ(version.out, std::string("velfix (velmark-tools) ") + PROJECT_VERSION + "\n");
}

}  // namespace

// A header block given either way is neither reported nor changed; without
// it the same lines are reported as faulty records (which leave velfix's
// status alone: they are no link faults).
TEST(VelfixHeader, HeaderLinesAreNeverJudgedReportedOrChanged) {
  const std::string header = "Network north\r\nCallsign,Locator,Type,Frequency,Radius,(Links),Comment\r\n----\r\n";
  struct Case {
    std::vector<std::string> flags;
    bool headerReported;
  };
  const Case cases[] = {
      {{"--header", "3"}, false},
      {{"--header-word", "----"}, false},
      {{}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.flags));
    ScratchDir dir;
    WriteFileBytes(dir / "map.txt", header + kOneSided);
    std::vector<std::string> args = c.flags;
    args.insert(args.end(), {"--write", "map.txt"});
    const RunResult run = RunVelfix(dir, args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err.find("map.txt:1:") != std::string::npos, c.headerReported) << run.err;
    EXPECT_EQ(ReadFileBytes(dir / "map.txt"), header + kRepaired);
    if (!c.headerReported) {
      EXPECT_EQ(run.err, "map.txt:5: QQ1BB: added QQ1AA back (line 4 links to QQ1BB)\n");
    }
  }
}
