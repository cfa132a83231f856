/*
 * Starts child processes with fork and exec and collects what they leave behind. The waiting run
 * uses four pipes: three for the standard streams and a fourth that tells whether the exec
 * succeeded. The parent first reads that status pipe, then moves the data with poll until all
 * streams are closed, and then reaps the child; one deadline covers both later steps. The
 * background run has no pipes, so a failed start shows only in the wait status.
 */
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

namespace TestSupport {
namespace {

// Owns both ends of a pipe. Close-on-exec keeps the originals out of the program started; only the
// copies made with dup2 live on there.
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
  int ReadEnd() const { return fds_[0]; }
  int WriteEnd() const { return fds_[1]; }
  void CloseRead() { Close(fds_[0]); }
  void CloseWrite() { Close(fds_[1]); }

 private:
  static void Close(int& fd) {
    if (fd >= 0) {
      close(fd);
      // The -1 makes a second close harmless and is also how Exchange sees that a stream is
      // finished.
      fd = -1;
    }
  }
  int fds_[2] = {-1, -1};
};

// In the child: report errno through the status pipe and leave.
[[noreturn]] void FailInChild(int statusFd) {
  // Saved first, since the write may change errno.
  const int error = errno;
  [[maybe_unused]] ssize_t ignored = write(statusFd, &error, sizeof error);
  // Not exit(), which would run the exit handlers and flush the buffers that the child copied from
  // the test process.
  _exit(127);
}

using Clock = std::chrono::steady_clock;

// Kills the child once the deadline has passed; true when it did so.
bool KillAfter(pid_t pid, const std::optional<Clock::time_point>& deadline, RunResult& result) {
  // Once TimedOut is set nothing is killed again, and MillisecondsUntil then gives -1, so the rest
  // is waited for without a limit.
  if (!deadline || result.TimedOut || Clock::now() < *deadline) return false;
  kill(-pid, SIGKILL);  // its process group, so that no grandchild keeps the pipes open
  result.TimedOut = true;
  return true;
}

// The poll timeout in milliseconds until the deadline, -1 for none.
int MillisecondsUntil(const std::optional<Clock::time_point>& deadline, const RunResult& result) {
  if (!deadline || result.TimedOut) return -1;
  // Rounded up: with 0.4 ms left, rounding down would give 0 and poll would spin until the
  // deadline.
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
  while (out.ReadEnd() >= 0 || err.ReadEnd() >= 0 || in.WriteEnd() >= 0) {
    pollfd fds[3];
    nfds_t count = 0;
    if (in.WriteEnd() >= 0) fds[count++] = {in.WriteEnd(), POLLOUT, 0};
    if (out.ReadEnd() >= 0) fds[count++] = {out.ReadEnd(), POLLIN, 0};
    if (err.ReadEnd() >= 0) fds[count++] = {err.ReadEnd(), POLLIN, 0};
    const int ready = poll(fds, count, MillisecondsUntil(deadline, result));
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
    }
    if (ready == 0) {
      // After the kill the loop goes on, so output still in the pipes is collected until they
      // report their end.
      KillAfter(pid, deadline, result);
      continue;
    }
    for (nfds_t i = 0; i < count; ++i) {
      // poll reports hang-ups and errors without being asked, so any event leads to the read or
      // write that finds out which it is.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in.WriteEnd()) {
        const ssize_t n = write(fds[i].fd, input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        // A child that does not read its stdin closes the pipe: stop feeding.
        if ((n < 0 && errno != EINTR && errno != EAGAIN) || written == input.size()) {
          in.CloseWrite();
        }
        continue;
      }
      const bool isOut = fds[i].fd == out.ReadEnd();
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (isOut ? result.Out : result.Err).append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        (isOut ? out : err).CloseRead();
      }
    }
  }
}

}  // namespace

RunResult RunAndWait(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
  // These strings own the bytes that argv points to. The list must be complete before the pointers
  // are taken, since a growing vector moves its strings.
  std::vector<std::string> argvText;
  argvText.push_back(program.string());
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argvText) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string folder = options.WorkingDir.string();

  Pipe in, out, err, status;
  // A child that stops reading stdin must not kill the test with SIGPIPE.
  struct sigaction ignorePipe {
  }, oldPipe{};
  ignorePipe.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignorePipe, &oldPipe);

  const pid_t pid = fork();
  if (pid < 0) {
    sigaction(SIGPIPE, &oldPipe, nullptr);
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    // An ignored signal stays ignored across exec, so the child has to put the old handling back
    // for the program it becomes.
    sigaction(SIGPIPE, &oldPipe, nullptr);
    if (dup2(in.ReadEnd(), STDIN_FILENO) < 0 || dup2(out.WriteEnd(), STDOUT_FILENO) < 0 ||
        dup2(err.WriteEnd(), STDERR_FILENO) < 0) {
      FailInChild(status.WriteEnd());
    }
    // The folder changes before the exec, so a relative program path is looked up from the new
    // folder.
    if (!folder.empty() && chdir(folder.c_str()) != 0) FailInChild(status.WriteEnd());
    // The group bears the child's own pid, which is what lets KillAfter address it as -pid.
    if (options.Timeout.count() > 0 && setpgid(0, 0) != 0) FailInChild(status.WriteEnd());
    if (options.ChildSetup) options.ChildSetup();
    execve(argv[0], argv.data(), environ);
    FailInChild(status.WriteEnd());
  }

  in.CloseRead();
  // Writes must not block while the child waits for us to drain its output.
  fcntl(in.WriteEnd(), F_SETFL, fcntl(in.WriteEnd(), F_GETFL) | O_NONBLOCK);
  out.CloseWrite();
  err.CloseWrite();
  // Needed before the read below: while the parent held a write end itself, that read would never
  // see the end of the pipe.
  status.CloseWrite();

  RunResult result;
  int childErrno = 0;
  ssize_t got;
  do {
    // Blocks until the exec closes the child's end, which reads as 0 bytes, or until FailInChild
    // sends an errno. The deadline is therefore set only after the program has started.
    got = read(status.ReadEnd(), &childErrno, sizeof childErrno);
  } while (got < 0 && errno == EINTR);
  std::optional<Clock::time_point> deadline;
  if (options.Timeout.count() > 0) deadline = Clock::now() + options.Timeout;
  if (got <= 0) Exchange(in, out, err, options.StdinBytes, pid, deadline, result);

  // A child that closed its output may still run on.
  int waitStatus = 0;
  for (;;) {
    // While a deadline is pending the wait must not block, so the loop looks every 2 ms; without
    // one, or after the kill, it simply blocks.
    const pid_t done = waitpid(pid, &waitStatus, deadline && !result.TimedOut ? WNOHANG : 0);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (done == 0 && !KillAfter(pid, deadline, result)) usleep(2000);
  }
  sigaction(SIGPIPE, &oldPipe, nullptr);

  // Thrown only now, when the child has been reaped and the SIGPIPE handling restored.
  if (got > 0) {
    throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(childErrno));
  }
  if (WIFEXITED(waitStatus)) {
    result.ExitCode = WEXITSTATUS(waitStatus);
  } else if (WIFSIGNALED(waitStatus)) {
    result.TermSignal = WTERMSIG(waitStatus);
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
      // No pipe reports back here: a failed setup or exec appears to the caller only as exit
      // status 127 from WaitForChild.
      _exit(127);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Returns the raw status, to be taken apart with WIFEXITED and its kin; an exit code of 3 is not
// the number 3 here. A wait broken by a signal is started again.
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
    // An empty entry, which a shell reads as the current folder, is passed over. The first match
    // wins, and an unset PATH counts as empty.
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace TestSupport
