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
using test_support::ReadFileBytes;
using test_support::RunResult;
using test_support::ScratchDir;

const fs::path kDriver = FAULT_DRIVER_PATH;

using Files = std::map<std::string, std::string>;

struct Scenario {
  const char* name;
  const char* program;
  Files before;
  std::vector<std::string> args;
  std::string target;  // the file that the run replaces, or the error list
  bool named;          // the folder takes no unnamed file (O_TMPFILE)
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// The error each kind of call fails with, and the exit codes that may follow
// in each program: its own message (0), the fatal stop with the error number
// (a failed open or close; in velcheck a failed creation of the error list
// too, where keldoran asks for another name), 100 for a read, 101 for a
// write or a save.
struct Fault {
  SystemCall call;
  const char* name;
  int error;
  std::set<int> keldoran_codes;
  std::set<int> velcheck_codes;
  bool may_be_absorbed;  // a way round it leads to the same result
};

const std::vector<Fault> kFaults = {
    {SystemCall::Open, "open", EACCES, {0, EACCES, 101}, {0, EACCES, 101}, false},
    {SystemCall::Read, "read", EIO, {100}, {100}, false},
    {SystemCall::Write, "write", ENOSPC, {101}, {101}, false},
    {SystemCall::Fsync, "fsync", EIO, {101}, {101}, false},
    {SystemCall::Rename, "rename", EXDEV, {101}, {101}, false},
    {SystemCall::Close, "close", EIO, {0, EIO, 101}, {0, EIO, 101}, false},
    {SystemCall::Mkstemp, "mkstemp", EACCES, {0}, {EACCES}, false},
    {SystemCall::Fstat, "fstat", EIO, {0}, {0, EIO}, false},
    // Without an unnamed file the save takes a named one.
    {SystemCall::OpenUnnamed, "unnamed open", EOPNOTSUPP, {0}, {0}, true},
    // Without the privileged link the one through /proc is taken.
    {SystemCall::Link, "link", ENOENT, {0, 101}, {0, 101}, true},
    // The look at the target before the rename, whether it is still the file read.
    {SystemCall::Stat, "stat", EIO, {101}, {101}, false},
    // The new file taking the target's mode and owner.
    {SystemCall::Fchmod, "fchmod", EIO, {101}, {101}, false},
    {SystemCall::Fchown, "fchown", EIO, {101}, {101}, false},
    // The error list emptied again for the link phase.
    {SystemCall::Ftruncate, "ftruncate", EIO, {101}, {101}, false},
    {SystemCall::Lseek, "lseek", EIO, {101}, {101}, false},
};

std::string Plan(const Scenario& s, const std::string& fault) {
  std::string plan =
      s.named ? std::to_string(static_cast<int>(SystemCall::OpenUnnamed)) + ":1:" + std::to_string(EOPNOTSUPP) : "";
  if (!fault.empty()) plan += (plan.empty() ? "" : ",") + fault;
  return plan.empty() ? "-" : plan;
}

struct Outcome {
  RunResult run;
  std::vector<long> calls;  // of each kind, from the driver's last line on stderr
  std::map<std::string, std::optional<std::string>> files;
};

Outcome RunScenario(const Scenario& s, const std::string& fault) {
  ScratchDir dir;
  for (const auto& [name, bytes] : s.before) test_support::WriteFileBytes(dir / name, bytes);
  std::vector<std::string> args{s.program, Plan(s, fault)};
  args.insert(args.end(), s.args.begin(), s.args.end());
  test_support::RunOptions options;
  options.working_dir = dir.path();
  options.timeout = std::chrono::seconds(20);
  Outcome outcome{test_support::RunAndWait(kDriver, args, options), {}, {}};
  // The driver's count of calls is the last line on stderr, behind the program's own messages.
  const std::size_t lastLine = outcome.run.err.rfind("calls ");
  std::istringstream report(lastLine == std::string::npos ? "" : outcome.run.err.substr(lastLine));
  std::string word;
  report >> word;
  long count = 0;
  while (report >> count) outcome.calls.push_back(count);
  for (const auto& entry : fs::directory_iterator(dir.path()))
    outcome.files[entry.path().filename().string()] = ReadFileBytes(entry.path());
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
  ASSERT_EQ(clean.run.exit_code, 0) << clean.run.out;
  ASSERT_EQ(clean.calls.size(), static_cast<std::size_t>(kSystemCallKinds)) << clean.run.err;
  ASSERT_TRUE(clean.files.contains(s.target));
  ASSERT_EQ(clean.files.size(), s.before.size() + (s.before.contains(s.target) ? 0 : 1));

  for (const Fault& fault : kFaults) {
    const long made = clean.calls[static_cast<std::size_t>(fault.call)];
    for (long nth = 1; nth <= made; ++nth) {
      SCOPED_TRACE(std::string(fault.name) + " number " + std::to_string(nth) + " of " + std::to_string(made));
      const Outcome run = RunScenario(s, std::to_string(static_cast<int>(fault.call)) + ":" + std::to_string(nth) +
                                             ":" + std::to_string(fault.error));
      ASSERT_FALSE(run.run.timed_out);
      ASSERT_EQ(run.run.term_signal, 0);
      const int code = run.run.exit_code;

      if (code == 0 && run.run.out == clean.run.out) {
        // A failed write on standard error is dropped, as velfix's notes are.
        const bool notesDropped = std::string_view(s.program) == "velfix" && fault.call == SystemCall::Write &&
                                  clean.run.err.find("map.txt:") != std::string::npos &&
                                  run.run.err.find("map.txt:") == std::string::npos;
        EXPECT_TRUE(fault.may_be_absorbed || notesDropped) << "the fault went unnoticed";
        EXPECT_EQ(run.files, clean.files);
        continue;
      }
      if (std::string_view(s.program) == "velfix") {
        // velfix ends a failed run with 2 and its own message on stderr,
        // behind the notes of the repairs, in the system's words for the
        // cause, standard output's failure included.
        EXPECT_EQ(code, 2);
        const std::string& err = run.run.err;
        std::size_t message = 0;
        while (err.compare(message, 8, "map.txt:") == 0) message = err.find('\n', message) + 1;
        EXPECT_EQ(err.find("velfix: ", message), message) << err.substr(message, 200);
        EXPECT_NE(err.find(std::string(": ") + std::strerror(fault.error) + "\n", message), std::string::npos) << err;
      } else {
        // The console: the clean run's, the program's own message or the
        // fatal stop as the last line. A failed write of standard output
        // itself cannot show the fatal stop.
        const std::set<int>& codes =
            std::string_view(s.program) == "velcheck" ? fault.velcheck_codes : fault.keldoran_codes;
        EXPECT_TRUE(codes.contains(code)) << "exit code " << code << ", console " << run.run.out;
        if (code == 0) {
          EXPECT_TRUE(EndsAsOwnMessage(run.run.out)) << run.run.out;
        } else if (!(fault.call == SystemCall::Write && code == 101 &&
                     run.run.out.find("Runtime error") == std::string::npos)) {
          EXPECT_TRUE(run.run.out.ends_with(FatalLine(code))) << run.run.out;
        }
      }

      // The files: nothing new beside the target, every other file as it
      // was, the target as it was or complete.
      for (const auto& [name, bytes] : run.files) {
        const bool known = s.before.contains(name) || name == s.target;
        EXPECT_TRUE(known) << "left behind: " << name;
        if (!known) continue;
        if (name == s.target) {
          const bool as_before = s.before.contains(name) && bytes == s.before.at(name);
          EXPECT_TRUE(as_before || bytes == clean.files.at(name)) << name << " is neither old nor new";
        } else {
          EXPECT_EQ(bytes, s.before.at(name)) << name << " was changed";
        }
      }
      for (const auto& [name, bytes] : s.before) EXPECT_TRUE(run.files.contains(name)) << name << " is gone";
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
  ASSERT_NE(failedSave.run.exit_code, 0) << failedSave.run.out;
  const long removals = failedSave.calls[static_cast<std::size_t>(SystemCall::Unlink)];
  for (long nth = 1; nth <= removals; ++nth) {
    SCOPED_TRACE("unlink number " + std::to_string(nth) + " of " + std::to_string(removals));
    // Another error than the save's, so that a report of the removal's shows.
    const Outcome run = RunScenario(s, fsyncFault + "," + std::to_string(static_cast<int>(SystemCall::Unlink)) + ":" +
                                           std::to_string(nth) + ":" + std::to_string(EBUSY));
    EXPECT_EQ(run.run.exit_code, failedSave.run.exit_code);
    EXPECT_EQ(run.run.out, failedSave.run.out);
    EXPECT_EQ(run.run.err, failedSave.run.err);
    std::size_t leftBehind = 0;
    for (const auto& [name, bytes] : run.files) {
      if (!s.before.contains(name)) {
        ++leftBehind;
        continue;
      }
      EXPECT_EQ(bytes, s.before.at(name)) << name << " was changed";
    }
    for (const auto& [name, bytes] : s.before) EXPECT_TRUE(run.files.contains(name)) << name << " is gone";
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
    [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

}  // namespace
