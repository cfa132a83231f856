// Whole runs of the programs in which one system call fails: for every kind
// of call, the first, the second, ... up to the last call of that kind that a
// clean run makes. Each run must end with the program's own message or the
// fatal stop whose code it exits with, leave no temporary file, leave every
// file other than its target as it was, and leave the target either as it
// was (absent, if it was) or complete.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "run_program.hpp"
#include "scratch_dir.hpp"
#include "system_calls.hpp"

namespace {

namespace fs = std::filesystem;
using TestSupport::ReadFileBytes;
using TestSupport::RunResult;
using TestSupport::ScratchDir;

const fs::path kDriver = FAULT_DRIVER_PATH;

using Files = std::map<std::string, std::string>;

struct Scenario {
  const char* Name;
  const char* Program;
  Files Before;
  std::vector<std::string> Args;
  std::string Target;  // the file that the run replaces, or the error list
  bool Named;          // the folder takes no unnamed file (O_TMPFILE)
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.Name; }

// The error each kind of call fails with, and the exit codes that may follow
// in each program: its own message (0), the fatal stop with the error number
// (a failed open or close; in velcheck a failed creation of the error list
// too, where keldoran asks for another name), 100 for a read, 101 for a
// write or a save.
struct Fault {
  SystemCall Call;
  const char* Name;
  int Error;
  std::set<int> KeldoranCodes;
  std::set<int> VelcheckCodes;
  bool MayBeAbsorbed;  // a way round it leads to the same result
};

const std::vector<Fault> kFaults = {
    {SystemCall::Open, "open", EACCES, {0, EACCES, 101}, {0, EACCES, 101}, false},
    {SystemCall::Read, "read", EIO, {100}, {100}, false},
    {SystemCall::Write, "write", ENOSPC, {101}, {101}, false},
    {SystemCall::Fsync, "fsync", EIO, {101}, {101}, false},
    {SystemCall::Rename, "rename", EXDEV, {101}, {101}, false},
    {SystemCall::Close, "close", EIO, {0, EIO, 101}, {0, EIO, 101}, false},
    {SystemCall::Mkstemp, "mkstemp", EACCES, {0}, {EACCES}, false},
    // keldoran's look at the source it locked, and the look at a target whose
    // attributes the new file takes, end the run as a failed save.
    {SystemCall::Fstat, "fstat", EIO, {0, 101}, {0, EIO, 101}, false},
    // Without an unnamed file the save takes a named one.
    {SystemCall::OpenUnnamed, "unnamed open", EOPNOTSUPP, {0}, {0}, true},
    // Without the privileged link the one through /proc is taken.
    {SystemCall::Link, "link", ENOENT, {0, 101}, {0, 101}, true},
    // The look at the target before the rename, whether it is still the file read.
    {SystemCall::Stat, "stat", EIO, {101}, {101}, false},
    // The new file taking the target's owner and mode.
    {SystemCall::Fchmod, "fchmod", EIO, {101}, {101}, false},
    {SystemCall::Fchown, "fchown", EIO, {101}, {101}, false},
    // The error list emptied again for the link phase.
    {SystemCall::Ftruncate, "ftruncate", EIO, {101}, {101}, false},
    {SystemCall::Lseek, "lseek", EIO, {101}, {101}, false},
    // The lock on a map file that the run replaces.
    {SystemCall::Flock, "flock", ENOLCK, {101}, {101}, false},
    // The new file taking the target's ACL and extended attributes.
    {SystemCall::ListAttributes, "attribute list", EIO, {101}, {101}, false},
    {SystemCall::GetAttribute, "attribute read", EIO, {101}, {101}, false},
    {SystemCall::SetAttribute, "attribute write", EIO, {101}, {101}, false},
    {SystemCall::RemoveAttribute, "attribute removal", EIO, {101}, {101}, false},
};

std::string Plan(const Scenario& s, const std::string& fault) {
  std::string plan =
      s.Named ? std::to_string(static_cast<int>(SystemCall::OpenUnnamed)) + ":1:" + std::to_string(EOPNOTSUPP) : "";
  if (!fault.empty()) plan += (plan.empty() ? "" : ",") + fault;
  return plan.empty() ? "-" : plan;
}

struct Outcome {
  RunResult Run;
  std::vector<long> Calls;  // of each kind, from the driver's last line on stderr
  std::map<std::string, std::optional<std::string>> Files;
};

Outcome RunScenario(const Scenario& s, const std::string& fault) {
  ScratchDir dir;
  for (const auto& [name, bytes] : s.Before) TestSupport::WriteFileBytes(dir / name, bytes);
  std::vector<std::string> args{s.Program, Plan(s, fault)};
  args.insert(args.end(), s.Args.begin(), s.Args.end());
  TestSupport::RunOptions options;
  options.WorkingDir = dir.Path();
  options.Timeout = std::chrono::seconds(20);
  Outcome outcome{TestSupport::RunAndWait(kDriver, args, options), {}, {}};
  // The driver's count of calls is the last line on stderr, behind the program's own messages.
  const std::size_t lastLine = outcome.Run.Err.rfind("calls ");
  std::istringstream report(lastLine == std::string::npos ? "" : outcome.Run.Err.substr(lastLine));
  std::string word;
  report >> word;
  long count = 0;
  while (report >> count) outcome.Calls.push_back(count);
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    outcome.Files[entry.path().filename().string()] = ReadFileBytes(entry.path());
  return outcome;
}

std::string FatalLine(int code) {
  char line[32];
  std::snprintf(line, sizeof line, "Runtime error %03d\n", code);
  return line;
}

// The console lines with which a program ends a run by itself before its
// target is touched: the source cannot be opened, or the target cannot, and
// the question for another name is answered with the end of the input.
const std::vector<std::string> kOwnEndings = {
    "File MAP.TXT not found\n",
    "KELDORAN written by ZANDO (QZ0QQQ)\nDatei \"map\" nicht ansprechbar!\n",
    "\nBitte neuen Namen eingeben oder ESC druecken : out\nProgramm abgebrochen!!!\n",
    "\nBitte neuen Namen eingeben oder ESC druecken : map\nProgramm abgebrochen!!!\n",
};

bool EndsAsOwnMessage(const std::string& out) {
  for (const std::string& ending : kOwnEndings)
    if (out.ends_with(ending)) return true;
  return false;
}

class FaultSweep : public testing::TestWithParam<Scenario> {};

TEST_P(FaultSweep, EveryFailingCallEndsTheRunCleanly) {
  const Scenario& s = GetParam();
  const Outcome clean = RunScenario(s, "");
  ASSERT_EQ(clean.Run.ExitCode, 0) << clean.Run.Out;
  ASSERT_EQ(clean.Calls.size(), static_cast<std::size_t>(kSystemCallKinds)) << clean.Run.Err;
  ASSERT_TRUE(clean.Files.contains(s.Target));
  ASSERT_EQ(clean.Files.size(), s.Before.size() + (s.Before.contains(s.Target) ? 0 : 1));

  for (const Fault& fault : kFaults) {
    const long made = clean.Calls[static_cast<std::size_t>(fault.Call)];
    for (long nth = 1; nth <= made; ++nth) {
      SCOPED_TRACE(std::string(fault.Name) + " number " + std::to_string(nth) + " of " + std::to_string(made));
      const Outcome run = RunScenario(s, std::to_string(static_cast<int>(fault.Call)) + ":" + std::to_string(nth) +
                                             ":" + std::to_string(fault.Error));
      ASSERT_FALSE(run.Run.TimedOut);
      ASSERT_EQ(run.Run.TermSignal, 0);
      const int code = run.Run.ExitCode;

      if (code == 0 && run.Run.Out == clean.Run.Out) {
        // A failed write on standard error is dropped, as velfix's notes are.
        const bool notesDropped = std::string_view(s.Program) == "velfix" && fault.Call == SystemCall::Write &&
                                  clean.Run.Err.find("map.txt:") != std::string::npos &&
                                  run.Run.Err.find("map.txt:") == std::string::npos;
        EXPECT_TRUE(fault.MayBeAbsorbed || notesDropped) << "the fault went unnoticed";
        EXPECT_EQ(run.Files, clean.Files);
        continue;
      }
      if (std::string_view(s.Program) == "velfix") {
        // velfix ends a failed run with 2 and its own message on stderr,
        // behind the notes of the repairs, in the system's words for the
        // cause, standard output's failure included.
        EXPECT_EQ(code, 2);
        const std::string& err = run.Run.Err;
        std::size_t message = 0;
        while (err.compare(message, 8, "map.txt:") == 0) message = err.find('\n', message) + 1;
        EXPECT_EQ(err.find("velfix: ", message), message) << err.substr(message, 200);
        EXPECT_NE(err.find(std::string(": ") + std::strerror(fault.Error) + "\n", message), std::string::npos) << err;
      } else {
        // The console: the clean run's, the program's own message or the
        // fatal stop as the last line. A failed write of standard output
        // itself cannot show the fatal stop.
        const std::set<int>& codes =
            std::string_view(s.Program) == "velcheck" ? fault.VelcheckCodes : fault.KeldoranCodes;
        EXPECT_TRUE(codes.contains(code)) << "exit code " << code << ", console " << run.Run.Out;
        // A fatal stop is also told on standard error, in the system's words.
        if (code != 0) {
          EXPECT_TRUE(run.Run.Err.starts_with(std::string(s.Program) + ": ") &&
                      run.Run.Err.find(std::string(": ") + std::strerror(fault.Error) + "\n") != std::string::npos)
              << run.Run.Err;
        }
        if (code == 0) {
          EXPECT_TRUE(EndsAsOwnMessage(run.Run.Out)) << run.Run.Out;
        } else if (!(fault.Call == SystemCall::Write && code == 101 &&
                     run.Run.Out.find("Runtime error") == std::string::npos)) {
          EXPECT_TRUE(run.Run.Out.ends_with(FatalLine(code))) << run.Run.Out;
        }
      }

      // The files: nothing new beside the target, every other file as it
      // was, the target as it was or complete.
      for (const auto& [name, bytes] : run.Files) {
        const bool known = s.Before.contains(name) || name == s.Target;
        EXPECT_TRUE(known) << "left behind: " << name;
        if (!known) continue;
        if (name == s.Target) {
          const bool asBefore = s.Before.contains(name) && bytes == s.Before.at(name);
          EXPECT_TRUE(asBefore || bytes == clean.Files.at(name)) << name << " is neither old nor new";
        } else {
          EXPECT_EQ(bytes, s.Before.at(name)) << name << " was changed";
        }
      }
      for (const auto& [name, bytes] : s.Before) EXPECT_TRUE(run.Files.contains(name)) << name << " is gone";
    }
  }
}

// A failed save removes the files the run made; when a removal fails as
// well, the run still ends as the save's failure alone ends it, every file
// the user had stays as it was, and only the file not removed is left.
TEST_P(FaultSweep, AFailedRemovalAfterAFailedSaveChangesNothingElse) {
  const Scenario& s = GetParam();
  const std::string fsyncFault = std::to_string(static_cast<int>(SystemCall::Fsync)) + ":1:" + std::to_string(EIO);
  const Outcome failedSave = RunScenario(s, fsyncFault);
  ASSERT_NE(failedSave.Run.ExitCode, 0) << failedSave.Run.Out;
  const long removals = failedSave.Calls[static_cast<std::size_t>(SystemCall::Unlink)];
  for (long nth = 1; nth <= removals; ++nth) {
    SCOPED_TRACE("unlink number " + std::to_string(nth) + " of " + std::to_string(removals));
    // Another error than the save's, so that a report of the removal's shows.
    const Outcome run = RunScenario(s, fsyncFault + "," + std::to_string(static_cast<int>(SystemCall::Unlink)) + ":" +
                                           std::to_string(nth) + ":" + std::to_string(EBUSY));
    EXPECT_EQ(run.Run.ExitCode, failedSave.Run.ExitCode);
    EXPECT_EQ(run.Run.Out, failedSave.Run.Out);
    EXPECT_EQ(run.Run.Err, failedSave.Run.Err);
    std::size_t leftBehind = 0;
    for (const auto& [name, bytes] : run.Files) {
      if (!s.Before.contains(name)) {
        ++leftBehind;
        continue;
      }
      EXPECT_EQ(bytes, s.Before.at(name)) << name << " was changed";
    }
    for (const auto& [name, bytes] : s.Before) EXPECT_TRUE(run.Files.contains(name)) << name << " is gone";
    EXPECT_LE(leftBehind, 1u);
  }
}

// A map file long enough for several reads and writes of a buffer, with
// lines out of order.
std::string UnsortedMap() {
  std::string bytes = "header\r\n";
  for (int number = 3000; number >= 1; --number)
    bytes += "qq" + std::to_string(number) + ",JO31AB,1,145.5,10,(qq" + std::to_string(number + 1) + "),x\r\n";
  return bytes;
}

// Sound records whose links are not mutual, so that both phases write.
std::string CheckedMap() {
  std::string bytes;
  for (int number = 1; number <= 3000; ++number)
    bytes += "QQ" + std::to_string(number) + ",JO31AB,1,145.5,10,(QQ" + std::to_string(number % 3000 + 1) + "),x\r\n";
  return bytes;
}

const std::string kMap = UnsortedMap();

INSTANTIATE_TEST_SUITE_P(
    Programs, FaultSweep,
    testing::Values(
        Scenario{"KeldoranInPlace", "keldoran", {{"map", kMap}}, {"map"}, "map", false},
        Scenario{"KeldoranToANewTarget", "keldoran", {{"map", kMap}}, {"map", "out"}, "out", false},
        Scenario{"KeldoranToAnExistingTarget",
                 "keldoran",
                 {{"map", kMap}, {"out", "old\r\n"}},
                 {"map", "out"},
                 "out",
                 false},
        Scenario{"KeldoranInPlaceThroughANamedFile", "keldoran", {{"map", kMap}}, {"map"}, "map", true},
        Scenario{"KeldoranToANewTargetThroughANamedFile", "keldoran", {{"map", kMap}}, {"map", "out"}, "out", true},
        Scenario{"KeldoranToAnExistingTargetThroughANamedFile",
                 "keldoran",
                 {{"map", kMap}, {"out", "old\r\n"}},
                 {"map", "out"},
                 "out",
                 true},
        Scenario{"Velcheck", "velcheck", {{"map.txt", CheckedMap()}}, {"map.txt"}, "MAP.ERR", false},
        Scenario{"VelcheckOverAnEarlierList",
                 "velcheck",
                 {{"map.txt", CheckedMap()}, {"MAP.ERR", "old\r\n"}},
                 {"map.txt"},
                 "MAP.ERR",
                 false},
        // Faulty records: the run ends after the record phase.
        Scenario{"VelcheckWithFaultyRecords",
                 "velcheck",
                 {{"map.txt", kMap}, {"MAP.ERR", "old\r\n"}},
                 {"map.txt"},
                 "MAP.ERR",
                 false},
        Scenario{"VelcheckThroughANamedFile", "velcheck", {{"map.txt", CheckedMap()}}, {"map.txt"}, "MAP.ERR", true},
        Scenario{"VelcheckWithFaultyRecordsThroughANamedFile",
                 "velcheck",
                 {{"map.txt", kMap}, {"MAP.ERR", "old\r\n"}},
                 {"map.txt"},
                 "MAP.ERR",
                 true},
        // Every link one-sided: velfix adds each back.
        Scenario{"VelfixInPlace", "velfix", {{"map.txt", CheckedMap()}}, {"--write", "map.txt"}, "map.txt", false},
        Scenario{"VelfixInPlaceThroughANamedFile",
                 "velfix",
                 {{"map.txt", CheckedMap()}},
                 {"--write", "map.txt"},
                 "map.txt",
                 true},
        Scenario{"VelfixToAnExistingTarget",
                 "velfix",
                 {{"map.txt", CheckedMap()}, {"out.txt", "old\r\n"}},
                 {"-o", "out.txt", "map.txt"},
                 "out.txt",
                 false}),
    [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.Name); });

}  // namespace
