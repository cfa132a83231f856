// keldoran sorting a big map file into itself, and velfix repairing one in
// place, stopped from outside at random moments: by SIGKILL, which nothing
// can catch, and by INT, TERM and HUP, which the save answers by removing
// its temporary file. Whenever it stops, the file must be the old one or the
// new one, byte for byte, and no temporary file may be left where the file
// system has unnamed files (and, for the catchable signals, anywhere).

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "address_sanitizer.hpp"
#include "run_program.hpp"
#include "scratch_dir.hpp"
#include "system_calls.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test_support::ReadFileBytes;
using test_support::ScratchDir;
using test_support::StartInBackground;
using test_support::WaitForChild;

const fs::path kKeldoran = KELDORAN_PATH;
const fs::path kVelfix = VELFIX_PATH;
const fs::path kFaultDriver = FAULT_DRIVER_PATH;
const fs::path kMakeMapFile = MAKE_MAP_FILE_PATH;

// The sanitizer build runs several times slower: a smaller file keeps the
// test within about a minute there.
constexpr int kLines = kAddressSanitizer ? 100000 : 1000000;

bool UnnamedFilesWork(const fs::path& folder) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// A program that saves the map file "map" in place: keldoran behind two
// header lines, or velfix on a file with one-sided links.
struct SavingRun {
  const char* name;
  fs::path program;
  const char* driverName;  // the program's name for the fault driver
  std::vector<std::string> args;
  std::vector<std::string> makeArgs;  // for make_map_file, beside the lines and the name
};

void PrintTo(const SavingRun& run, std::ostream* os) { *os << run.name; }

// The big map file before and after the save, and how long a whole run takes.
struct SavedFile {
  std::string oldBytes;
  std::string newBytes;
  Clock::duration runTime{};
};

// Made once for each program, for all its tests.
class InterruptedSave : public testing::TestWithParam<SavingRun> {
 protected:
  void SetUp() override {
    static std::map<std::string, SavedFile> made;
    const SavingRun& run = GetParam();
    if (!made.contains(run.name)) {
      const ScratchDir dir;
      std::vector<std::string> makeArgs{std::to_string(kLines), (dir / "map").string(), "--order", "shuffled",
                                        "--header", "2"};
      makeArgs.insert(makeArgs.end(), run.makeArgs.begin(), run.makeArgs.end());
      const auto generated = test_support::RunProgram(kMakeMapFile, makeArgs);
      ASSERT_EQ(generated.exit_code, 0) << generated.err;
      SavedFile file;
      file.oldBytes = ReadFileBytes(dir / "map").value();
      const auto start = Clock::now();
      ASSERT_EQ(WaitForChild(StartInBackground(run.program, run.args, dir.path())), 0);
      file.runTime = Clock::now() - start;
      file.newBytes = ReadFileBytes(dir / "map").value();
      ASSERT_NE(file.oldBytes, file.newBytes);
      made[run.name] = std::move(file);
    }
    file_ = &made[run.name];
  }

  // Runs `program` on a fresh copy of the old file and sends `signal` after
  // a random part of a whole run's time (a little past it, too). Returns
  // the wait status; the file is checked to be old or new.
  int RunAndStop(const fs::path& program, const std::vector<std::string>& args, int signal, bool expect_no_stray) {
    test_support::WriteFileBytes(scratch_ / "map", file_->oldBytes);
    std::uniform_real_distribution<double> part(0.0, 1.1);
    const auto delay = std::chrono::duration_cast<Clock::duration>(file_->runTime * part(random_));
    SCOPED_TRACE("stopped after " + std::to_string(std::chrono::duration<double>(delay).count()) + " s");
    const pid_t pid = StartInBackground(program, args, scratch_.path());
    std::this_thread::sleep_for(delay);
    kill(pid, signal);
    const int status = WaitForChild(pid);

    const auto bytes = ReadFileBytes(scratch_ / "map");
    EXPECT_TRUE(bytes == file_->oldBytes || bytes == file_->newBytes) << "the file is neither old nor new";
    const std::string listing = test_support::ListFolder(scratch_.path());
    if (expect_no_stray) {
      EXPECT_EQ(listing, "map\n");
    }
    // Whatever is left over must not disturb the next run.
    for (const auto& entry : fs::directory_iterator(scratch_.path()))
      if (entry.path().filename() != "map") fs::remove(entry.path());
    if (bytes == file_->newBytes) ++saved_;
    return status;
  }

  const SavedFile* file_ = nullptr;
  ScratchDir scratch_;
  std::mt19937 random_{std::random_device{}()};
  int saved_ = 0;
};

TEST_P(InterruptedSave, KillLeavesTheOldOrTheNewFile) {
  const bool unnamed = UnnamedFilesWork(scratch_.path());
  constexpr int kKills = 20;
  for (int kill = 0; kill < kKills; ++kill) {
    const int status = RunAndStop(GetParam().program, GetParam().args, SIGKILL, unnamed);
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
  }
  std::cout << kKills << " kills of a " << kLines << "-line save, " << saved_ << " after the save"
            << (unnamed ? "" : " (no unnamed files here: strays not checked)") << "\n";
}

// The run takes a named temporary file (the fault driver makes the unnamed
// one fail), so that the handler has something to remove.
TEST_P(InterruptedSave, CatchableSignalsRemoveTheNamedTemporaryFile) {
  const std::string noUnnamedFile =
      std::to_string(static_cast<int>(SystemCall::OpenUnnamed)) + ":1:" + std::to_string(EOPNOTSUPP);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (int moment = 0; moment < 3; ++moment) {
      SCOPED_TRACE(strsignal(signal));
      std::vector<std::string> args{GetParam().driverName, noUnnamedFile};
      args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
      const int status = RunAndStop(kFaultDriver, args, signal, true);
      EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == signal) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, InterruptedSave,
    testing::Values(SavingRun{"Keldoran", kKeldoran, "keldoran", {"map", "2"}, {}},
                    SavingRun{"Velfix", kVelfix, "velfix", {"--write", "map"}, {"--one-sided", "1000"}}),
    [](const testing::TestParamInfo<SavingRun>& info) { return std::string(info.param.name); });

}  // namespace
