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
using TestSupport::ReadFileBytes;
using TestSupport::RunResult;
using TestSupport::ScratchDir;
using TestSupport::WriteFileBytes;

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
  // The status is 0 with faults and without, so callers have to compare the list. The substitute
  // text makes a missing list differ from an empty one.
  const RunResult checked = RunIn(kVelcheck, {name}, dir.Path());
  EXPECT_EQ(checked.ExitCode, 0) << checked.Out;
  return ReadFileBytes(dir / errorList).value_or("no error list");
}

// Runs velcheck before and after the repair and compares its whole list. The repair must take out
// the one-sided faults, and with --drop-missing the missing station, and leave the mistyped link
// word for word.
TEST(VelfixWithVelcheck, NoOneSidedLinkLeftAndTheMistypedOnesStillReported) {
  ScratchDir dir;
  WriteFileBytes(dir / "net.txt", kNetwork);
  // The starting point: a mistyped link appears twice, once from each side, and a station without
  // a line once with line number 0. AA to CC and EE to AA are the two one-sided links.
  EXPECT_EQ(VelcheckErrors(dir, "net.txt", "NET.ERR"),
            "Linklist error list for NET.TXT\r\n\r\n"
            "   1: QQ1AA: not in QQ1CC's linklist\r\n"
            "   1: QQ1AA: wrong linktyp to QQ1DD\r\n"
            "   4: QQ1DD: wrong linktyp to QQ1AA\r\n"
            "   5: QQ1EE: not in QQ1AA's linklist\r\n"
            "   0: QQ9ZZ: no entry\r\n");
  struct Case {
    std::vector<std::string> Flags;
    const char* Errors;
  };
  // The first row adds the answers and leaves QQ9ZZ, the second drops both kinds. The line numbers
  // are the same as before, since a repair changes lists and does not add or remove lines.
  const Case cases[] = {
      {{}, "   1: QQ1AA: wrong linktyp to QQ1DD\r\n   4: QQ1DD: wrong linktyp to QQ1AA\r\n   0: QQ9ZZ: no entry\r\n"},
      {{"--drop-one-sided", "--drop-missing"},
       "   1: QQ1AA: wrong linktyp to QQ1DD\r\n   4: QQ1DD: wrong linktyp to QQ1AA\r\n"},
  };
  for (const Case& c : cases) {
    // Written afresh for each row, because --write has put the repaired network in its place.
    WriteFileBytes(dir / "fixed.txt", kNetwork);
    std::vector<std::string> args = c.Flags;
    args.insert(args.end(), {"--write", "fixed.txt"});
    const RunResult fixed = RunVelfix(dir, args);
    EXPECT_EQ(fixed.ExitCode, 1) << fixed.Out << fixed.Err;  // the mistyped link is left
    EXPECT_NE(fixed.Err.find("fixed.txt:1: QQ1AA: wrong linktyp to QQ1DD, left as it is: this line gives '$', "
                             "line 4 gives '@'\n"),
              std::string::npos)
        << fixed.Err;
    // The list is compared as a whole, so a new fault brought in by the repair would fail here
    // too.
    EXPECT_EQ(VelcheckErrors(dir, "fixed.txt", "FIXED.ERR"),
              std::string("Linklist error list for FIXED.TXT\r\n\r\n") + c.Errors)
        << testing::PrintToString(c.Flags);
  }
}

