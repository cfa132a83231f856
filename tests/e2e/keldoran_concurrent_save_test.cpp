// Two keldoran runs that sort two different files into the same target at
// the same moment: the target must end as the whole result of one of them,
// never a mix, and no temporary file of either may be left.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "scratch_dir.hpp"
#include "system_calls.hpp"

namespace {

namespace fs = std::filesystem;
using TestSupport::ReadFileBytes;
using TestSupport::ScratchDir;

const fs::path kKeldoran = KELDORAN_PATH;
const fs::path kFaultDriver = FAULT_DRIVER_PATH;

// A map file of `lines` lines in falling order, each with `tag` in it.
std::string FallingMap(int lines, const std::string& tag) {
  std::string bytes;
  // Counting down puts the lines in reverse: for two lines tagged "first", the QQ2 line comes
  // before the QQ1 line. The tag is the only difference between two maps of equal length, so it
  // shows which source a line in the target came from.
  for (int number = lines; number >= 1; --number)
    bytes += "QQ" + std::to_string(number) + ",JO31AB,1,145.5,10,()," + tag + "\r\n";
  return bytes;
}

// Gets the expected bytes from keldoran itself, run alone in a folder of its own. The test thus
// compares a concurrent run with an undisturbed one, not with an order worked out here.
std::string Sorted(const std::string& source) {
  ScratchDir dir;
  TestSupport::WriteFileBytes(dir / "map", source);
  EXPECT_EQ(TestSupport::WaitForChild(TestSupport::StartInBackground(kKeldoran, {"map"}, dir.Path())), 0);
  return ReadFileBytes(dir / "map").value_or("");
}

struct ConcurrentCase {
  const char* Name;
  bool TargetExists;
  bool Named;  // both take a named temporary file
};

void PrintTo(const ConcurrentCase& c, std::ostream* os) { *os << c.Name; }

class ConcurrentSave : public testing::TestWithParam<ConcurrentCase> {};

TEST_P(ConcurrentSave, EndsWithOneWholeResult) {
  const ConcurrentCase& c = GetParam();
  const std::string first = FallingMap(100000, "first");
  const std::string second = FallingMap(100000, "second");
  const std::string firstSorted = Sorted(first);
  const std::string secondSorted = Sorted(second);
  // Tells the fault driver to fail the opening of an unnamed file with EOPNOTSUPP, so that the
  // save has to use a named one.
  const std::string noUnnamedFile =
      std::to_string(static_cast<int>(SystemCall::OpenUnnamed)) + ":1:" + std::to_string(EOPNOTSUPP);

  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ScratchDir dir;
    TestSupport::WriteFileBytes(dir / "first", first);
    TestSupport::WriteFileBytes(dir / "second", second);
    // These bytes match neither sorted result, so a target that both runs left alone fails the
    // test too.
    if (c.TargetExists) TestSupport::WriteFileBytes(dir / "out", "old\r\n");
    std::vector<pid_t> runs;
    // Both runs are started before either is waited for; waiting inside this loop would run them
    // one after the other.
    for (const char* source : {"first", "second"}) {
      runs.push_back(
          c.Named ? TestSupport::StartInBackground(kFaultDriver, {"keldoran", noUnnamedFile, source, "out"}, dir.Path())
                  : TestSupport::StartInBackground(kKeldoran, {source, "out"}, dir.Path()));
    }
    // Both must have ended before the folder is read, or a save still under way could show its
    // temporary file. The run whose result gets replaced must also exit with 0.
    for (const pid_t run : runs) {
      const int status = TestSupport::WaitForChild(run);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    // A missing target gives an empty optional, which equals neither string and so fails the
    // check.
    const auto result = ReadFileBytes(dir / "out");
    EXPECT_TRUE(result == firstSorted || result == secondSorted) << "the target is not one whole result";
    EXPECT_EQ(TestSupport::ListFolder(dir.Path()), "first\nout\nsecond\n");
    EXPECT_EQ(ReadFileBytes(dir / "first"), first);
    EXPECT_EQ(ReadFileBytes(dir / "second"), second);
  }
}

INSTANTIATE_TEST_SUITE_P(Keldoran, ConcurrentSave,
                         testing::Values(ConcurrentCase{"IntoAnExistingTarget", true, false},
                                         ConcurrentCase{"IntoANewTarget", false, false},
                                         ConcurrentCase{"IntoAnExistingTargetThroughNamedFiles", true, true},
                                         ConcurrentCase{"IntoANewTargetThroughNamedFiles", false, true}),
                         [](const testing::TestParamInfo<ConcurrentCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
