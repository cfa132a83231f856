// How velcheck turns its argument into the names of the map file and the
// error list, which files it reads and writes, and how those DOS names find
// and create files on Linux: backslashes as folder separators, letter case
// matched file by file and folder by folder, an existing case variant of the
// error list replaced.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velcheck_runner.hpp"

namespace VelcheckE2e {
namespace {

using TestSupport::ListFolder;
using TestSupport::ReadFileBytes;
using TestSupport::ScratchDir;

// A record fault, so that the console names the error list too.
const std::string kFaultyLine = "QQ1AB,JO31AB7,1, , ,(),\r\n";

struct NameCase {
  const char* Name;
  std::vector<FixtureEntry> Entries;  // made before the run
  std::string RunIn;                  // folder to run in, relative to the scratch folder
  std::vector<std::string> Args;
  std::string InputName;      // as velcheck shows it
  std::string ErrorListName;  // as velcheck shows it
  std::string ErrorListPath;  // the file it must write, relative to the scratch folder
  std::string Listing;        // the scratch folder afterwards
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.Name; }

class FileNames : public testing::TestWithParam<NameCase> {};

TEST_P(FileNames, ReadsAndWritesTheMappedFiles) {
  const NameCase& c = GetParam();
  ScratchDir dir;
  MakeEntries(dir, c.Entries);

  const TestSupport::RunResult run = RunVelcheck(dir / c.RunIn, c.Args);

  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, "Processing " + c.InputName + "\n1\r1 records in 1 lines\n1 errors found\n" + "  (See " +
                         c.ErrorListName + " for Details)\n");
  EXPECT_EQ(ReadFileBytes(dir / c.ErrorListPath),
            "General error list for " + c.InputName + "\r\n\r\n   1: Locator too long\r\n");
  EXPECT_EQ(ListFolder(dir.Path()), c.Listing);
  ExpectFilesHold(dir, c.Entries, c.ErrorListPath);
}

INSTANTIATE_TEST_SUITE_P(
    Velcheck, FileNames,
    testing::Values(
        // Names that DOS could hold: the DOS rule.
        NameCase{"NoArgument",
                 {{"VELMARKD.TXT", kFaultyLine}},
                 "",
                 {},
                 "VELMARKD.TXT",
                 "VELMARKD.ERR",
                 "VELMARKD.ERR",
                 "VELMARKD.ERR\nVELMARKD.TXT\n"},
        NameCase{"NoArgumentLowerCaseFile",
                 {{"velmarkd.txt", kFaultyLine}},
                 "",
                 {},
                 "VELMARKD.TXT",
                 "VELMARKD.ERR",
                 "VELMARKD.ERR",
                 "VELMARKD.ERR\nvelmarkd.txt\n"},
        NameCase{"LowerCaseArgument",
                 {{"map.txt", kFaultyLine}},
                 "",
                 {"map.txt"},
                 "MAP.TXT",
                 "MAP.ERR",
                 "MAP.ERR",
                 "MAP.ERR\nmap.txt\n"},
        NameCase{"FurtherArgumentsIgnored",
                 {{"map.txt", kFaultyLine}},
                 "",
                 {"map.txt", "other.txt"},
                 "MAP.TXT",
                 "MAP.ERR",
                 "MAP.ERR",
                 "MAP.ERR\nmap.txt\n"},
        NameCase{"NoExtension",
                 {{"mymap", kFaultyLine}},
                 "",
                 {"mymap"},
                 "MYMAP",
                 "MYMAP.ERR",
                 "MYMAP.ERR",
                 "MYMAP.ERR\nmymap\n"},
        NameCase{"OnlyAnExtension", {{".txt", kFaultyLine}}, "", {".txt"}, ".TXT", ".ERR", ".ERR", ".ERR\n.txt\n"},
        // Any other name is read as named, never cut to another file that
        // happens to exist; the error list replaces its last extension.
        NameCase{"LongNameIsNotCut",
                 {{"averylongname.text", kFaultyLine}, {"AVERYLON.TEX", kSoundLine}},
                 "",
                 {"averylongname.text"},
                 "AVERYLONGNAME.TEXT",
                 "AVERYLONGNAME.ERR",
                 "AVERYLONGNAME.ERR",
                 "AVERYLON.TEX\nAVERYLONGNAME.ERR\naverylongname.text\n"},
        NameCase{"LongNameInAFolderLeavesItsDosCutAlone",
                 {{"xx/", ""},
                  {"xx/longname.txt", kFaultyLine},
                  {"xx/LONGN.TXT", kSoundLine},
                  {"xx/LONGN.ERR", kOldErrorList}},
                 "",
                 {"xx/longname.txt"},
                 "XX/LONGNAME.TXT",
                 "XX/LONGNAME.ERR",
                 "xx/LONGNAME.ERR",
                 "xx/\nxx/LONGN.ERR\nxx/LONGN.TXT\nxx/LONGNAME.ERR\nxx/longname.txt\n"},
        NameCase{"SecondDotKeepsTheWholeName",
                 {{"my.map.txt", kFaultyLine}, {"my.map", kSoundLine}},
                 "",
                 {"my.map.txt"},
                 "MY.MAP.TXT",
                 "MY.MAP.ERR",
                 "MY.MAP.ERR",
                 "MY.MAP.ERR\nmy.map\nmy.map.txt\n"},
        NameCase{"LongExtensionGivesWayToErr",
                 {{"map.error", kFaultyLine}},
                 "",
                 {"map.error"},
                 "MAP.ERROR",
                 "MAP.ERR",
                 "MAP.ERR",
                 "MAP.ERR\nmap.error\n"},
        NameCase{"FolderWithALongName",
                 {{"longfoldername/", ""}, {"longfoldername/net.txt", kFaultyLine}, {"run/", ""}},
                 "run",
                 {"../longfoldername/net.txt"},
                 "../LONGFOLDERNAME/NET.TXT",
                 "../LONGFOLDERNAME/NET.ERR",
                 "longfoldername/NET.ERR",
                 "longfoldername/\nlongfoldername/NET.ERR\nlongfoldername/net.txt\nrun/\n"},
        NameCase{"BackslashSeparatesFolders",
                 {{"map.txt", kFaultyLine}, {"sub/", ""}},
                 "sub",
                 {"..\\map.txt"},
                 "..\\MAP.TXT",
                 "..\\MAP.ERR",
                 "MAP.ERR",
                 "MAP.ERR\nmap.txt\nsub/\n"},
        // A colon is an ordinary character of a Linux file name.
        NameCase{"DriveLetterIsPartOfTheName",
                 {{"a:map.txt", kFaultyLine}},
                 "",
                 {"a:map.txt"},
                 "A:MAP.TXT",
                 "A:MAP.ERR",
                 "A:MAP.ERR",
                 "A:MAP.ERR\na:map.txt\n"},
        NameCase{"FolderLetterCaseIsMatched",
                 {{"Maps/", ""}, {"Maps/Map.Txt", kFaultyLine}},
                 "",
                 {"maps\\map.txt"},
                 "MAPS\\MAP.TXT",
                 "MAPS\\MAP.ERR",
                 "Maps/MAP.ERR",
                 "Maps/\nMaps/MAP.ERR\nMaps/Map.Txt\n"},
        // Only the exact, only argument asks for the help text.
        NameCase{"HelpAsAFileInThisFolder",
                 {{"--help", kFaultyLine}},
                 "",
                 {"./--help"},
                 "./--HELP",
                 "./--HELP.ERR",
                 "--HELP.ERR",
                 "--HELP.ERR\n--help\n"},
        NameCase{"HelpWithASecondArgumentIsAFile",
                 {{"--help", kFaultyLine}},
                 "",
                 {"--help", "x"},
                 "--HELP",
                 "--HELP.ERR",
                 "--HELP.ERR",
                 "--HELP.ERR\n--help\n"},
        // An earlier error list, longer than the new one, is replaced.
        NameCase{"ExistingErrorListIsReplaced",
                 {{"map.txt", kFaultyLine}, {"MAP.ERR", kOldErrorList}},
                 "",
                 {"map.txt"},
                 "MAP.TXT",
                 "MAP.ERR",
                 "MAP.ERR",
                 "MAP.ERR\nmap.txt\n"},
        // ... and one that differs in letter case is replaced, not joined
        // by a second file.
        NameCase{"CaseVariantOfErrorListIsReplaced",
                 {{"map.txt", kFaultyLine}, {"Map.Err", kOldErrorList}},
                 "",
                 {"map.txt"},
                 "MAP.TXT",
                 "MAP.ERR",
                 "Map.Err",
                 "Map.Err\nmap.txt\n"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.Name); });

// On Linux both map.txt and MAP.TXT can exist: the one typed is read, and
// its error list replaces the one of exactly its shown name, leaving a case
// variant alone.
TEST(FileNames, TheNameAsTypedWins) {
  ScratchDir dir;
  MakeEntries(dir, {{"MAP.TXT", kSoundLine},
                    {"map.txt", "not a record\r\n"},
                    {"MAP.ERR", kOldErrorList},
                    {"map.err", kOldErrorList}});

  const TestSupport::RunResult run = RunVelcheck(dir.Path(), {"map.txt"});

  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, "Processing MAP.TXT\n1\r1 records in 1 lines\n1 errors found\n  (See MAP.ERR for Details)\n");
  EXPECT_EQ(ReadFileBytes(dir / "MAP.ERR"), "General error list for MAP.TXT\r\n\r\n   1: ',' missing\r\n");
  EXPECT_EQ(ReadFileBytes(dir / "map.err"), kOldErrorList);
  EXPECT_EQ(ListFolder(dir.Path()), "MAP.ERR\nMAP.TXT\nmap.err\nmap.txt\n");

  const TestSupport::RunResult upper = RunVelcheck(dir.Path(), {"MAP.TXT"});
  EXPECT_EQ(upper.Out, "Processing MAP.TXT\n1\r1 records in 1 lines\nNo errors found\n");
}

// A folder typed in lower case is the one read from and written to, though
// its upper-case variant exists too; the error list stands beside the map.
TEST(FileNames, TheFolderAsTypedWins) {
  ScratchDir dir;
  MakeEntries(dir, {{"maps/", ""}, {"maps/net.txt", kFaultyLine}, {"MAPS/", ""}});

  const TestSupport::RunResult run = RunVelcheck(dir.Path(), {"maps/net.txt"});

  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out,
            "Processing MAPS/NET.TXT\n1\r1 records in 1 lines\n1 errors found\n"
            "  (See MAPS/NET.ERR for Details)\n");
  EXPECT_EQ(ReadFileBytes(dir / "maps/NET.ERR"),
            "General error list for MAPS/NET.TXT\r\n\r\n   1: Locator too long\r\n");
  EXPECT_EQ(ListFolder(dir.Path()), "MAPS/\nmaps/\nmaps/NET.ERR\nmaps/net.txt\n");
}

}  // namespace
}  // namespace VelcheckE2e
