// The program runner that the end-to-end tests rely on.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <string>

#include "run_program.hpp"
#include "scratch_dir.hpp"

namespace test_support {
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
  options.stdin_bytes = AllBytes();
  const RunResult run = RunAndWait("/bin/cat", {}, options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.out == options.stdin_bytes) << "stdout differs from stdin";
  EXPECT_EQ(run.err, "");
}

TEST(RunAndWait, KeepsStdoutAndStderrApartAndReturnsTheExitCode) {
  const RunResult run = RunAndWait(
      kShell, {"-c", "printf 'a\\r\\n'; printf 'b' >&2; printf '%s|' \"$@\"; exit 7", "sh", "two words", ""});
  EXPECT_EQ(run.out, "a\r\ntwo words||");
  EXPECT_EQ(run.err, "b");
  EXPECT_EQ(run.exit_code, 7);
  EXPECT_EQ(run.term_signal, 0);
}

TEST(RunAndWait, RunsInTheGivenFolder) {
  ScratchDir dir;
  RunOptions options;
  options.working_dir = dir.path();
  const RunResult run = RunAndWait(kShell, {"-c", "printf x > made.txt"}, options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(ReadFileBytes(dir / "made.txt"), "x");
}

TEST(RunAndWait, AppliesTheChildSetupAndReportsTheSignal) {
  ScratchDir dir;
  RunOptions options;
  options.working_dir = dir.path();
  options.child_setup = [] {
    const rlimit no_file_growth{0, 0};
    setrlimit(RLIMIT_FSIZE, &no_file_growth);
  };
  const RunResult run = RunAndWait(kShell, {"-c", "printf x > made.txt"}, options);
  EXPECT_EQ(run.exit_code, -1);
  EXPECT_EQ(run.term_signal, SIGXFSZ);
}

// A child that hangs is killed at the timeout, whether it keeps its output
// open or has closed it; one that ends in time is reported as usual.
TEST(RunAndWait, KillsAChildThatOutlivesTheTimeout) {
  struct Case {
    const char* script;
    bool times_out;
  };
  for (const Case& c :
       {Case{"printf a; sleep 30", true}, Case{"exec >&- 2>&-; sleep 30", true}, Case{"printf a; exit 3", false}}) {
    SCOPED_TRACE(c.script);
    RunOptions options;
    options.timeout = std::chrono::milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    const RunResult run = RunAndWait(kShell, {"-c", c.script}, options);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(run.timed_out, c.times_out);
    EXPECT_EQ(run.term_signal, c.times_out ? SIGKILL : 0);
    EXPECT_EQ(run.exit_code, c.times_out ? -1 : 3);
  }
}

TEST(RunAndWait, ThrowsWhenTheProgramCannotBeStarted) {
  ScratchDir dir;
  EXPECT_THROW(RunAndWait(dir / "missing", {}), std::runtime_error);
  RunOptions options;
  options.working_dir = dir / "no such folder";
  EXPECT_THROW(RunAndWait("/bin/cat", {}, options), std::runtime_error);
}

}  // namespace
}  // namespace test_support

TEST(ProgramOnPath, FindsAProgramOfPathAndNothingElse) {
  const std::filesystem::path shell = test_support::ProgramOnPath("sh");
  EXPECT_EQ(shell.filename(), "sh");
  EXPECT_TRUE(shell.is_absolute());
  EXPECT_TRUE(test_support::ProgramOnPath("no-such-program-anywhere").empty());
}
