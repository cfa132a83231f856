// measure: runs one command and reports its wall time and peak memory.
//
//   measure [--stdin FILE] [--stdout FILE] [--timeout SECONDS] -- COMMAND [ARG...]
//
// Prints one line on standard output:
//   wall_s=0.123456 maxrss_mb=12.345 exit=0 timeout=0
// wall_s runs from just before the fork to the end of wait4; maxrss_mb is the
// child's ru_maxrss (KiB on Linux) divided by 1024; exit is the child's exit
// code, or 128 plus the signal that ended it. A child still running after
// --timeout seconds is killed with SIGKILL and reported with timeout=1.
// measure itself ends with the child's exit value (125 for its own errors).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr int kOwnFailure = 125;

volatile sig_atomic_t timedOut = 0;

void OnAlarm(int) { timedOut = 1; }

[[noreturn]] void Usage(const char* problem) {
  std::fprintf(stderr,
               "measure: %s\n"
               "usage: measure [--stdin FILE] [--stdout FILE] [--timeout SECONDS] -- COMMAND [ARG...]\n",
               problem);
  std::exit(kOwnFailure);
}

// In the child: puts `path` on descriptor `target`, or ends the child.
void Redirect(const char* path, int flags, int target) {
  if (!path) return;
  const int fd = ::open(path, flags | O_CLOEXEC, 0666);
  if (fd < 0 || ::dup2(fd, target) < 0) {
    std::fprintf(stderr, "measure: %s: %s\n", path, std::strerror(errno));
    ::_exit(kOwnFailure);
  }
  ::close(fd);
}

double Seconds(const timespec& from, const timespec& to) {
  return static_cast<double>(to.tv_sec - from.tv_sec) + static_cast<double>(to.tv_nsec - from.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const char* inputPath = nullptr;
  const char* outputPath = nullptr;
  unsigned timeout = 0;
  int first = 1;
  for (; first < argc; ++first) {
    const std::string_view arg = argv[first];
    if (arg == "--") break;
    if (first + 1 >= argc) Usage("an option lacks its value");
    const char* value = argv[++first];
    if (arg == "--stdin") {
      inputPath = value;
    } else if (arg == "--stdout") {
      outputPath = value;
    } else if (arg == "--timeout") {
      const std::string_view text = value;
      const auto result = std::from_chars(text.data(), text.data() + text.size(), timeout);
      if (result.ec != std::errc{} || result.ptr != text.data() + text.size() || timeout == 0)
        Usage("--timeout needs a whole number of seconds above 0");
    } else {
      Usage("unknown option");
    }
  }
  if (first + 1 >= argc) Usage("no command after --");
  char** command = argv + first + 1;

  struct sigaction action {};
  action.sa_handler = OnAlarm;  // no SA_RESTART: the alarm must interrupt wait4
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGALRM, &action, nullptr);

  timespec start{};
  timespec end{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t child = ::fork();
  if (child < 0) {
    std::perror("measure: fork");
    return kOwnFailure;
  }
  if (child == 0) {
    Redirect(inputPath, O_RDONLY, STDIN_FILENO);
    Redirect(outputPath, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
    ::execvp(command[0], command);
    std::fprintf(stderr, "measure: %s: %s\n", command[0], std::strerror(errno));
    ::_exit(127);
  }
  if (timeout > 0) ::alarm(timeout);

  int status = 0;
  rusage usage{};
  bool killed = false;
  while (::wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("measure: wait4");
      return kOwnFailure;
    }
    if (timedOut && !killed) {
      ::kill(child, SIGKILL);
      killed = true;
    }
  }
  ::clock_gettime(CLOCK_MONOTONIC, &end);
  ::alarm(0);

  const int exitValue = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("wall_s=%.6f maxrss_mb=%.3f exit=%d timeout=%d\n", Seconds(start, end),
              static_cast<double>(usage.ru_maxrss) / 1024.0, exitValue, killed ? 1 : 0);
  return exitValue;
}