// The example: the diff for its one-sided link, then --write, after which
// velmap draws no one-sided link and velcheck, on a copy without the lines
// that it stops at (the four header lines and line 9, whose locator is too
// long), reports none.
TEST(VelfixWithVelcheck, TheExampleRepaired) {
  // The diff is taken before --write, as there would be nothing left to show afterwards.
  ScratchDir dir;
  const std::string example = ReadFileBytes(EXAMPLE_PATH).value();
  WriteFileBytes(dir / "velmark.txt", example);
  const RunResult shown = RunVelfix(dir, {"velmark.txt"});
  EXPECT_EQ(shown.ExitCode, 1);
  EXPECT_NE(shown.Out.find("+QR1KA,JO42XM,1,433.650,12.5,(QQ6XY%, QR4SO&, QQ1CD%, QQ7JK),Radio club\r\n"),
            std::string::npos)
      << shown.Out;
  // The header block of the example is not announced by a flag, so its lines are reported as
  // faulty records; the repair is made all the same.
  EXPECT_NE(shown.Err.find("velmark.txt:1: ',' missing\n"), std::string::npos) << shown.Err;

  const RunResult written = RunVelfix(dir, {"--write", "velmark.txt"});
  // Only the first 29 characters are compared, the length of the text on the right. The counts
  // behind them may follow the example.
  EXPECT_EQ(written.Out.substr(0, 29), "1 one-sided link added back, ") << written.Out;
  const RunResult drawn = RunIn(kVelmap, {"velmark.txt", "velmark.svg"}, dir.Path());
  EXPECT_NE(drawn.Out.find("(0 one-sided, 1 mistyped)"), std::string::npos) << drawn.Out;

  std::istringstream repaired(ReadFileBytes(dir / "velmark.txt").value());
  std::string sound;
  int number = 0;
  // getline takes away the line feed but leaves the CR, so adding a line feed again restores CR
  // LF.
  for (std::string line; std::getline(repaired, line);)
    if (++number > 4 && number != 9) sound += line + "\n";
  WriteFileBytes(dir / "body.txt", sound);
  const std::string errors = VelcheckErrors(dir, "body.txt", "BODY.ERR");
  // This title comes only when velcheck has checked the links. Without it, the missing one-sided
  // faults below would prove nothing.
  EXPECT_EQ(errors.find("Linklist error list"), 0u) << errors;
  // A one-sided link is reported as "not in QQ1CC's linklist" at the end of a line. The title does
  // not match, as it has a capital L and goes on behind the word.
  EXPECT_EQ(errors.find("linklist\r\n"), std::string::npos) << errors;
  // The mistyped link of the example must still be reported, which shows that velcheck did look at
  // the links.
  EXPECT_NE(errors.find("wrong linktyp"), std::string::npos) << errors;
}

const std::string kOneSided = "QQ1AA,JO31AA,1, , ,(QQ1BB),a\r\nQQ1BB,JO31AB,1, , ,(),b\r\n";
// kOneSided after the repair. It is also the sound file for the tests that expect nothing to be
// done.
const std::string kRepaired = "QQ1AA,JO31AA,1, , ,(QQ1BB),a\r\nQQ1BB,JO31AB,1, , ,(QQ1AA),b\r\n";

