// The built velfix as a whole: the repaired file checked by the built
// velcheck (and drawn by velmap), --write in place through a symbolic link
// and with the file's mode, --check, and the runs that it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
      {{},
       "   1: QQ1AA: wrong linktyp to QQ1DD\r\n   4: QQ1DD: wrong linktyp to QQ1AA\r\n   0: QQ9ZZ: no entry\r\n"},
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
    EXPECT_EQ(VelcheckErrors(dir, "fixed.txt", "FIXED.ERR"), std::string("Linklist error list for FIXED.TXT\r\n\r\n") + c.errors)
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
  EXPECT_EQ(written.out, "1 one-sided link added back, links to 0 stations without a line left, 0 mistyped links "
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

TEST(VelfixCheck, PrintsOnlyTheSummaryAndFailsWhileARepairIsDue) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kOneSided);
  const RunResult due = RunVelfix(dir, {"--check", "map.txt"});
  EXPECT_EQ(due.exit_code, 1);
  EXPECT_EQ(due.out, "1 one-sided link to add back, links to 0 stations without a line left, 0 mistyped links left, "
                     "0 repairs refused by the line limit: map.txt not changed\n"
                     "velcheck counts the same 1 link fault\n");
  EXPECT_EQ(due.err, "map.txt:2: QQ1BB: added QQ1AA back (line 1 links to QQ1BB)\n");
  EXPECT_EQ(ReadFileBytes(dir / "map.txt"), kOneSided);
  WriteFileBytes(dir / "map.txt", kRepaired);
  EXPECT_EQ(RunVelfix(dir, {"--check", "map.txt"}).exit_code, 0);
}

TEST(VelfixRefuses, UsageErrorsFilesThatCannotBeReadOrWrittenAndTheMapFileAsOutput) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kOneSided);
  fs::create_hard_link(dir / "map.txt", dir / "hard.txt");
  fs::create_symlink("map.txt", dir / "soft.txt");
  struct Case {
    std::vector<std::string> args;
    const char* err;
  };
  const Case cases[] = {
      {{}, "velfix: no map file given\nTry 'velfix --help' for more information.\n"},
      {{"--write", "-o", "x.txt", "map.txt"},
       "velfix: -o and --write exclude each other\nTry 'velfix --help' for more information.\n"},
      {{"missing.txt"}, "velfix: cannot read the map file missing.txt\n"},
      {{"."}, "velfix: cannot read the map file .\n"},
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
  EXPECT_EQ(test_support::ListFolder(dir.path()), "hard.txt\nmap.txt\nsoft.txt\n");
}

TEST(VelfixHelp, HelpAndVersion) {
  ScratchDir dir;
  const RunResult help = RunVelfix(dir, {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.find("Usage: velfix "), 0u);
  const RunResult version = RunVelfix(dir, {"--version"});
  EXPECT_EQ(version.out, std::string("velfix ") + PROJECT_VERSION + "\n");
}

}  // namespace
