// keldoran on pseudo-terminals that have no emulator behind them: one that
// never answers the question for the cursor position, and one that answers
// a second late. A run that shows no editor field must not ask at all; a
// field is drawn at most a quarter of a second after the question; a late
// answer is dropped, never read as keys (its Escape would end the run).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const fs::path kKeldoran = KELDORAN_PATH;
constexpr std::string_view kPositionQuestion = "\x1b[6n";

// keldoran started on the slave side of a fresh pseudo-terminal of 80 x 25,
// its controlling terminal; the test reads and types on the master side.
class PseudoTerminalRun {
 public:
  PseudoTerminalRun(const fs::path& folder, const std::vector<std::string>& args) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw std::runtime_error("posix_openpt");
    const std::string slave = ::ptsname(master_);
    const winsize size{25, 80, 0, 0};
    started_ = Clock::now();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      if (::setsid() < 0) ::_exit(126);
      const int terminal = ::open(slave.c_str(), O_RDWR);  // the controlling terminal, after setsid
      if (terminal < 0 || ::ioctl(terminal, TIOCSWINSZ, &size) != 0 || ::dup2(terminal, 0) < 0 ||
          ::dup2(terminal, 1) < 0 || ::dup2(terminal, 2) < 0 || ::chdir(folder.c_str()) != 0)
        ::_exit(126);
      std::vector<char*> argv{const_cast<char*>(kKeldoran.c_str())};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  PseudoTerminalRun(const PseudoTerminalRun&) = delete;
  PseudoTerminalRun& operator=(const PseudoTerminalRun&) = delete;
  ~PseudoTerminalRun() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
  }

  // Reads until the output holds `text` behind `from`; false when `limit`
  // passed first or the program ended without it.
  bool WaitFor(std::string_view text, std::chrono::milliseconds limit, std::size_t from = 0) {
    const auto deadline = Clock::now() + limit;
    while (output_.find(text, from) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
    }
    return true;
  }

  void Type(std::string_view keys) {
    if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      throw std::runtime_error("write");
  }

  // Reads to the end of the output and returns the exit code (-1 for a
  // signal or a run that outlives `limit`).
  int Finish(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline && ReadSome(50)) {
    }
    int status = 0;
    for (;;) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) break;
      if (Clock::now() >= deadline) return -1;
      ReadSome(10);
    }
    exited_ = true;
    while (ReadSome(0)) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& Output() const { return output_; }
  double SecondsSinceStart() const { return std::chrono::duration<double>(Clock::now() - started_).count(); }

  std::size_t Questions() const {
    std::size_t count = 0;
    for (std::size_t at = output_.find(kPositionQuestion); at != std::string::npos;
         at = output_.find(kPositionQuestion, at + 1))
      ++count;
    return count;
  }

 private:
  // False at the end of the output (EIO once the slave is closed) or when
  // nothing came within `milliseconds`.
  bool ReadSome(int milliseconds) {
    pollfd wanted{master_, POLLIN, 0};
    if (::poll(&wanted, 1, milliseconds) <= 0) return false;
    char buffer[4096];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  Clock::time_point started_;
  std::string output_;
};

const std::string kMap = "Karte\r\nqq3ef,JO31AB,2, , ,(),\r\nqq1ab,JO31AB,2, , ,(),\r\n";
const std::string kSorted = "Karte\r\nQQ1AB,JO31AB,2, , ,(),\r\nQQ3EF,JO31AB,2, , ,(),\r\n";

// Without a question the run never asks, so it takes no longer than the work.
TEST(SilentTerminal, ACommandLineRunDoesNotAsk) {
  TestSupport::ScratchDir dir;
  TestSupport::WriteFileBytes(dir / "map", kMap);
  PseudoTerminalRun run(dir.Path(), {"map", "out", "1"});
  EXPECT_EQ(run.Finish(10s), 0) << run.Output();
  EXPECT_LT(run.SecondsSinceStart(), 1.5);
  EXPECT_EQ(run.Questions(), 0u) << testing::PrintToString(run.Output());
  EXPECT_EQ(TestSupport::ReadFileBytes(dir / "out"), kSorted);
}

// The help text's question asks once and draws its field a quarter of a
// second later; the field then works as on any terminal.
TEST(SilentTerminal, AFieldWaitsAQuarterOfASecondAtMost) {
  TestSupport::ScratchDir dir;
  PseudoTerminalRun run(dir.Path(), {"?"});
  ASSERT_TRUE(run.WaitFor(kPositionQuestion, 5s)) << run.Output();
  const auto asked = Clock::now();
  const std::size_t questionAt = run.Output().find(kPositionQuestion);
  // The field is drawn from its start: the rest of the row is cleared.
  ASSERT_TRUE(run.WaitFor("\x1b[K", 5s, questionAt)) << run.Output();
  const double waited = std::chrono::duration<double>(Clock::now() - asked).count();
  EXPECT_GE(waited, 0.2);
  EXPECT_LT(waited, 1.0);
  run.Type("\x7fJ\r");
  EXPECT_EQ(run.Finish(10s), 0) << run.Output();
  EXPECT_NE(run.Output().find("Beispiele:"), std::string::npos) << run.Output();
  EXPECT_EQ(run.Questions(), 1u);
}

// The answer comes a second after the question, while the field waits for
// keys: it is dropped, and the field takes the keys typed after it. A second
// field asks no more.
TEST(LateTerminal, ALateAnswerIsNoKey) {
  TestSupport::ScratchDir dir;
  TestSupport::WriteFileBytes(dir / "map", kMap);
  fs::create_directory(dir / "sub");
  PseudoTerminalRun run(dir.Path(), {"map", "sub", "1"});
  ASSERT_TRUE(run.WaitFor(kPositionQuestion, 5s)) << run.Output();
  const std::size_t questionAt = run.Output().find(kPositionQuestion);
  ASSERT_TRUE(run.WaitFor("\x1b[K", 5s, questionAt)) << run.Output();
  std::this_thread::sleep_for(1s);
  run.Type("\x1b[12;49R");
  std::this_thread::sleep_for(300ms);
  // Enter keeps the refused name, so the question comes again.
  run.Type("\r");
  ASSERT_TRUE(run.WaitFor("Kann ZielDatei \"sub\" nicht oeffnen!", 5s, questionAt)) << run.Output();
  // The field drops what was typed before it is drawn.
  const std::size_t againAt = run.Output().find("Kann ZielDatei", questionAt);
  ASSERT_TRUE(run.WaitFor("\x1b[K", 5s, againAt)) << run.Output();
  run.Type("\x7f\x7f\x7fout\r");
  EXPECT_EQ(run.Finish(10s), 0) << run.Output();
  EXPECT_EQ(run.Output().find("abgebrochen"), std::string::npos) << run.Output();
  EXPECT_EQ(run.Questions(), 1u);
  EXPECT_EQ(TestSupport::ReadFileBytes(dir / "out"), kSorted);
  EXPECT_EQ(TestSupport::ListFolder(dir.Path()), "map\nout\nsub/\n");
}

}  // namespace
