// The built velfix on generated map files with one-sided links planted at
// random (bench/make_map_file): the count of link faults that velfix gives
// for velcheck is velcheck's, which falls by exactly the number of repairs, a second run repairs nothing, the diff
// applied with patch gives the bytes that --write saves, and one core gives
// the bytes that all cores give.
#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <string>
#include <vector>

#include "velfix_runner.hpp"

namespace {

namespace fs = std::filesystem;
using TestSupport::ReadFileBytes;
using TestSupport::RunResult;
using TestSupport::ScratchDir;

const fs::path kMakeMapFile = MAKE_MAP_FILE_PATH;
const fs::path kVelcheck = VELCHECK_PATH;

// The number that velcheck's summary gives for the link faults, 0 for "No errors found".
long LinkFaults(const ScratchDir& dir, const std::string& name) {
  const RunResult checked = RunIn(kVelcheck, {name}, dir.Path());
  const std::size_t found = checked.Out.find(" linklist errors found\n");
  if (found != std::string::npos) return std::stol(checked.Out.substr(checked.Out.rfind('\n', found) + 1));
  EXPECT_NE(checked.Out.find("\nNo errors found\n"), std::string::npos) << checked.Out.substr(checked.Out.size() - 200);
  return 0;
}

// The line of velfix's summary that holds `words`, on either stream.
std::string SummaryLine(const RunResult& run, const std::string& words) {
  const std::string both = "\n" + run.Out + run.Err;
  const std::size_t found = both.find(words);
  EXPECT_NE(found, std::string::npos) << words << " in " << both.substr(0, 300);
  if (found == std::string::npos) return "";
  const std::size_t start = both.rfind('\n', found) + 1;
  return both.substr(start, both.find('\n', found) - start);
}

// The number of repairs that velfix's summary gives first.
long Repairs(const RunResult& run) {
  const std::string line = SummaryLine(run, " one-sided link");
  return line.empty() ? -1 : std::stol(line);
}

// The count of link faults that velfix's summary gives for velcheck.
long VelcheckCount(const RunResult& run) {
  const std::string line = SummaryLine(run, "\nvelcheck counts ");
  const std::size_t number = line.find_first_of("0123456789");
  return number == std::string::npos ? -1 : std::stol(line.substr(number));
}

class GeneratedFiles : public testing::TestWithParam<const char*> {};

TEST_P(GeneratedFiles, VelcheckCountsFallByTheRepairs) {
  ScratchDir dir;
  const RunResult made =
      RunIn(kMakeMapFile, {"20000", "map.txt", "--order", "shuffled", "--seed", GetParam(), "--one-sided", "150"},
            dir.Path());
  ASSERT_EQ(made.ExitCode, 0) << made.Err;
  const std::string original = ReadFileBytes(dir / "map.txt").value();
  const long before = LinkFaults(dir, "map.txt");
  EXPECT_EQ(before, 150);
  EXPECT_EQ(VelcheckCount(RunVelfix(dir, {"--check", "map.txt"})), before);

  for (const std::vector<std::string>& mode : {std::vector<std::string>{}, {"--drop-one-sided"}}) {
    TestSupport::WriteFileBytes(dir / "fixed.txt", original);
    std::vector<std::string> args = mode;
    args.insert(args.end(), {"--write", "fixed.txt"});
    const RunResult fixed = RunVelfix(dir, args);
    EXPECT_EQ(fixed.ExitCode, 0) << fixed.Err;
    const long repairs = Repairs(fixed);
    EXPECT_GT(repairs, 0);
    EXPECT_EQ(LinkFaults(dir, "fixed.txt"), before - repairs) << testing::PrintToString(mode);

    const RunResult again = RunVelfix(dir, {"--check", "fixed.txt"});
    EXPECT_EQ(again.ExitCode, 0) << again.Out;
    EXPECT_EQ(Repairs(again), 0);
  }

  // The diff, applied, gives what --write saved (the last mode's repairs).
  std::vector<std::string> diffArgs = {"--drop-one-sided", "map.txt"};
  const RunResult shown = RunVelfix(dir, diffArgs);
  TestSupport::WriteFileBytes(dir / "fix.diff", shown.Out);
  const RunResult patched = RunTool("patch", {"-s", "-p0", "-o", "patched.txt", "-i", "fix.diff"}, dir.Path());
  EXPECT_EQ(patched.ExitCode, 0) << patched.Err;
  EXPECT_EQ(ReadFileBytes(dir / "patched.txt"), ReadFileBytes(dir / "fixed.txt"));

  // On one core: the same diff and the same file.
  TestSupport::RunOptions oneCore;
  oneCore.WorkingDir = dir.Path();
  oneCore.ChildSetup = [] {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    CPU_SET(0, &cores);
    sched_setaffinity(0, sizeof cores, &cores);
  };
  EXPECT_EQ(TestSupport::RunAndWait(kVelfix, diffArgs, oneCore).Out, shown.Out);
  const RunResult one = TestSupport::RunAndWait(kVelfix, {"-o", "one.txt", "map.txt"}, oneCore);
  EXPECT_EQ(one.ExitCode, 0);
  const RunResult all = RunVelfix(dir, {"-o", "all.txt", "map.txt"});
  EXPECT_EQ(one.Out.substr(0, 60), all.Out.substr(0, 60));
  EXPECT_EQ(ReadFileBytes(dir / "one.txt"), ReadFileBytes(dir / "all.txt"));
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedFiles, testing::Values("1", "7"));

}  // namespace
