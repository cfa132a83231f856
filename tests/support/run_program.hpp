#pragma once

#include <sys/types.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

// What a finished child process left behind.
struct RunResult {
  std::string out;         // everything it wrote to stdout, byte for byte
  std::string err;         // everything it wrote to stderr, byte for byte
  int exit_code = -1;      // exit status when it exited normally, else -1
  int term_signal = 0;     // the signal that ended it, 0 when it exited normally
  bool timed_out = false;  // it outlived the timeout and was killed
};

struct RunOptions {
  std::string stdin_bytes;            // fed to the child, then stdin is closed
  std::filesystem::path working_dir;  // empty: the test's own working folder
  // Runs in the child after the fork and the change of folder, right before
  // the exec (for example to set a resource limit). Keep it to plain system
  // calls: it runs in a copy of the test process.
  std::function<void()> child_setup;
  // Zero: wait as long as it runs. Otherwise the child runs in a process
  // group of its own, which is killed with SIGKILL when the child still runs
  // after this long.
  std::chrono::milliseconds timeout{0};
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

}  // namespace test_support
