#pragma once

#include <sys/types.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

// What a finished child process left behind.
struct RunResult {
  std::string Out;        // everything it wrote to stdout, byte for byte
  std::string Err;        // everything it wrote to stderr, byte for byte
  int ExitCode = -1;      // exit status when it exited normally, else -1
  int TermSignal = 0;     // the signal that ended it, 0 when it exited normally
  bool TimedOut = false;  // it outlived the timeout and was killed
};

struct RunOptions {
  std::string StdinBytes;            // fed to the child, then stdin is closed
  std::filesystem::path WorkingDir;  // empty: the test's own working folder
  // Runs in the child after the fork and the change of folder, right before
  // the exec (for example to set a resource limit). Keep it to plain system
  // calls: it runs in a copy of the test process.
  std::function<void()> ChildSetup;
  // Zero: wait as long as it runs. Otherwise the child runs in a process
  // group of its own, which is killed with SIGKILL when the child still runs
  // after this long.
  std::chrono::milliseconds Timeout{0};
};

// Starts `program` (a path, not looked up on PATH) with `args` as argv[1..],
// without a shell, and waits for it. The child inherits the environment.
// Throws std::runtime_error when the child cannot be started at all.
RunResult RunAndWait(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const RunOptions& options = {});

// Starts `program` in `folder` with /dev/null as stdin, stdout and stderr,
// and returns without waiting: for runs that are stopped from outside or
// run side by side. Throws std::runtime_error when it cannot fork.
pid_t StartInBackground(const std::filesystem::path& program, const std::vector<std::string>& args,
                        const std::filesystem::path& folder);

// Waits for a child started so and returns its wait status.
int WaitForChild(pid_t pid);

// The path of the program `name` in a folder of PATH, or empty.
std::filesystem::path ProgramOnPath(const std::string& name);

}  // namespace TestSupport
