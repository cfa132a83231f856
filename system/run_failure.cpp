/*
 * Keeps the program's name and current step as shared state, and turns refusals, fatal stops and
 * failed output into one error line. The two Stop functions run as handlers, once registered by
 * the functions below.
 */
#include "run_failure.hpp"

#include <cerrno>
#include <cstring>

#include "exit_codes.hpp"
#include "program_exit.hpp"
#include "standard_error.hpp"
#include "standard_output.hpp"

namespace {

std::string programName;
std::string runStep;

// A failed read or write is told by the system's words for its cause.
[[noreturn]] void StopWithMessage(int code) {
  // Saved first, since building the text may change errno.
  const int cause = errno;
  const bool readOrWrite = code == kReadFailed || code == kWriteFailed;
  // Order matters: errno counts only for reads and writes, and 0 gives fixed words. Other codes
  // are looked up as errno values themselves.
  const std::string text = code == kOutOfMemory        ? "out of memory"
                           : readOrWrite && cause != 0 ? std::strerror(cause)
                           : code == kReadFailed       ? "a read failed"
                           : code == kWriteFailed      ? "a write failed"
                                                       : std::strerror(code);
  RefuseRun(runStep + ": " + text);
  EndProgram(kCannotRun);
}

[[noreturn]] void StopOnOutputFailure(int error) {
  RefuseRun(std::string("cannot write standard output: ") + std::strerror(error));
  EndProgram(kCannotRun);
}

}  // namespace

void NameFailingProgram(std::string_view program) {
  // Set before the handler is registered, whose message starts with it.
  programName = program;
  HoldClosedStandardDescriptors();
  EndOutputFailuresWith(StopOnOutputFailure);
}

int RefuseRun(std::string_view problem) {
  WriteErrorLine(programName + ": " + std::string(problem));
  return kCannotRun;
}

void SetRunStep(std::string step) { runStep = std::move(step); }

void FailFatalStopsWithMessage() { EndFatalStopsWith(StopWithMessage); }
