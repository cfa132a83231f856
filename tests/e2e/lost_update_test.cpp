// velfix --write and keldoran in place while the map file changes: the run
// is held at a known point of its work by the fault driver (at its first
// read of the file, or at the sync right before its rename), and meanwhile
// the test appends a line to the file, or starts the other program on it,
// then lets the run go on. An appended line must survive: the map file
// stays as it now is, and the run's result is kept beside it under the name
// its message gives. The other program waits for the held one, then works
// on its result: no change is lost, and nothing is kept beside.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "run_program.hpp"
#include "scratch_dir.hpp"
#include "system_calls.hpp"

namespace {

namespace fs = std::filesystem;
using TestSupport::ReadFileBytes;
using TestSupport::RunResult;
using TestSupport::ScratchDir;
using TestSupport::WriteFileBytes;

const fs::path kKeldoran = KELDORAN_PATH;
const fs::path kVelfix = VELFIX_PATH;
const fs::path kFaultDriver = FAULT_DRIVER_PATH;

// Out of order, and with a one-sided link: both programs change it.
const std::string kMap = "QQ2BB,JO31AB,1, , ,(),b\r\nQQ1AA,JO31AA,1, , ,(QQ2BB),a\r\n";
const std::string kAppended = "QQ3CC,JO31AC,1, , ,(),added meanwhile\r\n";

enum class Program { Velfix, Keldoran };

std::vector<std::string> InPlaceArguments(Program program) {
  return program == Program::Velfix ? std::vector<std::string>{"--write", "map.txt"}
                                    : std::vector<std::string>{"map.txt"};
}

RunResult RunInPlace(Program program, const fs::path& folder) {
  TestSupport::RunOptions options;
  options.WorkingDir = folder;
  return TestSupport::RunAndWait(program == Program::Velfix ? kVelfix : kKeldoran, InPlaceArguments(program), options);
}

// What a plain run of `program` makes of `bytes`.
std::string ResultOf(Program program, const std::string& bytes) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", bytes);
  const RunResult run = RunInPlace(program, dir.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  return ReadFileBytes(dir / "map.txt").value_or("");
}

struct LostUpdateCase {
  const char* Name;
  Program Held;
  SystemCall HoldAt;
  bool ReadsTheChange;  // the hold comes before the file is read
};

void PrintTo(const LostUpdateCase& c, std::ostream* os) { *os << c.Name; }

// The run of `program` in place on map.txt in `folder`, held at the first
// call of `holdAt` until the test writes the file "go".
class HeldRun {
 public:
  HeldRun(Program program, SystemCall holdAt, const fs::path& folder) : folder_(folder) {
    std::vector<std::string> args{program == Program::Velfix ? "velfix" : "keldoran",
                                  "hold:" + std::to_string(static_cast<int>(holdAt)) + ":1"};
    for (const std::string& argument : InPlaceArguments(program)) args.push_back(argument);
    TestSupport::RunOptions options;
    options.WorkingDir = folder;
    options.Timeout = std::chrono::seconds(30);
    thread_ = std::thread([this, args, options] { result_ = TestSupport::RunAndWait(kFaultDriver, args, options); });
    for (int waited = 0; waited < 20000 && !fs::exists(folder / "held"); ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(fs::exists(folder / "held")) << "the run never reached its hold";
  }
  HeldRun(const HeldRun&) = delete;
  HeldRun& operator=(const HeldRun&) = delete;
  ~HeldRun() {
    if (thread_.joinable()) Finish();
  }

  const RunResult& Finish() {
    WriteFileBytes(folder_ / "go", "");
    thread_.join();
    return result_;
  }

 private:
  fs::path folder_;
  std::thread thread_;
  RunResult result_;
};

// The files in which the run of `program` kept its result beside map.txt.
std::vector<fs::path> KeptBeside(Program program, const fs::path& folder) {
  const std::string prefix = program == Program::Velfix ? "map.txt.velfix-" : "map.txt.sortiert-";
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(prefix)) kept.push_back(entry.path());
  return kept;
}

class LostUpdate : public testing::TestWithParam<LostUpdateCase> {};

TEST_P(LostUpdate, TheChangeSurvivesAndTheResultIsKeptBeside) {
  const LostUpdateCase& c = GetParam();
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kMap);
  HeldRun run(c.Held, c.HoldAt, dir.Path());
  std::ofstream(dir / "map.txt", std::ios::binary | std::ios::app) << kAppended;
  const std::string meanwhile = kMap + kAppended;  // the map file as the change left it
  const RunResult held = run.Finish();

  EXPECT_EQ(ReadFileBytes(dir / "map.txt"), meanwhile) << "the change made meanwhile is lost";
  const std::vector<fs::path> kept = KeptBeside(c.Held, dir.Path());
  ASSERT_EQ(kept.size(), 1u) << TestSupport::ListFolder(dir.Path());
  EXPECT_EQ(ReadFileBytes(kept[0]), ResultOf(c.Held, c.ReadsTheChange ? meanwhile : kMap));
  EXPECT_EQ(TestSupport::ListFolder(dir.Path()), "go\nheld\nmap.txt\n" + kept[0].filename().string() + "\n");

