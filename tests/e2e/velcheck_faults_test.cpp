// Runs of velcheck that end early: the map file cannot be opened, the
// argument names an error list, and the fatal stops for failed opens,
// writes and reads and for exhausted memory ("Runtime error NNN" as the
// last console line and NNN as the exit code), which leave an earlier error
// list as it was, or none.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "address_sanitizer.hpp"
#include "velcheck_runner.hpp"

namespace VelcheckE2e {
namespace {

using TestSupport::ListFolder;
using TestSupport::ReadFileBytes;
using TestSupport::ScratchDir;

std::string ErrArgumentRefusal(const std::string& inputName) {
  return "Cannot check " + inputName + ": its error list would overwrite it\n";
}

// Runs that stop before the record phase with a console line and exit code
// 0, and leave the folder exactly as it was.
struct EarlyStopCase {
  const char* Name;
  std::vector<FixtureEntry> Entries;
  std::vector<std::string> Args;
  std::string ExpectedStdout;
};

void PrintTo(const EarlyStopCase& c, std::ostream* os) { *os << c.Name; }

class EarlyStop : public testing::TestWithParam<EarlyStopCase> {};

TEST_P(EarlyStop, WritesOneLineAndTouchesNothing) {
  const EarlyStopCase& c = GetParam();
  ScratchDir dir;
  MakeEntries(dir, c.Entries);
  const std::string listingBefore = ListFolder(dir.Path());

  const TestSupport::RunResult run = RunVelcheck(dir.Path(), c.Args);

  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, c.ExpectedStdout);
  EXPECT_EQ(ListFolder(dir.Path()), listingBefore);
  ExpectFilesHold(dir, c.Entries);
}

INSTANTIATE_TEST_SUITE_P(
    Velcheck, EarlyStop,
    testing::Values(
        EarlyStopCase{
            "MissingInputKeepsOldErrorList", {{"MAP.ERR", kOldErrorList}}, {"map.txt"}, "File MAP.TXT not found\n"},
        EarlyStopCase{"MissingDefaultInput", {{"VELMARKD.ERR", kOldErrorList}}, {}, "File VELMARKD.TXT not found\n"},
        EarlyStopCase{"InputIsAFolder", {{"map.txt/", ""}}, {"map.txt"}, "File MAP.TXT not found\n"},
        EarlyStopCase{"InputIsAFolderOfTheExactName",
                      {{"MAP.TXT/", ""}, {"map.err", kOldErrorList}},
                      {"map.txt"},
                      "File MAP.TXT not found\n"},
        EarlyStopCase{
            "ErrArgumentOfAnExistingFile", {{"map.err", kOldErrorList}}, {"map.err"}, ErrArgumentRefusal("MAP.ERR")},
        EarlyStopCase{"ErrArgumentInMixedCaseWithoutAFile",
                      {{"map.txt", kSoundLine}},
                      {"Map.Err"},
                      ErrArgumentRefusal("MAP.ERR")},
        EarlyStopCase{"ErrArgumentOfALongName",
                      {{"my.map.err", kOldErrorList}},
                      {"my.map.err"},
                      ErrArgumentRefusal("MY.MAP.ERR")},
        EarlyStopCase{"ErrArgumentInAFolder",
                      {{"sub/", ""}, {"sub/map.err", kOldErrorList}},
                      {"sub/map.err"},
                      ErrArgumentRefusal("SUB/MAP.ERR")}),
    [](const testing::TestParamInfo<EarlyStopCase>& info) { return std::string(info.param.Name); });

// Splits the console output of a fatal stop into what came before the
// "Runtime error" line and checks that line: "Runtime error ", the code in
// three digits, anything on the rest of the line, and nothing after it.
testing::AssertionResult EndsWithRuntimeError(const std::string& out, int code, std::string& before) {
  const std::size_t at = out.rfind("Runtime error ");
  if (at == std::string::npos) return testing::AssertionFailure() << "no \"Runtime error\" in stdout";
  before = out.substr(0, at);
  const std::string line = out.substr(at);
  char digits[4];
  std::snprintf(digits, sizeof digits, "%03d", code);
  if (line.rfind(std::string("Runtime error ") + digits, 0) != 0) {
    return testing::AssertionFailure() << "wrong fatal line: " << testing::PrintToString(line);
  }
  const std::size_t rest = std::string("Runtime error 000").size();
  if (line.back() != '\n' || line.find_first_of("\r\n", rest) != line.size() - 1 ||
      (line.size() - 1 > rest && std::isdigit(static_cast<unsigned char>(line[rest])))) {
    return testing::AssertionFailure() << "fatal line is not one whole line: " << testing::PrintToString(line);
  }
  if (!before.empty() && before.back() != '\n' && before.back() != '\r') {
    return testing::AssertionFailure() << "fatal line does not start a line: " << testing::PrintToString(out);
  }
  return testing::AssertionSuccess();
}

struct Symlink {
  std::string Name;
  std::string Target;
};

struct FatalCase {
  const char* Name;
  std::vector<FixtureEntry> Entries;
  std::vector<Symlink> Links;
  int Code;
  std::string ListingAfter;  // the scratch folder after the run
  // What the console may show before the fatal line: the run's output up
  // to each point at which the fault can be noticed.
  std::vector<std::string> AllowedBefore;
  std::function<void()> ChildSetup = {};
  // What the run says on standard error: what failed, in the system's words.
  std::string Err = "";
};

// Files can grow to a few bytes only, so the first write of the error list fails.
void LimitFileSize() {
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{16, 16};
  setrlimit(RLIMIT_FSIZE, &limit);
}

void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.Name; }

