#include "run_failure.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "exit_codes.hpp"
#include "program_exit.hpp"
#include "standard_error.hpp"
#include "standard_output.hpp"
#include "terminal_text.hpp"

namespace {

std::string programName;
std::string runStep;
std::string toldAtExit;  // the line that the end of the run still writes

// A failed read or write is told by the system's words for its cause.
std::string WhatStopped(int code) {
  const int cause = errno;
  const bool readOrWrite = code == kReadFailed || code == kWriteFailed;
  if (readOrWrite && cause == 0 && !runStep.empty()) return runStep;
  const std::string text = code == kOutOfMemory        ? "out of memory"
                           : readOrWrite && cause != 0 ? std::strerror(cause)
                           : code == kReadFailed       ? "a read failed"
                           : code == kWriteFailed      ? "a write failed"
                                                       : std::strerror(code);
  return runStep.empty() ? text : runStep + ": " + text;
}

std::string OutputFailureText(int error) {
  return std::string("cannot write standard output: ") + std::strerror(error);
}

[[noreturn]] void StopWithMessage(int code) {
  RefuseRun(WhatStopped(code));
  EndProgram(kCannotRun);
}

[[noreturn]] void StopOnOutputFailure(int error) {
  RefuseRun(OutputFailureText(error));
  EndProgram(kCannotRun);
}

void TellAtExit(int code) { toldAtExit = WhatStopped(code); }

void TellOutputFailureAtExit(int error) { toldAtExit = OutputFailureText(error); }

// A console's last rows are written on the way out, where a failed write
// no longer stops the run: it is told here, too.
void WriteToldLine() {
  if (toldAtExit.empty() && OutputFailed()) toldAtExit = OutputFailureText(FirstOutputError());
  if (!toldAtExit.empty()) RefuseRun(toldAtExit);
}

}  // namespace

void NameFailingProgram(std::string_view program) {
  // Set before the handler is registered, whose message starts with it.
  programName = program;
  HoldClosedStandardDescriptors();
  EndOutputFailuresWith(StopOnOutputFailure);
}

int RefuseRun(std::string_view problem) {
  // A problem may quote a name or a line of the map file.
  WriteErrorLine(programName + ": " + EscapeControls(problem));
  return kCannotRun;
}

void SetRunStep(std::string step) { runStep = std::move(step); }

void FailFatalStopsWithMessage() { EndFatalStopsWith(StopWithMessage); }

void TellFatalStopsOnStandardError(std::string_view program) {
  programName = program;
  EndFatalStopsWith(TellAtExit);
  EndOutputFailuresWith(TellOutputFailureAtExit);
  // Registered before the console's handlers, so it runs after them; once,
  // however many runs a test makes in its process.
  static const bool kRegistered = std::atexit(WriteToldLine) == 0;
  (void)kRegistered;
}
