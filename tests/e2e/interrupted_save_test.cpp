// keldoran sorting a big map file into itself, velcheck checking it over an
// earlier error list and velfix repairing one in place, stopped from outside at random moments: by SIGKILL,
// which nothing can catch, and by INT, TERM and HUP, which the save answers
// by removing its temporary file. Whenever it stops, the file saved must be
// the old one or the new one, byte for byte, and no temporary file may be
// left where the file system has unnamed files (and, for the catchable
// signals, anywhere).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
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
using TestSupport::ReadFileBytes;
using TestSupport::ScratchDir;
using TestSupport::StartInBackground;
using TestSupport::WaitForChild;

const fs::path kKeldoran = KELDORAN_PATH;
const fs::path kVelcheck = VELCHECK_PATH;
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

// What a program saves in its run on the big map file: the file before and
// after, and how long a whole run takes.
struct SavedFile {
  std::string Name;
  std::string OldBytes;
  std::string NewBytes;
  Clock::duration RunTime{};
};

const std::string kOldErrorList = "General error list for MAP\r\n\r\n   7: ',' missing\r\n";

// The big map file, and what each program makes of it, once for all tests.
class InterruptedSave : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const ScratchDir dir;
    const auto made = TestSupport::RunAndWait(
        kMakeMapFile, {std::to_string(kLines), (dir / "map").string(), "--order", "shuffled", "--header", "2"});
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
    map = new std::string(ReadFileBytes(dir / "map").value());
    TestSupport::WriteFileBytes(dir / "MAP.ERR", kOldErrorList);
    auto start = Clock::now();
    ASSERT_EQ(WaitForChild(StartInBackground(kVelcheck, {"map"}, dir.Path())), 0);
    list = new SavedFile{"MAP.ERR", kOldErrorList, ReadFileBytes(dir / "MAP.ERR").value(), Clock::now() - start};
    ASSERT_NE(list->OldBytes, list->NewBytes);
    start = Clock::now();
    ASSERT_EQ(WaitForChild(StartInBackground(kKeldoran, {"map", "2"}, dir.Path())), 0);
    sorted = new SavedFile{"map", *map, ReadFileBytes(dir / "map").value(), Clock::now() - start};
    ASSERT_NE(sorted->OldBytes, sorted->NewBytes);

    // velfix gets a map of its own, with one-sided links to add back.
    const auto faulty =
        TestSupport::RunAndWait(kMakeMapFile, {std::to_string(kLines), (dir / "map").string(), "--order", "shuffled",
                                               "--header", "2", "--one-sided", "1000"});
    ASSERT_EQ(faulty.ExitCode, 0) << faulty.Err;
    const std::string faultyMap = ReadFileBytes(dir / "map").value();
    start = Clock::now();
    ASSERT_EQ(WaitForChild(StartInBackground(kVelfix, {"--write", "map"}, dir.Path())), 0);
    repaired = new SavedFile{"map", faultyMap, ReadFileBytes(dir / "map").value(), Clock::now() - start};
    ASSERT_NE(repaired->OldBytes, repaired->NewBytes);
  }

  static void TearDownTestSuite() {
    delete map;
    delete sorted;
    delete list;
    delete repaired;
  }

  // The files in the scratch folder beside the map file and the saved one.
  std::vector<std::string> Strays(const SavedFile& saved) const {
    std::vector<std::string> strays;
    for (const auto& entry : fs::directory_iterator(scratch_.Path())) {
      const std::string name = entry.path().filename().string();
      if (name != "map" && name != saved.Name) strays.push_back(name);
    }
    return strays;
  }

  // Runs `program` on a fresh copy of the old files and sends `signal` after
  // a random part of a whole run's time (a little past it, too). Returns
  // the wait status; the saved file is checked to be old or new.
  int RunAndStop(const SavedFile& saved, const fs::path& program, const std::vector<std::string>& args, int signal,
                 bool expectNoStray) {
    TestSupport::WriteFileBytes(scratch_ / "map", *map);
    TestSupport::WriteFileBytes(scratch_ / saved.Name, saved.OldBytes);
    std::uniform_real_distribution<double> part(0.0, 1.1);
    const auto delay = std::chrono::duration_cast<Clock::duration>(saved.RunTime * part(random_));
    SCOPED_TRACE("stopped after " + std::to_string(std::chrono::duration<double>(delay).count()) + " s");
    const pid_t pid = StartInBackground(program, args, scratch_.Path());
    std::this_thread::sleep_for(delay);
    kill(pid, signal);
    const int status = WaitForChild(pid);

    const auto bytes = ReadFileBytes(scratch_ / saved.Name);
    EXPECT_TRUE(bytes == saved.OldBytes || bytes == saved.NewBytes) << saved.Name << " is neither old nor new";
    EXPECT_EQ(ReadFileBytes(scratch_ / "map"), saved.Name == "map" ? bytes : *map);
    if (expectNoStray) {
      const std::vector<std::string> strays = Strays(saved);
      // SIGKILL between naming the finished file and renaming it over the
      // target leaves it under its temporary name: complete, the target
      // still the old one. No other stray may be left.
      const bool killedBetweenLinkAndRename =
          signal == SIGKILL && strays.size() == 1 && strays[0].starts_with("." + saved.Name + ".") &&
          bytes == saved.OldBytes && ReadFileBytes(scratch_ / strays[0]) == saved.NewBytes;
      if (!killedBetweenLinkAndRename) {
        EXPECT_TRUE(strays.empty()) << "left behind: " << TestSupport::ListFolder(scratch_.Path());
      }
    }
    // Whatever is left over must not disturb the next run.
    for (const std::string& stray : Strays(saved)) fs::remove(scratch_ / stray);
    if (bytes == saved.NewBytes) ++saved_;
    return status;
  }

  // SIGKILL at `kills` random moments of a run; strays are checked where
  // the folder takes unnamed files, which this returns.
  bool KillAtRandomMoments(const SavedFile& saved, const fs::path& program, const std::vector<std::string>& args,
                           int kills) {
    const bool unnamed = UnnamedFilesWork(scratch_.Path());
    for (int kill = 0; kill < kills; ++kill) {
      const int status = RunAndStop(saved, program, args, SIGKILL, unnamed);
      EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                  (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    }
    return unnamed;
  }

  // INT, TERM and HUP at three random moments each, the program run by the
  // fault driver without unnamed files, so that its temporary file has a name
  // for the handler to remove.
  void SignalAtRandomMoments(const SavedFile& saved, const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> driverArgs{
        program, std::to_string(static_cast<int>(SystemCall::OpenUnnamed)) + ":1:" + std::to_string(EOPNOTSUPP)};
    driverArgs.insert(driverArgs.end(), args.begin(), args.end());
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      for (int moment = 0; moment < 3; ++moment) {
        SCOPED_TRACE(strsignal(signal));
        const int status = RunAndStop(saved, kFaultDriver, driverArgs, signal, true);
        EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == signal) ||
                    (WIFEXITED(status) && WEXITSTATUS(status) == 0));
      }
    }
  }

  static std::string* map;
  static SavedFile* sorted;
  static SavedFile* list;
  static SavedFile* repaired;
  ScratchDir scratch_;
  std::mt19937 random_{std::random_device{}()};
  int saved_ = 0;
};

