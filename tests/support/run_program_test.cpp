// The program runner that the end-to-end tests rely on.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <string>

#include "run_program.hpp"
#include "scratch_dir.hpp"

namespace TestSupport {
namespace {

const char* const kShell = "/bin/sh";

// A megabyte of every byte value, so that stdin and stdout both overflow
// their pipes while the child copies one to the other.
std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < (1 << 20); ++i) bytes += static_cast<char>(i * 7 % 256);
  return bytes;
}

TEST(RunAndWait, PassesStdinThroughWithoutBlocking) {
  RunOptions options;
  options.StdinBytes = AllBytes();
  const RunResult run = RunAndWait("/bin/cat", {}, options);
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_TRUE(run.Out == options.StdinBytes) << "stdout differs from stdin";
  EXPECT_EQ(run.Err, "");
}

TEST(RunAndWait, KeepsStdoutAndStderrApartAndReturnsTheExitCode) {
  const RunResult run = RunAndWait(
      kShell, {"-c", "printf 'a\\r\\n'; printf 'b' >&2; printf '%s|' \"$@\"; exit 7", "sh", "two words", ""});
  EXPECT_EQ(run.Out, "a\r\ntwo words||");
  EXPECT_EQ(run.Err, "b");
  EXPECT_EQ(run.ExitCode, 7);
  EXPECT_EQ(run.TermSignal, 0);
}

TEST(RunAndWait, RunsInTheGivenFolder) {
  ScratchDir dir;
  RunOptions options;
  options.WorkingDir = dir.Path();
  const RunResult run = RunAndWait(kShell, {"-c", "printf x > made.txt"}, options);
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(ReadFileBytes(dir / "made.txt"), "x");
}

TEST(RunAndWait, AppliesTheChildSetupAndReportsTheSignal) {
  ScratchDir dir;
  RunOptions options;
  options.WorkingDir = dir.Path();
  options.ChildSetup = [] {
    const rlimit noFileGrowth{0, 0};
    setrlimit(RLIMIT_FSIZE, &noFileGrowth);
  };
  const RunResult run = RunAndWait(kShell, {"-c", "printf x > made.txt"}, options);
  EXPECT_EQ(run.ExitCode, -1);
  EXPECT_EQ(run.TermSignal, SIGXFSZ);
}

// A child that hangs is killed at the timeout, whether it keeps its output
// open or has closed it; one that ends in time is reported as usual.
TEST(RunAndWait, KillsAChildThatOutlivesTheTimeout) {
  struct Case {
    const char* Script;
    bool TimesOut;
  };
  for (const Case& c :
       {Case{"printf a; sleep 30", true}, Case{"exec >&- 2>&-; sleep 30", true}, Case{"printf a; exit 3", false}}) {
    SCOPED_TRACE(c.Script);
    RunOptions options;
    options.Timeout = std::chrono::milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    const RunResult run = RunAndWait(kShell, {"-c", c.Script}, options);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(run.TimedOut, c.TimesOut);
    EXPECT_EQ(run.TermSignal, c.TimesOut ? SIGKILL : 0);
    EXPECT_EQ(run.ExitCode, c.TimesOut ? -1 : 3);
  }
}

TEST(RunAndWait, ThrowsWhenTheProgramCannotBeStarted) {
  ScratchDir dir;
  EXPECT_THROW(RunAndWait(dir / "missing", {}), std::runtime_error);
  RunOptions options;
  options.WorkingDir = dir / "no such folder";
  EXPECT_THROW(RunAndWait("/bin/cat", {}, options), std::runtime_error);
}

}  // namespace
}  // namespace TestSupport

TEST(ProgramOnPath, FindsAProgramOfPathAndNothingElse) {
  const std::filesystem::path shell = TestSupport::ProgramOnPath("sh");
  EXPECT_EQ(shell.filename(), "sh");
  EXPECT_TRUE(shell.is_absolute());
  EXPECT_TRUE(TestSupport::ProgramOnPath("no-such-program-anywhere").empty());
}
