#include "run_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace test_support {
namespace {

class Pipe {
 public:
  Pipe() {
    if (pipe2(fds_, O_CLOEXEC) != 0) {
      throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  int read_end() const { return fds_[0]; }
  int write_end() const { return fds_[1]; }
  void CloseRead() { Close(fds_[0]); }
  void CloseWrite() { Close(fds_[1]); }

 private:
  static void Close(int& fd) {
    if (fd >= 0) {
      close(fd);
      fd = -1;
    }
  }
  int fds_[2] = {-1, -1};
};

// In the child: report errno through the status pipe and leave.
[[noreturn]] void FailInChild(int status_fd) {
  const int error = errno;
  [[maybe_unused]] ssize_t ignored = write(status_fd, &error, sizeof error);
  _exit(127);
}

using Clock = std::chrono::steady_clock;

// Kills the child once the deadline has passed; true when it did so.
bool KillAfter(pid_t pid, const std::optional<Clock::time_point>& deadline, RunResult& result) {
  if (!deadline || result.timed_out || Clock::now() < *deadline) return false;
  kill(-pid, SIGKILL);  // its process group, so that no grandchild keeps the pipes open
  result.timed_out = true;
  return true;
}

// The poll timeout in milliseconds until the deadline, -1 for none.
int MillisecondsUntil(const std::optional<Clock::time_point>& deadline, const RunResult& result) {
  if (!deadline || result.timed_out) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
  return static_cast<int>(std::max<long long>(left.count(), 0));
}

// Feeds stdin and drains stdout and stderr together, so that neither side
// blocks on a full pipe; kills the child at the deadline.
void Exchange(Pipe& in, Pipe& out, Pipe& err, const std::string& input, pid_t pid,
              const std::optional<Clock::time_point>& deadline, RunResult& result) {
  std::size_t written = 0;
  if (input.empty()) in.CloseWrite();
  char buffer[65536];
  while (out.read_end() >= 0 || err.read_end() >= 0 || in.write_end() >= 0) {
    pollfd fds[3];
    nfds_t count = 0;
    if (in.write_end() >= 0) fds[count++] = {in.write_end(), POLLOUT, 0};
    if (out.read_end() >= 0) fds[count++] = {out.read_end(), POLLIN, 0};
    if (err.read_end() >= 0) fds[count++] = {err.read_end(), POLLIN, 0};
    const int ready = poll(fds, count, MillisecondsUntil(deadline, result));
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
    }
    if (ready == 0) {
      KillAfter(pid, deadline, result);
      continue;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in.write_end()) {
        const ssize_t n = write(fds[i].fd, input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        // A child that does not read its stdin closes the pipe: stop feeding.
        if ((n < 0 && errno != EINTR && errno != EAGAIN) || written == input.size()) {
          in.CloseWrite();
        }
        continue;
      }
      const bool is_out = fds[i].fd == out.read_end();
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (is_out ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        (is_out ? out : err).CloseRead();
      }
    }
  }
}

}  // namespace

RunResult RunAndWait(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
  std::vector<std::string> argv_text;
  argv_text.push_back(program.string());
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string folder = options.working_dir.string();

  Pipe in, out, err, status;
  // A child that stops reading stdin must not kill the test with SIGPIPE.
  struct sigaction ignore_pipe {
  }, old_pipe{};
  ignore_pipe.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore_pipe, &old_pipe);

  const pid_t pid = fork();
  if (pid < 0) {
    sigaction(SIGPIPE, &old_pipe, nullptr);
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    sigaction(SIGPIPE, &old_pipe, nullptr);
    if (dup2(in.read_end(), STDIN_FILENO) < 0 || dup2(out.write_end(), STDOUT_FILENO) < 0 ||
        dup2(err.write_end(), STDERR_FILENO) < 0) {
      FailInChild(status.write_end());
    }
    if (!folder.empty() && chdir(folder.c_str()) != 0) FailInChild(status.write_end());
    if (options.timeout.count() > 0 && setpgid(0, 0) != 0) FailInChild(status.write_end());
    if (options.child_setup) options.child_setup();
    execve(argv[0], argv.data(), environ);
    FailInChild(status.write_end());
  }

  in.CloseRead();
  // Writes must not block while the child waits for us to drain its output.
  fcntl(in.write_end(), F_SETFL, fcntl(in.write_end(), F_GETFL) | O_NONBLOCK);
  out.CloseWrite();
  err.CloseWrite();
  status.CloseWrite();

  RunResult result;
  int child_errno = 0;
  ssize_t got;
  do {
    got = read(status.read_end(), &child_errno, sizeof child_errno);
  } while (got < 0 && errno == EINTR);
  std::optional<Clock::time_point> deadline;
  if (options.timeout.count() > 0) deadline = Clock::now() + options.timeout;
  if (got <= 0) Exchange(in, out, err, options.stdin_bytes, pid, deadline, result);

  // A child that closed its output may still run on.
  int wait_status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &wait_status, deadline && !result.timed_out ? WNOHANG : 0);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (done == 0 && !KillAfter(pid, deadline, result)) usleep(2000);
  }
  sigaction(SIGPIPE, &old_pipe, nullptr);

  if (got > 0) {
    throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(child_errno));
  }
  if (WIFEXITED(wait_status)) {
    result.exit_code = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    result.term_signal = WTERMSIG(wait_status);
  }
  return result;
}

pid_t StartInBackground(const std::filesystem::path& program, const std::vector<std::string>& args,
                        const std::filesystem::path& folder) {
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, STDIN_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0 || dup2(null, STDERR_FILENO) < 0 ||
        chdir(folder.c_str()) != 0) {
      _exit(127);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

int WaitForChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

std::filesystem::path ProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace test_support
