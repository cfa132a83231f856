// Both programs on files large enough for many blocks, once on every core
// the test may use and once on a single core: every byte they write must
// agree.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "scratch_dir.hpp"

namespace {

const std::filesystem::path kVelcheck = VELCHECK_PATH;
const std::filesystem::path kKeldoran = KELDORAN_PATH;

// Some 40,000 stations with links both ways, a few of them one-sided or of
// another type at one end, lines out of order and some stations twice.
std::string StationLines(unsigned seed, bool recordFaults) {
  std::mt19937 random(seed);
  const auto call = [](unsigned number) { return "QQ" + std::to_string(number); };
  std::vector<std::string> lines;
  const unsigned stations = 40000;
  for (unsigned number = 0; number < stations; ++number) {
    const unsigned next = (number + 1) % stations;
    const unsigned previous = (number + stations - 1) % stations;
    std::string links = call(next) + "#," + call(previous) + "#";
    if (random() % 500 == 0) links += "," + call(random() % (stations + 50));  // one-sided, or to no line
    if (random() % 700 == 0) links.back() = '$';                               // another type at one end
    std::string line = (random() % 2 ? "qq" : "QQ") + std::to_string(number) + ",JO31AB,2,438.125,25,(" + links +
                       "),comment " + std::to_string(random() % 100);
    if (recordFaults && random() % 3000 == 0) line = random() % 2 ? "QQ1,JO31ABCD,2,,,(),x" : "QQ1 no commas";
    lines.push_back(line);
    if (random() % 1000 == 0) lines.push_back(line);  // a double entry
  }
  std::shuffle(lines.begin(), lines.end(), random);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

struct Run {
  TestSupport::RunResult Result;
  std::string Written;  // the error list or the sorted file
};

Run RunOn(const std::filesystem::path& program, const std::vector<std::string>& args, const std::string& map,
          const std::string& writtenName, bool oneCore) {
  TestSupport::ScratchDir folder;
  TestSupport::WriteFileBytes(folder / "MAP.TXT", map);
  TestSupport::RunOptions options;
  options.WorkingDir = folder.Path();
  if (oneCore) {
    options.ChildSetup = [] {
      cpu_set_t cores;
      if (sched_getaffinity(0, sizeof cores, &cores) != 0) _exit(125);
      int first = 0;
      while (!CPU_ISSET(first, &cores)) ++first;
      CPU_ZERO(&cores);
      CPU_SET(first, &cores);
      if (sched_setaffinity(0, sizeof cores, &cores) != 0) _exit(125);
    };
  }
  Run run{TestSupport::RunAndWait(program, args, options), {}};
  run.Written = TestSupport::ReadFileBytes(folder / writtenName).value_or("(none)");
  return run;
}

// Returns what the run on all cores wrote.
std::string ExpectSameOnOneCore(const std::filesystem::path& program, const std::vector<std::string>& args,
                                const std::string& map, const std::string& writtenName) {
  const Run many = RunOn(program, args, map, writtenName, false);
  const Run one = RunOn(program, args, map, writtenName, true);
  EXPECT_EQ(many.Result.ExitCode, 0);
  EXPECT_EQ(one.Result.ExitCode, many.Result.ExitCode);
  EXPECT_TRUE(one.Result.Out == many.Result.Out) << "standard output differs";
  EXPECT_TRUE(one.Written == many.Written) << writtenName << " differs";
  return many.Written;
}

class Workers : public ::testing::Test {
 protected:
  void SetUp() override {
    cpu_set_t cores;
    ASSERT_EQ(sched_getaffinity(0, sizeof cores, &cores), 0);
    if (CPU_COUNT(&cores) < 2) GTEST_SKIP() << "one core only: nothing to compare";
  }
};

TEST_F(Workers, VelcheckWritesTheSameOnOneCore) {
  for (bool recordFaults : {false, true}) {
    const std::string map = StationLines(recordFaults ? 2 : 1, recordFaults);
    const std::string errorList = ExpectSameOnOneCore(kVelcheck, {"MAP.TXT"}, map, "MAP.ERR");
    EXPECT_TRUE(errorList.starts_with(recordFaults ? "General" : "Linklist"));
    EXPECT_GT(std::count(errorList.begin(), errorList.end(), '\n'), 10) << "reports to compare";
  }
}

TEST_F(Workers, KeldoranWritesTheSameOnOneCore) {
  const std::string map = StationLines(3, false);
  ExpectSameOnOneCore(kKeldoran, {"MAP.TXT", "OUT.TXT"}, map, "OUT.TXT");
  ExpectSameOnOneCore(kKeldoran, {"MAP.TXT", "OUT.TXT", "7"}, map, "OUT.TXT");
  // A fault late in the file: the same message, and nothing written.
  EXPECT_EQ(ExpectSameOnOneCore(kKeldoran, {"MAP.TXT", "OUT.TXT"}, map + "QQ9 (QQ1\r\n" + map, "OUT.TXT"), "(none)");
}

}  // namespace