class FatalStop : public testing::TestWithParam<FatalCase> {};

bool ReadOfOwnMemoryFails() {
  const int fd = open("/proc/self/mem", O_RDONLY);
  if (fd < 0) return false;
  char byte;
  const bool fails = read(fd, &byte, 1) < 0 && errno == EIO;
  close(fd);
  return fails;
}

TEST_P(FatalStop, EndsWithRuntimeErrorAndItsExitCode) {
  const FatalCase& c = GetParam();
  for (const Symlink& link : c.Links) {
    if (link.Target == "/proc/self/mem" && !ReadOfOwnMemoryFails()) {
      GTEST_SKIP() << "reading /proc/self/mem at offset 0 does not fail with EIO here";
    }
    if (!std::filesystem::exists(link.Target)) GTEST_SKIP() << link.Target << " is missing";
  }
  ScratchDir dir;
  MakeEntries(dir, c.Entries);
  for (const Symlink& link : c.Links) std::filesystem::create_symlink(link.Target, dir / link.Name);

  const TestSupport::RunResult run = RunVelcheck(dir.Path(), {"map.txt"}, c.ChildSetup);

  EXPECT_EQ(run.ExitCode, c.Code);
  std::string before;
  ASSERT_TRUE(EndsWithRuntimeError(run.Out, c.Code, before));
  EXPECT_NE(std::find(c.AllowedBefore.begin(), c.AllowedBefore.end(), before), c.AllowedBefore.end())
      << "console before the fatal line: " << testing::PrintToString(before);
  EXPECT_EQ(run.Err, c.Err);
  EXPECT_EQ(ListFolder(dir.Path()), c.ListingAfter);
  ExpectFilesHold(dir, c.Entries);
}