// If the link itself were replaced, link.txt would become a regular file and real/map.txt would
// keep the fault. The checks below cover both ends, the mode and what is left in the folder.
TEST(VelfixWrite, ReplacesTheFileBehindASymbolicLinkAndKeepsItsMode) {
  ScratchDir dir;
  fs::create_directory(dir / "real");
  WriteFileBytes(dir / "real" / "map.txt", kOneSided);
  // Mode 0640 is neither the 0600 of a typical temporary file nor the 0644 that a umask of 022
  // gives, so a mode that was not carried over shows up.
  fs::permissions(dir / "real" / "map.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("real/map.txt", dir / "link.txt");
  const RunResult written = RunVelfix(dir, {"--write", "link.txt"});
  EXPECT_EQ(written.ExitCode, 0) << written.Err;
  // The messages name the file as it was given, link.txt, and not the file behind the link.
  EXPECT_EQ(written.Out,
            "1 one-sided link added back, links to 0 stations without a line left, 0 mistyped links "
            "left, 0 repairs refused by the line limit: link.txt written\n"
            "velcheck counts the same 1 link fault\n");
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(ReadFileBytes(dir / "real" / "map.txt"), kRepaired);
  EXPECT_EQ(fs::status(dir / "real" / "map.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The full listing shows that no temporary file is left, neither beside the link nor beside the
  // real file.
  EXPECT_EQ(TestSupport::ListFolder(dir.Path()), "link.txt\nreal/\nreal/map.txt\n");
}

// A line quoted from the map file cannot drive the terminal: an escape
// sequence that would set the window's title, a bare LF that would fake a
// line of its own.
TEST(VelfixNotes, ShowControlCharactersEscaped) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", "Q\x1b]0;owned\x07,JO31AB,1, , ,(),b\r\nQQ1AA\nfake,JO31AA,1, , ,(),a\r\n");
  const RunResult run = RunVelfix(dir, {"map.txt"});
  EXPECT_TRUE(run.Err.starts_with(
      "map.txt:1: Invalid callsign Q\\x1b]0;OWNED\\x07\nmap.txt:2: Invalid callsign QQ1AA\\x0aFAKE\n"))
      << run.Err;
}

// Equal bytes would not show whether the file was replaced by a copy of itself, so the test
// compares the inode number, which a new file put under the name would change.
TEST(VelfixWrite, ASoundFileIsNotWrittenAgain) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kRepaired);
  // The word struct is needed, since stat is also the name of the function.
  struct stat before {};
  ASSERT_EQ(::stat((dir / "map.txt").c_str(), &before), 0);
  const RunResult written = RunVelfix(dir, {"--write", "map.txt"});
  EXPECT_EQ(written.ExitCode, 0);
  EXPECT_NE(written.Out.find(": map.txt not changed\n"), std::string::npos) << written.Out;
  struct stat after {};
  ASSERT_EQ(::stat((dir / "map.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

// Not even the faulty line is reported.
TEST(VelfixCheck, PrintsOnlyTheSummaryAndFailsWhileARepairIsDue) {
  // The third line has a locator that is too long. It stops velcheck from checking links, but not
  // velfix from counting the repair that is due.
  ScratchDir dir;
  const std::string faulty = kOneSided + "QQ1CC,JO31AAXX,1, , ,(),c\r\n";
  WriteFileBytes(dir / "map.txt", faulty);
  const RunResult due = RunVelfix(dir, {"--check", "map.txt"});
  EXPECT_EQ(due.ExitCode, 1);
  EXPECT_EQ(due.Out,
            "1 one-sided link to add back, links to 0 stations without a line left, 0 mistyped links left, "
            "0 repairs refused by the line limit: map.txt not changed\n"
            "velcheck checks no link, since 1 line is faulty\n");
  // In the other modes the added link and the faulty line would be named here; --check keeps both
  // back.
  EXPECT_EQ(due.Err, "");
  EXPECT_EQ(ReadFileBytes(dir / "map.txt"), faulty);
  WriteFileBytes(dir / "map.txt", kRepaired);
  EXPECT_EQ(RunVelfix(dir, {"--check", "map.txt"}).ExitCode, 0);
}

TEST(VelfixRefuses, UsageErrorsFilesThatCannotBeReadOrWrittenAndTheMapFileAsOutput) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kOneSided);
  fs::create_hard_link(dir / "map.txt", dir / "hard.txt");
  fs::create_symlink("map.txt", dir / "soft.txt");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> Args;
    const char* Err;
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
      {{"-o", "./map.txt", "MAP.TXT"}, "velfix: the output ./map.txt would replace the map file MAP.TXT\n"},
      {{"-o", "map.txt", "map.txt"}, "velfix: the output map.txt would replace the map file map.txt\n"},
      {{"-o", "nowhere/out.txt", "map.txt"},
       "map.txt:2: QQ1BB: added QQ1AA back (line 1 links to QQ1BB)\n"
       "velfix: cannot write nowhere/out.txt: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const RunResult refused = RunVelfix(dir, c.Args);
    EXPECT_EQ(refused.ExitCode, 2) << testing::PrintToString(c.Args);
    EXPECT_EQ(refused.Err, c.Err) << testing::PrintToString(c.Args);
  }
  EXPECT_EQ(ReadFileBytes(dir / "map.txt"), kOneSided);
  EXPECT_EQ(TestSupport::ListFolder(dir.Path()), "fifo\nhard.txt\nmap.txt\nsoft.txt\n");
}

// The diff alone on standard output, under the name that patch and git
// apply find from the working folder, however the map file was named; the
// summary on standard error.
TEST(VelfixDiff, IsACleanPatchUnderTheFilesOwnName) {
  ScratchDir dir;
  // Needed for the arguments with "sub/..", which the system can only follow if the folder exists.
  fs::create_directory(dir / "sub");
  struct Case {
    const char* Argument;
    const char* File;
    const char* Header;  // patch takes a name with a blank up to a tab
  };
  for (const Case& c : {Case{"map.txt", "map.txt", "--- map.txt\n+++ map.txt\n"},
                        Case{"MAP.TXT", "map.txt", "--- map.txt\n+++ map.txt\n"},
                        Case{"./map.txt", "map.txt", "--- map.txt\n+++ map.txt\n"},
                        Case{"sub/../map.txt", "map.txt", "--- map.txt\n+++ map.txt\n"},
                        Case{"sub/..//./map.txt", "map.txt", "--- map.txt\n+++ map.txt\n"},
                        Case{"sub/../my map.txt", "my map.txt", "--- my map.txt\t\n+++ my map.txt\t\n"}}) {
    SCOPED_TRACE(c.Argument);
    const fs::path map = dir / c.File;
    WriteFileBytes(map, kOneSided);
    const RunResult shown = RunVelfix(dir, {c.Argument});
    EXPECT_EQ(shown.ExitCode, 1);
    // Found at 0, so nothing stands before the header, and "@@ " directly behind it shows that it
    // is complete.
    EXPECT_EQ(shown.Out.find(std::string(c.Header) + "@@ "), 0u) << shown.Out;
    // The messages keep the argument as it was typed, while the diff has the cleaned name:
    // "MAP.TXT" stays in the notes and becomes map.txt in the header.
    EXPECT_EQ(shown.Err, std::string(c.Argument) +
                             ":2: QQ1BB: added QQ1AA back (line 1 links to QQ1BB)\n"
                             "1 one-sided link to add back, links to 0 stations without a line left, 0 mistyped links "
                             "left, 0 repairs refused by the line limit: " +
                             std::string(c.Argument) +
                             " not changed\n"
                             "velcheck counts the same 1 link fault\n");
    WriteFileBytes(dir / "fix.diff", shown.Out);
    const RunResult patched = RunTool("patch", {"-p0", "-i", "fix.diff"}, dir.Path());
    EXPECT_EQ(patched.ExitCode, 0) << patched.Out << patched.Err;
    EXPECT_EQ(ReadFileBytes(map), kRepaired);
    // patch has just repaired the file, so the faulty one is put back before git apply gets the
    // same diff.
    WriteFileBytes(map, kOneSided);
    const RunResult applied = RunTool("git", {"apply", "-p0", "fix.diff"}, dir.Path());
    EXPECT_EQ(applied.ExitCode, 0) << applied.Out << applied.Err;
    EXPECT_EQ(ReadFileBytes(map), kRepaired);
  }
}

// The manual page's example as written, with the built velfix: it patches
// when there is a repair, and leaves the file alone when velfix fails.
TEST(VelfixDiff, TheManualPagesExampleWorksAsWritten) {
  ScratchDir dir;
  // velfix gives 1 when it shows a repair, so the example lets 0 and 1 pass and stops at 2. test
  // -s keeps an empty diff from patch. With no map file, velfix ends with 2, "test 2 -lt 2" fails
  // and the whole line ends with 1.
  const std::string example =
      "\"$VELFIX\" map.txt > fix.diff; test $? -lt 2 && test -s fix.diff && patch -p0 < fix.diff";
  struct Case {
    const char* Name;
    bool MapExists;
    const char* After;
  };
  // A null After stands for a file that must still be missing when the run is over.
  for (const Case& c : {Case{"a repair", true, kRepaired.c_str()}, Case{"no map file", false, nullptr}}) {
    SCOPED_TRACE(c.Name);
    // Takes away the file of the round before. In the first round there is none, which remove does
    // not treat as an error.
    fs::remove(dir / "map.txt");
    if (c.MapExists) WriteFileBytes(dir / "map.txt", kOneSided);
    TestSupport::RunOptions options;
    options.WorkingDir = dir.Path();
    // The example calls the program through the variable VELFIX, so it has to be set before the
    // shell starts; the last argument replaces a value that is already there.
    options.ChildSetup = [] { ::setenv("VELFIX", VELFIX_PATH, 1); };
    const RunResult run = TestSupport::RunAndWait("/bin/sh", {"-c", example}, options);
    EXPECT_EQ(ReadFileBytes(dir / "map.txt"), c.After ? std::optional<std::string>(c.After) : std::nullopt)
        << run.Out << run.Err;
    EXPECT_EQ(run.ExitCode, c.MapExists ? 0 : 1) << run.Err;
  }
}

// A standard output that takes nothing ends the run with 2 and the system's
// words, whatever velfix writes there.
TEST(VelfixOutput, AFailedStandardOutputEndsWithItsReason) {
  // Runs each way of failing against four kinds of output: the diff, the summary alone, the
  // summary after a written file, and the version text.
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kOneSided);
  for (const TestSupport::FailingOutput& output : TestSupport::kFailingOutputs) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"map.txt"}, {"--check", "map.txt"}, {"-o", "out.txt", "map.txt"}, {"--version"}}) {
      SCOPED_TRACE(std::string(output.Name) + testing::PrintToString(args));
      TestSupport::RunOptions options;
      options.WorkingDir = dir.Path();
      options.ChildSetup = output.Setup;
      const RunResult run = TestSupport::RunAndWait(kVelfix, args, options);
      EXPECT_EQ(run.ExitCode, 2);
      // Only the end is compared, since notes on the repairs may come before the reason.
      EXPECT_TRUE(run.Err.ends_with(std::string("velfix: cannot write standard output: ") + output.Reason + "\n"))
          << run.Err;
    }
  }
  EXPECT_EQ(ReadFileBytes(dir / "map.txt"), kOneSided);
}

