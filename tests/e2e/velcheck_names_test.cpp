// How velcheck turns its argument into the names of the map file and the
// error list, and how those DOS names find and create files on Linux:
// backslashes as folder separators, letter case matched file by file and
// folder by folder, an existing case variant of the error list replaced.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velcheck_runner.hpp"

namespace velcheck_e2e {
namespace {

using test_support::ListFolder;
using test_support::ReadFileBytes;
using test_support::ScratchDir;

// A record fault, so that the console names the error list too.
const std::string kFaultyLine = "QQ1AB,JO31AB7,1, , ,(),\r\n";

struct NameCase {
  const char* name;
  std::vector<FixtureEntry> entries;  // made before the run
  std::string run_in;                 // folder to run in, relative to the scratch folder
  std::vector<std::string> args;
  std::string input_name;             // as velcheck shows it
  std::string error_list_name;        // as velcheck shows it
  std::string error_list_path;        // the file it must write, relative to the scratch folder
  std::string listing;                // the scratch folder afterwards
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class FileNames : public testing::TestWithParam<NameCase> {};

TEST_P(FileNames, ReadsAndWritesTheMappedFiles) {
  const NameCase& c = GetParam();
  ScratchDir dir;
  MakeEntries(dir, c.entries);

  const test_support::RunResult run = RunVelcheck(dir / c.run_in, c.args);

  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "Processing " + c.input_name + "\n1\r1 records in 1 lines\n1 errors found\n" +
                         "  (See " + c.error_list_name + " for Details)\n");
  EXPECT_EQ(ReadFileBytes(dir / c.error_list_path),
            "General error list for " + c.input_name + "\r\n\r\n   1: Locator too long\r\n");
  EXPECT_EQ(ListFolder(dir.path()), c.listing);
  for (const FixtureEntry& entry : c.entries) {
    if (!entry.name.ends_with('/') && entry.name != c.error_list_path) {
      EXPECT_EQ(ReadFileBytes(dir / entry.name), entry.bytes) << entry.name << " was changed";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Velcheck, FileNames,
    testing::Values(
        NameCase{"NoArgument", {{"VELMARKD.TXT", kFaultyLine}}, "", {},
                 "VELMARKD.TXT", "VELMARKD.ERR", "VELMARKD.ERR", "VELMARKD.ERR\nVELMARKD.TXT\n"},
        NameCase{"NoArgumentLowerCaseFile", {{"velmarkd.txt", kFaultyLine}}, "", {},
                 "VELMARKD.TXT", "VELMARKD.ERR", "VELMARKD.ERR", "VELMARKD.ERR\nvelmarkd.txt\n"},
        NameCase{"LowerCaseArgument", {{"map.txt", kFaultyLine}}, "", {"map.txt"},
                 "MAP.TXT", "MAP.ERR", "MAP.ERR", "MAP.ERR\nmap.txt\n"},
        NameCase{"FurtherArgumentsIgnored", {{"map.txt", kFaultyLine}}, "", {"map.txt", "other.txt"},
                 "MAP.TXT", "MAP.ERR", "MAP.ERR", "MAP.ERR\nmap.txt\n"},
        NameCase{"NoExtension", {{"mymap", kFaultyLine}}, "", {"mymap"},
                 "MYMAP", "MYMAP.ERR", "MYMAP.ERR", "MYMAP.ERR\nmymap\n"},
        NameCase{"BaseAndExtensionCut", {{"averylon.tex", kFaultyLine}}, "", {"averylongname.text"},
                 "AVERYLON.TEX", "AVERYLON.ERR", "AVERYLON.ERR", "AVERYLON.ERR\naverylon.tex\n"},
        NameCase{"FirstDotStartsTheExtension", {{"my.map", kFaultyLine}}, "", {"my.map.txt"},
                 "MY.MAP", "MY.ERR", "MY.ERR", "MY.ERR\nmy.map\n"},
        NameCase{"OnlyAnExtension", {{".txt", kFaultyLine}}, "", {".txt"},
                 ".TXT", ".ERR", ".ERR", ".ERR\n.txt\n"},
        // A colon is an ordinary character of a Linux file name.
        NameCase{"DriveLetterIsPartOfTheName", {{"a:map.txt", kFaultyLine}}, "", {"a:map.txt"},
                 "A:MAP.TXT", "A:MAP.ERR", "A:MAP.ERR", "A:MAP.ERR\na:map.txt\n"},
        // In ..\map.txt the first '.' starts the extension: the base is
        // empty, the map file ..\M is the file m in the parent folder, and
        // the error list .ERR is made here.
        NameCase{"BackslashSeparatesFolders", {{"m", kFaultyLine}, {"sub/", ""}}, "sub",
                 {"..\\map.txt"}, "..\\M", ".ERR", "sub/.ERR", "m\nsub/\nsub/.ERR\n"},
        NameCase{"FolderLetterCaseIsMatched", {{"Maps/", ""}, {"Maps/Map.Txt", kFaultyLine}}, "",
                 {"maps\\map.txt"}, "MAPS\\MAP.TXT", "MAPS\\MAP.ERR", "Maps/MAP.ERR",
                 "Maps/\nMaps/MAP.ERR\nMaps/Map.Txt\n"},
        // An earlier error list, longer than the new one, is emptied first.
        NameCase{"ExistingErrorListIsEmptied", {{"map.txt", kFaultyLine}, {"MAP.ERR", kOldErrorList}},
                 "", {"map.txt"}, "MAP.TXT", "MAP.ERR", "MAP.ERR", "MAP.ERR\nmap.txt\n"},
        // ... and one that differs in letter case is replaced, not joined
        // by a second file.
        NameCase{"CaseVariantOfErrorListIsReplaced",
                 {{"map.txt", kFaultyLine}, {"Map.Err", kOldErrorList}}, "", {"map.txt"},
                 "MAP.TXT", "MAP.ERR", "Map.Err", "Map.Err\nmap.txt\n"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// A name that exists in exactly the given letter case wins over its case
// variants, for the map file and for the error list.
TEST(FileNames, ExactLetterCaseWins) {
  ScratchDir dir;
  MakeEntries(dir, {{"MAP.TXT", kSoundLine},
                    {"map.txt", "not a record\r\n"},
                    {"MAP.ERR", kOldErrorList},
                    {"map.err", kOldErrorList}});

  const test_support::RunResult run = RunVelcheck(dir.path(), {"map.txt"});

  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "Processing MAP.TXT\n1\r1 records in 1 lines\nNo errors found\n");
  EXPECT_EQ(ReadFileBytes(dir / "MAP.ERR"), "Linklist error list for MAP.TXT\r\n\r\n");
  EXPECT_EQ(ReadFileBytes(dir / "map.err"), kOldErrorList);
  EXPECT_EQ(ListFolder(dir.path()), "MAP.ERR\nMAP.TXT\nmap.err\nmap.txt\n");
}

}  // namespace
}  // namespace velcheck_e2e