std::string* InterruptedSave::map = nullptr;
SavedFile* InterruptedSave::sorted = nullptr;
SavedFile* InterruptedSave::list = nullptr;
SavedFile* InterruptedSave::repaired = nullptr;

TEST_F(InterruptedSave, KillLeavesTheOldOrTheNewFile) {
  constexpr int kKills = 20;
  const bool unnamed = KillAtRandomMoments(*sorted, kKeldoran, {"map", "2"}, kKills);
  std::cout << kKills << " kills of a " << kLines << "-line save, " << saved_ << " after the save"
            << (unnamed ? "" : " (no unnamed files here: strays not checked)") << "\n";
}

// The run takes a named temporary file (the fault driver makes the unnamed
// one fail), so that the handler has something to remove.
TEST_F(InterruptedSave, CatchableSignalsRemoveTheNamedTemporaryFile) {
  SignalAtRandomMoments(*sorted, "keldoran", {"map", "2"});
}

// velcheck's error list, over an earlier one: killed, or stopped by a signal
// while its list is a named temporary file.
TEST_F(InterruptedSave, AStoppedCheckLeavesTheOldOrTheNewErrorList) {
  KillAtRandomMoments(*list, kVelcheck, {"map"}, 10);
  SignalAtRandomMoments(*list, "velcheck", {"map"});
}

// velfix repairing the map file in place: killed, or stopped by a signal
// while its result is a named temporary file.
TEST_F(InterruptedSave, AStoppedRepairLeavesTheOldOrTheNewFile) {
  KillAtRandomMoments(*repaired, kVelfix, {"--write", "map"}, 10);
  SignalAtRandomMoments(*repaired, "velfix", {"--write", "map"});
}

}  // namespace