// -o /dev/stdout, with standard output appended to a log: the repaired file
// goes into the log behind what it held, and the log is the same file still;
// -o /dev/null writes to the device.
TEST(VelfixOutput, AnOutputThatIsNoRegularFileIsWrittenThrough) {
  // A regular output can be replaced by a new file, but a name such as /dev/stdout must be written
  // through. The log shows this by its earlier text and its inode number, the device by still
  // being a device.
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kOneSided);
  WriteFileBytes(dir / "log", "earlier\n");
  struct stat before {};
  ASSERT_EQ(::stat((dir / "log").c_str(), &before), 0);
  TestSupport::RunOptions options;
  options.WorkingDir = dir.Path();
  // The name log is relative, so the child must already be in the scratch folder when this runs.
  // O_APPEND puts each write behind what the log holds.
  options.ChildSetup = [] { ::dup2(::open("log", O_WRONLY | O_APPEND), STDOUT_FILENO); };
  const RunResult run = TestSupport::RunAndWait(kVelfix, {"-o", "/dev/stdout", "map.txt"}, options);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // Standard output carries the map file here, so the summary goes to standard error together with
  // the note.
  EXPECT_EQ(run.Err,
            "map.txt:2: QQ1BB: added QQ1AA back (line 1 links to QQ1BB)\n"
            "1 one-sided link added back, links to 0 stations without a line left, 0 mistyped links left, "
            "0 repairs refused by the line limit: /dev/stdout written\n"
            "velcheck counts the same 1 link fault\n");
  // "earlier" would be gone if velfix had emptied the file behind /dev/stdout on opening it.
  EXPECT_EQ(ReadFileBytes(dir / "log"), "earlier\n" + kRepaired);
  struct stat after {};
  ASSERT_EQ(::stat((dir / "log").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFileBytes(dir / "map.txt"), kOneSided);
  EXPECT_EQ(TestSupport::ListFolder(dir.Path()), "log\nmap.txt\n");

  // A device is written to as well, and stays the device.
  const RunResult device = RunVelfix(dir, {"-o", "/dev/null", "map.txt"});
  EXPECT_EQ(device.ExitCode, 0) << device.Err;
  // With the map file sent elsewhere, the summary is back on standard output.
  EXPECT_EQ(device.Out,
            "1 one-sided link added back, links to 0 stations without a line left, 0 mistyped links "
            "left, 0 repairs refused by the line limit: /dev/null written\n"
            "velcheck counts the same 1 link fault\n");
  EXPECT_EQ(device.Err, "map.txt:2: QQ1BB: added QQ1AA back (line 1 links to QQ1BB)\n");
  // A new file moved over the name would have turned the device into a regular file.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// The other names of a file with hard links keep the old file, and the run
// says so.
TEST(VelfixWrite, SaysThatItBreaksHardLinks) {
  // --write puts a new file under the name that it was given, so the link between the names is
  // lost: other.txt still leads to the old file.
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kOneSided);
  fs::create_hard_link(dir / "map.txt", dir / "other.txt");
  const RunResult written = RunVelfix(dir, {"--write", "map.txt"});
  EXPECT_EQ(written.ExitCode, 0);
  // The count is the one from before the write, 2 for map.txt and other.txt. The warning does not
  // change the status, which stays 0.
  EXPECT_EQ(written.Err,
            "map.txt:2: QQ1BB: added QQ1AA back (line 1 links to QQ1BB)\n"
            "velfix: map.txt had 2 hard links: only this name has the repaired file, the others keep the old one\n");
  EXPECT_EQ(ReadFileBytes(dir / "map.txt"), kRepaired);
  EXPECT_EQ(ReadFileBytes(dir / "other.txt"), kOneSided);
}

