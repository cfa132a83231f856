/*
 * Holds the one console in use, chosen at the first request if none was set, and sends fatal
 * messages to it.
 */
#include "active_console.hpp"

#include <unistd.h>

#include "program_exit.hpp"
#include "stream_console.hpp"
#include "terminal_console.hpp"

namespace {

Console* active = nullptr;

// Needs `active` set, so UseConsole sets it before passing this on.
void WriteFatalMessageOnConsole(std::string_view line) { active->WriteLine(line); }

}  // namespace

Console& ActiveConsole() {
  if (active == nullptr)
    UseConsole((isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) ? StartTerminalConsole() : StartStreamConsole());
  return *active;
}

void UseConsole(Console& console) {
  active = &console;
  WriteFatalMessagesWith(WriteFatalMessageOnConsole);
}
