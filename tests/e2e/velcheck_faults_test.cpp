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

namespace velcheck_e2e {
namespace {

using test_support::ListFolder;
using test_support::ReadFileBytes;
using test_support::ScratchDir;

std::string ErrArgumentRefusal(const std::string& input_name) {
  return "Cannot check " + input_name + ": its error list would overwrite it\n";
}

// Runs that stop before the record phase with a console line and exit code
// 0, and leave the folder exactly as it was.
struct EarlyStopCase {
  const char* name;
  std::vector<FixtureEntry> entries;
  std::vector<std::string> args;
  std::string expected_stdout;
};

void PrintTo(const EarlyStopCase& c, std::ostream* os) { *os << c.name; }

class EarlyStop : public testing::TestWithParam<EarlyStopCase> {};

TEST_P(EarlyStop, WritesOneLineAndTouchesNothing) {
  const EarlyStopCase& c = GetParam();
  ScratchDir dir;
  MakeEntries(dir, c.entries);
  const std::string listing_before = ListFolder(dir.path());

  const test_support::RunResult run = RunVelcheck(dir.path(), c.args);

  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, c.expected_stdout);
  EXPECT_EQ(ListFolder(dir.path()), listing_before);
  ExpectFilesHold(dir, c.entries);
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
    [](const testing::TestParamInfo<EarlyStopCase>& info) { return std::string(info.param.name); });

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
  std::string name;
  std::string target;
};

struct FatalCase {
  const char* name;
  std::vector<FixtureEntry> entries;
  std::vector<Symlink> links;
  int code;
  std::string listing_after;  // the scratch folder after the run
  // What the console may show before the fatal line: the run's output up
  // to each point at which the fault can be noticed.
  std::vector<std::string> allowed_before;
  std::function<void()> child_setup = {};
};

// Files can grow to a few bytes only, so the first write of the error list fails.
void LimitFileSize() {
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{16, 16};
  setrlimit(RLIMIT_FSIZE, &limit);
}

void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.name; }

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
  for (const Symlink& link : c.links) {
    if (link.target == "/proc/self/mem" && !ReadOfOwnMemoryFails()) {
      GTEST_SKIP() << "reading /proc/self/mem at offset 0 does not fail with EIO here";
    }
    if (!std::filesystem::exists(link.target)) GTEST_SKIP() << link.target << " is missing";
  }
  ScratchDir dir;
  MakeEntries(dir, c.entries);
  for (const Symlink& link : c.links) std::filesystem::create_symlink(link.target, dir / link.name);

  const test_support::RunResult run = RunVelcheck(dir.path(), {"map.txt"}, c.child_setup);

  EXPECT_EQ(run.exit_code, c.code);
  std::string before;
  ASSERT_TRUE(EndsWithRuntimeError(run.out, c.code, before));
  EXPECT_NE(std::find(c.allowed_before.begin(), c.allowed_before.end(), before), c.allowed_before.end())
      << "console before the fatal line: " << testing::PrintToString(before);
  EXPECT_EQ(ListFolder(dir.path()), c.listing_after);
  ExpectFilesHold(dir, c.entries);
}

INSTANTIATE_TEST_SUITE_P(
    Velcheck, FatalStop,
    testing::Values(
        // Creating the error list fails with EISDIR (21) before anything
        // else is written to the console.
        FatalCase{
            "ErrorListIsAFolder", {{"map.txt", kSoundLine}, {"MAP.ERR/", ""}}, {}, 21, "MAP.ERR/\nmap.txt\n", {""}},
        FatalCase{"CaseVariantOfErrorListIsAFolder",
                  {{"map.txt", kSoundLine}, {"map.err/", ""}},
                  {},
                  21,
                  "map.err/\nmap.txt\n",
                  {""}},
        // A failed write of the list: an earlier list stays as it was, and
        // none is left where there was none.
        FatalCase{"ErrorListWriteFails",
                  {{"map.txt", "no record\r\n"}},
                  {},
                  101,
                  "map.txt\n",
                  {"Processing MAP.TXT\n1\r"},
                  LimitFileSize},
        FatalCase{"ErrorListWriteFailsOverAnEarlierList",
                  {{"map.txt", "no record\r\n"}, {"MAP.ERR", kOldErrorList}},
                  {},
                  101,
                  "MAP.ERR\nmap.txt\n",
                  {"Processing MAP.TXT\n1\r"},
                  LimitFileSize},
        FatalCase{"LinkListWriteFails",
                  {{"map.txt", kSoundLine}, {"MAP.ERR", kOldErrorList}},
                  {},
                  101,
                  "MAP.ERR\nmap.txt\n",
                  {"Processing MAP.TXT\n1\r1 records in 1 lines\n"},
                  LimitFileSize},
        // The open succeeds (the error list is begun), the first read
        // fails with EIO.
        FatalCase{
            "ReadFailsAfterTheOpen", {}, {{"map.txt", "/proc/self/mem"}}, 100, "map.txt\n", {"Processing MAP.TXT\n"}},
        FatalCase{"ReadFailsAfterTheOpenOverAnEarlierList",
                  {{"MAP.ERR", kOldErrorList}},
                  {{"map.txt", "/proc/self/mem"}},
                  100,
                  "MAP.ERR\nmap.txt\n",
                  {"Processing MAP.TXT\n"}}),
    [](const testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

// A map file whose station index cannot fit in the address space that the
// run is given: the run stops with 203 somewhere in the record phase.
TEST(FatalStop, ExhaustedMemory) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
  constexpr int kLines = 200000;
  std::string map_file;
  for (int number = 1; number <= kLines; ++number) {
    std::string call = "A";
    call += std::to_string(number);
    map_file += call + ",JO31AB,1,145.5,10,(" + call + "),Station number " + call + "\r\n";
  }
  ScratchDir dir;
  test_support::WriteFileBytes(dir / "big.txt", map_file);

  const test_support::RunResult run = RunVelcheck(dir.path(), {"big.txt"}, [] {
    const rlimit limit{16 << 20, 16 << 20};
    setrlimit(RLIMIT_AS, &limit);
  });

  EXPECT_EQ(run.exit_code, 203);
  std::string before;
  ASSERT_TRUE(EndsWithRuntimeError(run.out, 203, before));
  ASSERT_TRUE(before.starts_with("Processing BIG.TXT\n")) << testing::PrintToString(before);
  const std::string progress = before.substr(std::string("Processing BIG.TXT\n").size());
  const auto lines_shown = static_cast<int>(std::count(progress.begin(), progress.end(), '\r'));
  EXPECT_LT(lines_shown, kLines);
  EXPECT_EQ(progress, Progress(lines_shown));
  EXPECT_EQ(ReadFileBytes(dir / "big.txt"), map_file);
  EXPECT_EQ(ListFolder(dir.path()), "big.txt\n") << "an unfinished error list was left";
}

}  // namespace
}  // namespace velcheck_e2e