TEST(VelfixHelp, HelpAndVersion) {
  ScratchDir dir;
  const RunResult help = RunVelfix(dir, {"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_EQ(help.Out.find("Usage: velfix "), 0u);
  const RunResult version = RunVelfix(dir, {"--version"});
  EXPECT_EQ(version.Out, std::string("velfix (velmark-tools) ") + PROJECT_VERSION + "\n");
}

}  // namespace

// A header block given either way is neither reported nor changed; without
// it the same lines are reported as faulty records (which leave velfix's
// status alone: they are no link faults).
TEST(VelfixHeader, HeaderLinesAreNeverJudgedReportedOrChanged) {
  // Three lines that are no sound records. The header can be given by its number of lines or by a
  // word that its last line holds.
  const std::string header = "Network north\r\nCallsign,Locator,Type,Frequency,Radius,(Links),Comment\r\n----\r\n";
  struct Case {
    std::vector<std::string> Flags;
    bool HeaderReported;
  };
  const Case cases[] = {
      {{"--header", "3"}, false},
      {{"--header-word", "----"}, false},
      {{}, true},
  };
  // Each round works in a new folder, so no round sees a file that another has repaired.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Flags));
    ScratchDir dir;
    WriteFileBytes(dir / "map.txt", header + kOneSided);
    std::vector<std::string> args = c.Flags;
    args.insert(args.end(), {"--write", "map.txt"});
    const RunResult run = RunVelfix(dir, args);
    // The round without a flag ends with 0 as well, although it reports the header lines.
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err.find("map.txt:1:") != std::string::npos, c.HeaderReported) << run.Err;
    EXPECT_EQ(ReadFileBytes(dir / "map.txt"), header + kRepaired);
    if (!c.HeaderReported) {
      EXPECT_EQ(run.Err, "map.txt:5: QQ1BB: added QQ1AA back (line 4 links to QQ1BB)\n");
    }
  }
}
