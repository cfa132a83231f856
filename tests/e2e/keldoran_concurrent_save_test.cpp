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
using test_support::ReadFileBytes;
using test_support::ScratchDir;

const fs::path kKeldoran = KELDORAN_PATH;
const fs::path kFaultDriver = FAULT_DRIVER_PATH;

// A map file of `lines` lines in falling order, each with `tag` in it.
std::string FallingMap(int lines, const std::string& tag) {
  std::string bytes;
  for (int number = lines; number >= 1; --number)
    bytes += "QQ" + std::to_string(number) + ",JO31AB,1,145.5,10,()," + tag + "\r\n";
  return bytes;
}

std::string Sorted(const std::string& source) {
  ScratchDir dir;
  test_support::WriteFileBytes(dir / "map", source);
  EXPECT_EQ(test_support::WaitForChild(test_support::StartInBackground(kKeldoran, {"map"}, dir.path())), 0);
  return ReadFileBytes(dir / "map").value_or("");
}

struct ConcurrentCase {
  const char* name;
  bool target_exists;
  bool named;  // both take a named temporary file
};

void PrintTo(const ConcurrentCase& c, std::ostream* os) { *os << c.name; }

class ConcurrentSave : public testing::TestWithParam<ConcurrentCase> {};

TEST_P(ConcurrentSave, EndsWithOneWholeResult) {
  const ConcurrentCase& c = GetParam();
  const std::string first = FallingMap(100000, "first");
  const std::string second = FallingMap(100000, "second");
  const std::string first_sorted = Sorted(first);
  const std::string second_sorted = Sorted(second);
  const std::string noUnnamedFile =
      std::to_string(static_cast<int>(SystemCall::OpenUnnamed)) + ":1:" + std::to_string(EOPNOTSUPP);

  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ScratchDir dir;
    test_support::WriteFileBytes(dir / "first", first);
    test_support::WriteFileBytes(dir / "second", second);
    if (c.target_exists) test_support::WriteFileBytes(dir / "out", "old\r\n");
    std::vector<pid_t> runs;
    for (const char* source : {"first", "second"}) {
      runs.push_back(c.named ? test_support::StartInBackground(kFaultDriver, {"keldoran", noUnnamedFile, source, "out"},
                                                               dir.path())
                             : test_support::StartInBackground(kKeldoran, {source, "out"}, dir.path()));
    }
    for (const pid_t run : runs) {
      const int status = test_support::WaitForChild(run);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    const auto result = ReadFileBytes(dir / "out");
    EXPECT_TRUE(result == first_sorted || result == second_sorted) << "the target is not one whole result";
    EXPECT_EQ(test_support::ListFolder(dir.path()), "first\nout\nsecond\n");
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
                           return std::string(info.param.name);
                         });

}  // namespace