INSTANTIATE_TEST_SUITE_P(Velcheck, FatalStop,
                         testing::Values(
                             // Creating the error list fails with EISDIR (21) before anything
                             // else is written to the console.
                             FatalCase{"ErrorListIsAFolder",
                                       {{"map.txt", kSoundLine}, {"MAP.ERR/", ""}},
                                       {},
                                       21,
                                       "MAP.ERR/\nmap.txt\n",
                                       {""},
                                       {},
                                       "velcheck: cannot write MAP.ERR: Is a directory\n"},
                             FatalCase{"CaseVariantOfErrorListIsAFolder",
                                       {{"map.txt", kSoundLine}, {"map.err/", ""}},
                                       {},
                                       21,
                                       "map.err/\nmap.txt\n",
                                       {""},
                                       {},
                                       "velcheck: cannot write MAP.ERR: Is a directory\n"},
                             // A failed write of the list: an earlier list stays as it was, and
                             // none is left where there was none.
                             FatalCase{"ErrorListWriteFails",
                                       {{"map.txt", "no record\r\n"}},
                                       {},
                                       101,
                                       "map.txt\n",
                                       {"Processing MAP.TXT\n1\r"},
                                       LimitFileSize,
                                       "velcheck: cannot write MAP.ERR: File too large\n"},
                             FatalCase{"ErrorListWriteFailsOverAnEarlierList",
                                       {{"map.txt", "no record\r\n"}, {"MAP.ERR", kOldErrorList}},
                                       {},
                                       101,
                                       "MAP.ERR\nmap.txt\n",
                                       {"Processing MAP.TXT\n1\r"},
                                       LimitFileSize,
                                       "velcheck: cannot write MAP.ERR: File too large\n"},
                             FatalCase{"LinkListWriteFails",
                                       {{"map.txt", kSoundLine}, {"MAP.ERR", kOldErrorList}},
                                       {},
                                       101,
                                       "MAP.ERR\nmap.txt\n",
                                       {"Processing MAP.TXT\n1\r1 records in 1 lines\n"},
                                       LimitFileSize,
                                       "velcheck: cannot write MAP.ERR: File too large\n"},
                             // The open succeeds (the error list is begun), the first read
                             // fails with EIO.
                             FatalCase{"ReadFailsAfterTheOpen",
                                       {},
                                       {{"map.txt", "/proc/self/mem"}},
                                       100,
                                       "map.txt\n",
                                       {"Processing MAP.TXT\n"},
                                       {},
                                       "velcheck: cannot read MAP.TXT: Input/output error\n"},
                             FatalCase{"ReadFailsAfterTheOpenOverAnEarlierList",
                                       {{"MAP.ERR", kOldErrorList}},
                                       {{"map.txt", "/proc/self/mem"}},
                                       100,
                                       "MAP.ERR\nmap.txt\n",
                                       {"Processing MAP.TXT\n"},
                                       {},
                                       "velcheck: cannot read MAP.TXT: Input/output error\n"}),
                         [](const testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.Name); });

// Standard output that cannot be written: the exit status as before, and
// on standard error what failed.
TEST(FatalStop, StandardOutputThatFailsIsToldOnStandardError) {
  ScratchDir dir;
  MakeEntries(dir, {{"map.txt", kSoundLine}});
  const TestSupport::RunResult run = RunVelcheck(dir.Path(), {"map.txt"}, [] {
    const int full = ::open("/dev/full", O_WRONLY);
    if (full < 0 || ::dup2(full, STDOUT_FILENO) < 0) ::_exit(126);
  });
  EXPECT_EQ(run.ExitCode, 101);
  EXPECT_EQ(run.Err, "velcheck: cannot write standard output: No space left on device\n");
}

// A map file whose station index cannot fit in the address space that the
// run is given: the run stops with 203 somewhere in the record phase.
TEST(FatalStop, ExhaustedMemory) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
  constexpr int kLines = 200000;
  std::string mapFile;
  for (int number = 1; number <= kLines; ++number) {
    std::string call = "A";
    call += std::to_string(number);
    mapFile += call + ",JO31AB,1,145.5,10,(" + call + "),Station number " + call + "\r\n";
  }
  ScratchDir dir;
  TestSupport::WriteFileBytes(dir / "big.txt", mapFile);

  const TestSupport::RunResult run = RunVelcheck(dir.Path(), {"big.txt"}, [] {
    const rlimit limit{16 << 20, 16 << 20};
    setrlimit(RLIMIT_AS, &limit);
  });

  EXPECT_EQ(run.ExitCode, 203);
  std::string before;
  ASSERT_TRUE(EndsWithRuntimeError(run.Out, 203, before));
  ASSERT_TRUE(before.starts_with("Processing BIG.TXT\n")) << testing::PrintToString(before);
  const std::string progress = before.substr(std::string("Processing BIG.TXT\n").size());
  const auto linesShown = static_cast<int>(std::count(progress.begin(), progress.end(), '\r'));
  EXPECT_LT(linesShown, kLines);
  EXPECT_EQ(progress, Progress(linesShown));
  EXPECT_EQ(ReadFileBytes(dir / "big.txt"), mapFile);
  EXPECT_EQ(ListFolder(dir.Path()), "big.txt\n") << "an unfinished error list was left";
}

}  // namespace
}  // namespace VelcheckE2e
