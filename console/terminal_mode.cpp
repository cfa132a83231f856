#include "terminal_mode.hpp"

#include <termios.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <initializer_list>

namespace {

termios savedSettings;
int savedFd = -1;
// Read by a signal handler.
volatile std::sig_atomic_t cursorLineHoldsText = 0;

// Runs at exit, after the program's last output has been flushed, or in a
// signal handler: only async-signal-safe calls. A failed write of the line
// end is let go, since the way out and its exit code are already decided.
void RestoreTerminal() {
  if (savedFd < 0) return;
  if (cursorLineHoldsText) {
    cursorLineHoldsText = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(STDOUT_FILENO, "\r\n", 2);
  }
  ::tcsetattr(savedFd, TCSANOW, &savedSettings);
}

// The handler is reset to the default action on entry (SA_RESETHAND), so the
// signal raised again here ends the program once the handler returns.
void RestoreAndRaise(int signal) {
  RestoreTerminal();
  std::raise(signal);
}

void RestoreOnSignal(int signal) {
  struct sigaction previous {};
  ::sigaction(signal, nullptr, &previous);
  if (previous.sa_handler == SIG_IGN) return;  // e.g. HUP under nohup stays ignored
  struct sigaction restoring {};
  restoring.sa_handler = RestoreAndRaise;
  restoring.sa_flags = SA_RESETHAND;
  sigemptyset(&restoring.sa_mask);
  ::sigaction(signal, &restoring, nullptr);
}

}  // namespace

void EnterRawMode(int fd) {
  if (savedFd >= 0 || ::tcgetattr(fd, &savedSettings) != 0) return;
  savedFd = fd;
  std::atexit(RestoreTerminal);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) RestoreOnSignal(signal);

  termios raw = savedSettings;
  raw.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  raw.c_lflag &= ~(ICANON | ECHO | IEXTEN);  // ISIG stays: Ctrl-C still interrupts
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // A suspended program would leave the shell with a raw terminal.
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  ::tcsetattr(fd, TCSANOW, &raw);
}

void NoteCursorLineHoldsText(bool holdsText) { cursorLineHoldsText = holdsText ? 1 : 0; }
