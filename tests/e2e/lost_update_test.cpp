// velfix --write and keldoran in place while someone else changes the map
// file: the run is held at a known point of its work by the fault driver
// (at its first read of the file, or at the sync right before its rename),
// the test changes the file meanwhile (appends a line, or lets the other
// program save over it), then lets the run go on. The change must survive:
// the map file stays as it now is, and the run's result is kept beside it
// under the name its message gives.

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
enum class Change { AppendALine, VelfixSaves, KeldoranSaves };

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
  Change Meanwhile;
  bool ReadsTheChange;  // the hold comes before the file is read
};

void PrintTo(const LostUpdateCase& c, std::ostream* os) { *os << c.Name; }

class LostUpdate : public testing::TestWithParam<LostUpdateCase> {};

TEST_P(LostUpdate, TheChangeSurvivesAndTheResultIsKeptBeside) {
  const LostUpdateCase& c = GetParam();
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kMap);

  std::vector<std::string> args{c.Held == Program::Velfix ? "velfix" : "keldoran",
                                "hold:" + std::to_string(static_cast<int>(c.HoldAt)) + ":1"};
  for (const std::string& argument : InPlaceArguments(c.Held)) args.push_back(argument);
  TestSupport::RunOptions options;
  options.WorkingDir = dir.Path();
  options.Timeout = std::chrono::seconds(30);
  RunResult held;
  std::thread run([&] { held = TestSupport::RunAndWait(kFaultDriver, args, options); });
  for (int waited = 0; waited < 20000 && !fs::exists(dir / "held"); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(fs::exists(dir / "held")) << "the run never reached its hold";

  std::string meanwhile;  // the map file as the change left it
  if (c.Meanwhile == Change::AppendALine) {
    std::ofstream(dir / "map.txt", std::ios::binary | std::ios::app) << kAppended;
    meanwhile = kMap + kAppended;
  } else {
    const Program other = c.Meanwhile == Change::VelfixSaves ? Program::Velfix : Program::Keldoran;
    const RunResult saved = RunInPlace(other, dir.Path());
    EXPECT_EQ(saved.ExitCode, 0) << saved.Out << saved.Err;
    meanwhile = ResultOf(other, kMap);
  }
  WriteFileBytes(dir / "go", "");
  run.join();

  EXPECT_EQ(ReadFileBytes(dir / "map.txt"), meanwhile) << "the change made meanwhile is lost";
  const std::string suffix = c.Held == Program::Velfix ? "map.txt.velfix-" : "map.txt.sortiert-";
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    if (entry.path().filename().string().starts_with(suffix)) kept.push_back(entry.path());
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
    testing::Values(
        LostUpdateCase{"VelfixAppendedToBeforeItsRead", Program::Velfix, SystemCall::Read, Change::AppendALine, true},
        LostUpdateCase{"VelfixAppendedToBeforeItsRename", Program::Velfix, SystemCall::Fsync, Change::AppendALine,
                       false},
        LostUpdateCase{"KeldoranAppendedToBeforeItsRead", Program::Keldoran, SystemCall::Read, Change::AppendALine,
                       true},
        LostUpdateCase{"KeldoranAppendedToBeforeItsRename", Program::Keldoran, SystemCall::Fsync, Change::AppendALine,
                       false},
        // The two on one file at once: the one that saves second must not
        // throw the other's result away.
        LostUpdateCase{"VelfixWhileKeldoranSaves", Program::Velfix, SystemCall::Fsync, Change::KeldoranSaves, false},
        LostUpdateCase{"KeldoranWhileVelfixSaves", Program::Keldoran, SystemCall::Fsync, Change::VelfixSaves, false}),
    [](const testing::TestParamInfo<LostUpdateCase>& info) { return std::string(info.param.Name); });

}  // namespace