  const std::string keptName = fs::canonical(kept[0]).string();
  if (c.Held == Program::Velfix) {
    EXPECT_EQ(held.ExitCode, 2);
    EXPECT_NE(held.Err.find("velfix: map.txt changed while velfix worked: it is left as it is now, and the repaired "
                            "file is kept as " +
                            keptName + "\n"),
              std::string::npos)
        << held.Err;
  } else {
    EXPECT_EQ(held.ExitCode, 101);
    EXPECT_NE(held.Out.find("Datei \"map.txt\" wurde inzwischen veraendert und bleibt, wie sie ist!\n"
                            "Ergebnis gespeichert in \"" +
                            keptName + "\".\nRuntime error 101\n"),
              std::string::npos)
        << held.Out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Saves, LostUpdate,
    testing::Values(LostUpdateCase{"VelfixAppendedToBeforeItsRead", Program::Velfix, SystemCall::Read, true},
                    LostUpdateCase{"VelfixAppendedToBeforeItsRename", Program::Velfix, SystemCall::Fsync, false},
                    LostUpdateCase{"KeldoranAppendedToBeforeItsRead", Program::Keldoran, SystemCall::Read, true},
                    LostUpdateCase{"KeldoranAppendedToBeforeItsRename", Program::Keldoran, SystemCall::Fsync, false}),
    [](const testing::TestParamInfo<LostUpdateCase>& info) { return std::string(info.param.Name); });

// The two programs on one file at once: the second waits for the lock that
// the held one holds from its read to its rename, then reads its result.
struct TwoRunsCase {
  const char* Name;
  Program Held;
  SystemCall HoldAt;
  Program Second;
};

void PrintTo(const TwoRunsCase& c, std::ostream* os) { *os << c.Name; }

class TwoRuns : public testing::TestWithParam<TwoRunsCase> {};

TEST_P(TwoRuns, TheSecondWaitsAndWorksOnTheFirstsResult) {
  const TwoRunsCase& c = GetParam();
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kMap);
  HeldRun first(c.Held, c.HoldAt, dir.Path());
  RunResult second;
  std::thread secondRun([&] { second = RunInPlace(c.Second, dir.Path()); });
  // Time enough for the second run to save, were it not to wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const RunResult held = first.Finish();
  secondRun.join();

  EXPECT_EQ(held.ExitCode, 0) << held.Out << held.Err;
  EXPECT_EQ(second.ExitCode, 0) << second.Out << second.Err;
  EXPECT_EQ(ReadFileBytes(dir / "map.txt"), ResultOf(c.Second, ResultOf(c.Held, kMap))) << "a change is lost";
  EXPECT_EQ(TestSupport::ListFolder(dir.Path()), "go\nheld\nmap.txt\n");
}

INSTANTIATE_TEST_SUITE_P(
    Saves, TwoRuns,
    testing::Values(TwoRunsCase{"KeldoranWhileVelfixReads", Program::Velfix, SystemCall::Read, Program::Keldoran},
                    TwoRunsCase{"VelfixWhileKeldoranReads", Program::Keldoran, SystemCall::Read, Program::Velfix},
                    TwoRunsCase{"KeldoranWhileVelfixSaves", Program::Velfix, SystemCall::Fsync, Program::Keldoran},
                    TwoRunsCase{"VelfixWhileKeldoranSaves", Program::Keldoran, SystemCall::Fsync, Program::Velfix}),
    [](const testing::TestParamInfo<TwoRunsCase>& info) { return std::string(info.param.Name); });

// A map file removed, or renamed, while the held run works is not made
// again under its name: the result is kept beside, as for any change.
struct GoneCase {
  const char* Name;
  Program Held;
  const char* RenamedTo;  // nullptr: removed
};

void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.Name; }

class GoneMeanwhile : public testing::TestWithParam<GoneCase> {};

TEST_P(GoneMeanwhile, TheMapFileIsNotMadeAgain) {
  const GoneCase& c = GetParam();
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kMap);
  HeldRun run(c.Held, SystemCall::Read, dir.Path());
  if (c.RenamedTo)
    fs::rename(dir / "map.txt", dir / c.RenamedTo);
  else
    fs::remove(dir / "map.txt");
  const RunResult held = run.Finish();

  EXPECT_EQ(held.ExitCode, c.Held == Program::Velfix ? 2 : 101) << held.Out << held.Err;
  EXPECT_FALSE(fs::exists(dir / "map.txt")) << TestSupport::ListFolder(dir.Path());
  if (c.RenamedTo) {
    EXPECT_EQ(ReadFileBytes(dir / c.RenamedTo), kMap);
  }
  const std::vector<fs::path> kept = KeptBeside(c.Held, dir.Path());
  ASSERT_EQ(kept.size(), 1u) << TestSupport::ListFolder(dir.Path());
  EXPECT_EQ(ReadFileBytes(kept[0]), ResultOf(c.Held, kMap));
  EXPECT_NE((held.Out + held.Err).find(kept[0].filename().string()), std::string::npos) << held.Out << held.Err;
}

INSTANTIATE_TEST_SUITE_P(Saves, GoneMeanwhile,
                         testing::Values(GoneCase{"VelfixMapRemoved", Program::Velfix, nullptr},
                                         GoneCase{"VelfixMapRenamed", Program::Velfix, "old.txt"},
                                         GoneCase{"KeldoranMapRemoved", Program::Keldoran, nullptr},
                                         GoneCase{"KeldoranMapRenamed", Program::Keldoran, "old.txt"}),
                         [](const testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.Name); });

}  // namespace
